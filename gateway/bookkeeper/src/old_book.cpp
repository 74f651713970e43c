#include "old_book.h"

#include <plat/text.h>
#include <vornaddrbook/VornAddrBook.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace bookkeeper {

namespace {

int32_t oldLe32(std::span<const uint8_t> b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// A zero-terminated field of at most `width` bytes, as UTF-8.
std::string oldField(std::span<const uint8_t> rec, size_t at, size_t width) {
  const char* p = reinterpret_cast<const char*>(rec.data() + at);
  std::string raw(p, strnlen(p, width));
  if (plat::text::isUtf8(raw)) return raw;
  std::string out;
  plat::text::convert(raw, vornaddrbook::legacyEncoding(), plat::text::Encoding::Utf8, out);
  return out;
}

}  // namespace

bool isOldBook(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint8_t head[4];
  if (!in.read(reinterpret_cast<char*>(head), 4)) return false;
  return head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == 0;
}

CVornAddrArray decodeOldBook(std::span<const uint8_t> bytes) {
  CVornAddrArray out;
  if (bytes.size() < kOldHeaderSize) return out;
  int32_t count = oldLe32(bytes, 24);
  size_t at = kOldHeaderSize + kOldIndexSize;
  for (int32_t i = 0; i < count && at + kOldRecordSize <= bytes.size(); ++i, at += kOldRecordSize) {
    auto rec = bytes.subspan(at, kOldRecordSize);
    std::string name = oldField(rec, 8, 261);
    CVornAddr entry;
    if (oldLe32(rec, 4) == 0) {
      entry.SetG3Addr(oldField(rec, 269, 20).c_str(), oldField(rec, 289, 20).c_str(), oldField(rec, 309, 27).c_str(),
                      name.c_str(), "");
    } else {
      // The domain may run on to the record's end.
      std::string email = name + "@" + oldField(rec, 269, kOldRecordSize - 269);
      entry.SetIFaxAddr(email.c_str(), name.c_str());
    }
    out.push_back(std::move(entry));
  }
  return out;
}

bool readOldBook(const std::string& path, CVornAddrArray& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  out = decodeOldBook(bytes);
  return true;
}

}  // namespace bookkeeper
