// One input read as the device's address list in the Latin and the
// Japanese code page: every entry that comes out is UTF-8 within the field
// limit, and its name has an index folder.
#include <faxtools/device_phone_book.h>
#include <faxtools/fax_database.h>

#include <plat/text.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const auto& [codePage, country] : {std::pair{1252u, 1}, std::pair{932u, 81}}) {
    size_t skipped = 0;
    const auto entries = dispatcher::parseDevicePhoneBook(bytes, codePage, &skipped);
    if (entries.size() + skipped > size + 1) std::abort();
    for (const dispatcher::DeviceEntry& e : entries) {
      std::string back;
      if (!plat::text::convertCodePage(e.name, plat::text::kCodePageUtf8, codePage, back)) std::abort();
      if (back.size() > dispatcher::kDeviceFieldBytes) std::abort();
      const int16_t folder = dispatcher::indexFolderId(e.name, country);
      if (folder < 102 || folder > 112) std::abort();
    }
  }
  return 0;
}
