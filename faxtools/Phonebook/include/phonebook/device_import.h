#pragma once
// The import of the device's address list "DevPhone.csv" (a name, a TAB
// and the dial number with "-" turned into "," per line, written by the
// device stack's address upload into the device folder): every line whose
// fax number no entry has becomes a new entry in the index folder of its
// name, numbered with the lowest free entry number.  The file is read
// from a private copy in the temporary folder, so that the program folder
// may be read-only or shared.  The comparison, the numbering and the
// insert of a line are one transaction, so that two programs importing at
// once neither share a number nor add one fax number twice.
#include <phonebook/book.h>

#include <faxtools/fax_database.h>

#include <plat/db.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace phonebook {

class Labels;
struct PhonebookState;

inline constexpr std::string_view kDeviceAddressList = "DevPhone.csv";

struct DeviceLine {
  std::string name, number;  // UTF-8
};
// The lines of the file: UTF-8 when the whole file is (as the suite's
// device stack writes it), else the country's ANSI code page (932 for 81,
// 1252 otherwise).  A line without a TAB, with a field longer than a text
// column holds, with bytes outside the code page, or with a number that
// dials nothing (a heading) is passed over and counted in `skipped`; fields
// after the second are not read.
std::vector<DeviceLine> parseDeviceAddressList(std::string_view bytes, int32_t countryCode, size_t& skipped);

// Fax numbers compared as the device and a user write them: every
// character alike, except that "-" and "," count as one.
bool sameFaxNumber(std::string_view a, std::string_view b);

enum class Added { Added, Held, Full, Failed };
// InsertDeviceEntry with the comparison: the entry of one line, unless
// some entry has its fax number (Held), in one transaction.  Failed when
// the database cannot be opened or refuses the statement, Full when no
// entry number is free.  `id` receives the new entry's number.
Added addDeviceEntry(const std::string& database, int32_t countryCode, const DeviceLine& line, int32_t* id = nullptr);
// The same on a connection the caller keeps open, the book read afresh.
Added addDeviceEntry(plat::db::Database& d, int32_t countryCode, const DeviceLine& line, int32_t* id = nullptr);

// The lines of one import on one connection, each still its own
// transaction, against the book read once (dispatcher::ImportedBook: read
// again only after another program wrote).
class DeviceImporter {
 public:
  DeviceImporter(plat::db::Database& d, int32_t countryCode);
  Added add(const DeviceLine& line, int32_t* id = nullptr);
  // How often the book was read (for the tests).
  size_t reads() const { return book_.reads(); }

 private:
  plat::db::Database& db_;
  int32_t countryCode_;
  dispatcher::ImportedBook book_;
};

struct ImportOutcome {
  size_t added = 0, held = 0, skipped = 0;
  bool stopped = false;  // a failure ended it (its box was shown)
};
// ImportDeviceAddressList with its boxes: label 110 (stop icon) when the
// device folder is not set; label 135 (information) naming the folder
// when it holds no file; label
// 110 (exclamation) when the database cannot be opened; when a line is
// refused (the database held by another program, full) labels 110 and 111,
// or 112 when no entry number is free, with 136, once, which ends the
// import (the entries added before stay); label 133 with the count once at
// the end when lines were passed over.
ImportOutcome importDeviceAddressList(PhonebookState& s, const Labels& labels);

}  // namespace phonebook
