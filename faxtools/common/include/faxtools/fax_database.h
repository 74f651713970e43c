#pragma once
// The fax tools' database "DeDid.mdb" (an SQLite file through plat::db):
// the phone book, its index folders and groups, the cover-sheet register
// with its folders, and two master tables.  No tool creates a table: the
// file ships with its tables (faxDatabaseSchema) and fixed rows
// (writeFaxDatabaseTemplate).  Every statement binds its values.
//
// Folder ids (datFolda.foldaid, per country code): 0 the root of the
// cover-sheet folders, 1 to 99 cover-sheet folders, 101 the phone book's
// root, 102 to 199 its index folders (102 to 110 for the Latin phone book,
// 102 to 112 for the Japanese one), 201 the root of the groups, 202 to 301
// the groups.  Entry numbers (datPhonebook.tourokuid) are stored as 32-bit
// values but kept within 16 bits, which every tool can read: 0 is the
// user's own sender data, entries run from 1 to 32767.
#include <plat/db.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace dispatcher {

plat::db::Schema faxDatabaseSchema();
// Makes a new database file at `path` with the tables and the fixed rows:
// the folder roots and index folders of country codes 1 and 81, the sender
// row 0, the honorifics and the date styles.  False when it cannot be made
// (an existing file is kept).
bool writeFaxDatabaseTemplate(const std::string& path, std::string& why);

// QuoteSql: every apostrophe doubled; empty or blank text gives "".  For
// SQL texts made by peers; the fax sender itself binds every value.
std::string quoteSql(std::string_view text);

// The numbers the tools hand out.
enum class Numbering {
  CoverSheet,   // datCoverlet.coverletno from 0
  Entry,        // datPhonebook.tourokuid from 1 (0 is the sender row)
  Group,        // datFolda.foldaid 202 to 301 of the country code
  SheetFolder,  // datFolda.foldaid 1 to 99 of the country code
};
struct NumberRange {
  int32_t first, last;
};
NumberRange rangeOf(Numbering kind);

// The lowest number of the range that `inUse` (ascending, may hold numbers
// outside the range) leaves free; nothing when the range is full.
std::optional<int32_t> lowestFreeNumber(std::span<const int32_t> inUse, NumberRange range);

// The next number of its kind in the database (countryCode for folders and
// groups); nothing when the range is full or the table cannot be read.
std::optional<int32_t> nextNumber(plat::db::Database& db, Numbering kind, int32_t countryCode);

// Before a new entry is written under `entryId`: the memberships that an
// earlier entry of that number left (deleted by a program that kept its
// datGroup rows, or by a deletion cut short) are removed, so that the new
// entry joins no group by its number alone.
plat::db::Result dropLeftMemberships(plat::db::Database& db, int32_t entryId);

// An entry taken from the device's address list, written under `entryId`
// in the index folder of its name with the memberships an earlier entry of
// that number left dropped first.  Only the name and the fax number are known;
// for country code 81 the name is also the kana reading, except in folder
// 112 (a name that is no half-width katakana).  Runs inside the caller's
// transaction; country codes other than 1 and 81 are refused
// (InvalidArgument).
plat::db::Result insertImportedEntry(plat::db::Database& db, int32_t countryCode, int32_t entryId,
                                     const std::string& name, const std::string& number);

// The phone book as an import of many lines sees it on one connection: the
// entries' fax numbers in the importer's compared form and the entry
// numbers in use.  Used inside each line's own transaction (which keeps
// other writers out until its commit): refresh() reads the book at the
// first line and again only when another connection has changed the file
// since (its data version; this connection's own commits leave that
// alone), so that every line is compared and numbered against the book as
// it is, the entries of the lines before included.
class ImportedBook {
 public:
  using Form = std::string (*)(std::string_view number);
  ImportedBook(plat::db::Database& db, Form form) : db_(db), form_(form) {}
  // False when the book cannot be read.
  bool refresh();
  bool holds(std::string_view number) const { return numbers_.count(form_(number)) != 0; }
  // The lowest free entry number; nothing when none is.
  std::optional<int32_t> nextEntryNumber();
  // An entry this connection has committed.
  void added(int32_t entryId, std::string_view number);
  // After a line that failed: read again at the next.
  void forget() { known_ = false; }
  // How often the book was read.
  size_t reads() const { return reads_; }

 private:
  bool read();

  plat::db::Database& db_;
  Form form_;
  bool known_ = false;
  int64_t version_ = 0;
  size_t reads_ = 0;
  std::unordered_set<std::string> numbers_;
  std::vector<bool> used_;  // by entry number
  int32_t lowestFree_ = 1;  // no free number below it
};

// DB_accessMdl::OpenRecordset: opens the database (never creating it) and
// a read-only recordset on `select`; false, with nothing open, when the
// file is missing or the query fails.
bool openRecordset(const std::string& databasePath, std::string_view select, const plat::db::Params& params,
                   plat::db::Database& db, plat::db::Recordset& rs);
// DB_accessMdl::ExecuteSql: runs one statement on the database.
plat::db::Result executeSql(const std::string& databasePath, std::string_view statement,
                            const plat::db::Params& params);

// GetIndexFolderId: the index folder an entry of that name is filed in.
// Country code 1: by the first letter (A-C 102 ... W-Z 109, anything else
// and an empty name 110).  Country code 81: by the kana row of the first
// character of a name of half-width katakana only (102 to 111), else 112
// (a leading blank, a double-byte character, an empty name).  Any other
// country code: 0.
int16_t indexFolderId(std::string_view name, int32_t countryCode);

// True when a sheet of that name is registered, letter case ignored.
bool coverSheetRegistered(plat::db::Database& db, std::string_view psfName);

}  // namespace dispatcher
