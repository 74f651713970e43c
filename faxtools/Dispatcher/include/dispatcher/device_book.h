#pragma once
// The import of the device's address list: "DevPhone.csv", which the
// start-up has the device stack write into its folder (a name, a TAB and a
// fax number per line: UTF-8 as the suite's device stack writes it, or an
// older device's ANSI code page), copied into the program
// folder and every number the phone book lacks added as a new entry in the
// index folder of its name.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dispatcher {

class Messages;
struct DispatcherSettings;

inline constexpr std::string_view kDevicePhoneBook = "DevPhone.csv";
// The longest name or number taken from the file, in bytes of the file:
// what a text column of the phone book holds.
inline constexpr size_t kDeviceFieldBytes = 255;

struct DeviceEntry {
  std::string name, number;  // UTF-8
};

// The entries of the file's bytes in `codePage`.  A line without a TAB, a
// field longer than kDeviceFieldBytes and a line whose bytes do not
// convert are passed over (counted in `skipped`).  A name of blanks only
// becomes empty.
std::vector<DeviceEntry> parseDevicePhoneBook(std::string_view bytes, unsigned codePage, size_t* skipped = nullptr);
// The file's entries: read as UTF-8 when the whole file is valid UTF-8,
// else in the country's ANSI code page.
std::vector<DeviceEntry> readDevicePhoneBook(std::string_view bytes, int32_t countryCode, size_t* skipped = nullptr);

// AddImportedEntry: one new entry (lowest free tourokuid, the index folder
// of the name, the columns of the country code; nothing for a country code
// other than 1 and 81).  False, with the database message shown, when the
// database cannot be read or written.
bool addImportedEntry(const std::string& database, int32_t countryCode, const DeviceEntry& entry,
                      const Messages& messages);

// ImportDevicePhoneBook: nothing unless GetDevPhone is 1 and the device
// folder holds the file; else the copy is made, read, imported entry by
// entry (a number held by any entry, compared by its dial characters, is
// not added again) and deleted.
void importDevicePhoneBook(const DispatcherSettings& settings, int32_t getDevPhone, const Messages& messages);

}  // namespace dispatcher
