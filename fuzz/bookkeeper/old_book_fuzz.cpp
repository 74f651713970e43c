// Old address books from any bytes: every entry read must stay inside its
// record's fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "old_book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The index is mostly filler: let short inputs reach the records.
  std::vector<uint8_t> bytes(data, data + size);
  if (size > 32) bytes.insert(bytes.begin() + 32, bookkeeper::kOldIndexSize, 0);
  CVornAddrArray entries = bookkeeper::decodeOldBook(bytes);
  size_t records = bytes.size() < 32 + bookkeeper::kOldIndexSize
                       ? 0
                       : (bytes.size() - 32 - bookkeeper::kOldIndexSize) / bookkeeper::kOldRecordSize;
  if (entries.size() > records) std::abort();
  for (const CVornAddr& e : entries) {
    // UTF-8 of at most 261 bytes of 8-bit text grows at most threefold.
    if (e.GetVornAddrAlias().size() > 3 * 261) std::abort();
    if (e.GetAddrType() == ADDRTYPE_IFAX && e.GetVornAddrEmailString().find('@') == std::string::npos) std::abort();
  }
  return 0;
}
