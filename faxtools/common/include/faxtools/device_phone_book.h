#pragma once
// The device's address list "DevPhone.csv", which the start-up has the
// device stack write into its folder: a name, a TAB and a fax number per
// line, UTF-8 as the suite's device stack writes it, or an older device's
// ANSI code page.  The fax sender and the phone-book editor both import it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dispatcher {

inline constexpr std::string_view kDevicePhoneBook = "DevPhone.csv";
// The longest name or number taken from the file, in bytes of the file:
// what a text column of the phone book holds.
inline constexpr size_t kDeviceFieldBytes = 255;

struct DeviceEntry {
  std::string name, number;  // UTF-8
};

// The entries of the file's bytes in `codePage`.  A line without a TAB, a
// field longer than kDeviceFieldBytes, a line whose bytes do not convert,
// a field holding a control character, and a number that dials nothing
// (no digit, or a character no dial string holds: a heading "Name<TAB>Fax"
// as an editor may add) are passed over (counted in `skipped`).  A name of
// blanks only becomes empty.
std::vector<DeviceEntry> parseDevicePhoneBook(std::string_view bytes, unsigned codePage, size_t* skipped = nullptr);
// The file's entries: read as UTF-8 when the whole file is valid UTF-8
// (a UTF-8 byte-order mark at its start dropped), else in the country's
// ANSI code page.
std::vector<DeviceEntry> readDevicePhoneBook(std::string_view bytes, int32_t countryCode, size_t* skipped = nullptr);

}  // namespace dispatcher
