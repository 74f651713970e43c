#pragma once
// Books of the older format made byte by byte.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "old_book.h"

namespace oldbooktest {

struct OldRecord {
  int32_t kind = 0;
  std::string name, field1, field2, field3;  // fax: country, area, local; Internet fax: the domain
};

// The header promising `count` records, the index, then the records; a
// `cut` above 0 leaves that many bytes of one more record at the end.
inline std::vector<uint8_t> oldBook(int32_t count, const std::vector<OldRecord>& records, size_t cut = 0) {
  std::vector<uint8_t> b(bookkeeper::kOldHeaderSize + bookkeeper::kOldIndexSize, 0);
  std::memcpy(b.data() + 24, &count, 4);
  for (size_t i = 32; i + 16 <= b.size(); i += 16) std::memset(b.data() + i, 0xFF, 4);  // free slots
  for (const OldRecord& r : records) {
    size_t at = b.size();
    b.resize(at + bookkeeper::kOldRecordSize, 0);
    std::memcpy(b.data() + at + 4, &r.kind, 4);
    std::memcpy(b.data() + at + 8, r.name.data(), r.name.size());
    std::memcpy(b.data() + at + 269, r.field1.data(), r.field1.size());
    std::memcpy(b.data() + at + 289, r.field2.data(), r.field2.size());
    std::memcpy(b.data() + at + 309, r.field3.data(), r.field3.size());
  }
  b.resize(b.size() + cut, 'x');
  return b;
}

}  // namespace oldbooktest
