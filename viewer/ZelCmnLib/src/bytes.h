#pragma once
// Little-endian access to the bytes of records and files, and a reader
// that never reads past its span.  The one place of the library's byte
// handling, kept to the shapes of the platform's coming bytes module.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace zel::bytes {

inline uint16_t getLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t getLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void putLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
  putLe16(p, uint16_t(v));
  putLe16(p + 2, uint16_t(v >> 16));
}

// Reads fields one after the other; a read past the end fails and leaves
// the reader failed for good.
class SpanReader {
 public:
  explicit SpanReader(std::span<const uint8_t> data) : data_(data) {}
  bool ok() const { return ok_; }
  size_t offset() const { return at_; }
  size_t remaining() const { return data_.size() - at_; }
  uint16_t le16() { return take(2) ? getLe16(&data_[at_ - 2]) : 0; }
  uint32_t le32() { return take(4) ? getLe32(&data_[at_ - 4]) : 0; }
  // Copies n bytes into `out` (zeros when they are not there).
  void copy(void* out, size_t n) {
    if (take(n)) std::memcpy(out, &data_[at_ - n], n);
    else std::memset(out, 0, n);
  }
  std::span<const uint8_t> span(size_t n) { return take(n) ? data_.subspan(at_ - n, n) : std::span<const uint8_t>(); }

 private:
  bool take(size_t n) {
    if (!ok_ || n > remaining()) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }
  std::span<const uint8_t> data_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace zel::bytes
