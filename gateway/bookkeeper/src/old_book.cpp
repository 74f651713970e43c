/*
 * Turns the bytes of an old book into current entries. readOldBook loads the whole file and hands
 * it to decodeOldBook, which steps through the fixed-size records and makes a fax or an
 * Internet-fax entry of each. Text passes through oldField, which stops at the field's width and
 * converts from the legacy encoding.
 */
#include "old_book.h"

#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/text.h>
#include <vornaddrbook/VornAddrBook.h>

namespace bookkeeper {

namespace {

// A zero-terminated field of at most `width` bytes, as UTF-8.
std::string oldField(std::span<const uint8_t> rec, size_t at, size_t width) {
  const char* p = reinterpret_cast<const char*>(rec.data() + at);
  return plat::text::asUtf8(plat::text::terminatedText(p, width), vornaddrbook::legacyEncoding());
}

}  // namespace

bool isOldBook(const std::string& path) {
  plat::file::File f;
  uint8_t head[4];
  if (f.openRead(path) != plat::file::Status::Ok || f.readAt(0, head, 4) != plat::file::Status::Ok) return false;
  return plat::bytes::le32(head) == 0;
}

CVornAddrArray decodeOldBook(std::span<const uint8_t> bytes) {
  CVornAddrArray out;
  if (bytes.size() < kOldHeaderSize) return out;
  const int32_t count = int32_t(plat::bytes::le32(&bytes[24]));
  size_t at = kOldHeaderSize + kOldIndexSize;
  // A negative count gives an empty book. The size test keeps subspan inside the bytes: with a
  // count of 3 and 16808 bytes, the records end at 16372, 16708 and 17044, so two entries come
  // out.
  for (int32_t i = 0; i < count && at + kOldRecordSize <= bytes.size(); ++i, at += kOldRecordSize) {
    auto rec = bytes.subspan(at, kOldRecordSize);
    std::string name = oldField(rec, 8, 261);
    CVornAddr entry;
    if (plat::bytes::le32(&rec[4]) == 0) {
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
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return false;
  out = decodeOldBook(bytes);
  return true;
}

}  // namespace bookkeeper
