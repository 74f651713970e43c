// The device's address list read from its bytes.
#include <faxtools/ansi_text.h>
#include <faxtools/device_phone_book.h>
#include <faxtools/dial_string.h>

#include <plat/text.h>

namespace dispatcher {

namespace {

// A control character has no place in a name: a name that holds one (a NUL
// of a UTF-16 file, a stray CR) is no entry.  A number with one dials
// nothing, which the dial rule finds.
bool holdsControl(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

std::vector<DeviceEntry> parseDevicePhoneBook(std::string_view bytes, unsigned codePage, size_t* skipped) {
  std::vector<DeviceEntry> out;
  size_t passed = 0;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() && bytes.empty()) break;  // the end of the last line
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      ++passed;
      continue;
    }
    // The first field is the name, the second the number; further fields are
    // not read.
    const std::string_view name = line.substr(0, tab);
    std::string_view number = line.substr(tab + 1);
    number = number.substr(0, number.find('\t'));
    DeviceEntry e;
    if (name.size() > kDeviceFieldBytes || number.size() > kDeviceFieldBytes ||
        !plat::text::convertCodePage(name, codePage, plat::text::kCodePageUtf8, e.name) ||
        !plat::text::convertCodePage(number, codePage, plat::text::kCodePageUtf8, e.number) ||
        holdsControl(e.name) || !isDiallableNumber(e.number)) {
      ++passed;
      continue;
    }
    if (plat::text::trim(e.name).empty()) e.name.clear();
    out.push_back(std::move(e));
  }
  if (skipped) *skipped = passed;
  return out;
}

std::vector<DeviceEntry> readDevicePhoneBook(std::string_view bytes, int32_t countryCode, size_t* skipped) {
  // The mark an editor puts before UTF-8 is no part of the first name.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const unsigned codePage = plat::text::isUtf8(bytes) ? plat::text::kCodePageUtf8 : codePageOfCountry(countryCode);
  return parseDevicePhoneBook(bytes, codePage, skipped);
}

}  // namespace dispatcher
