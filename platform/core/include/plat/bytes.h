#pragma once
// Numbers in byte buffers, little- or big-endian, and fixed records read and
// written through a cursor over a span that never passes the span's end.
// The fixed text fields themselves are plat::text's (putField, getField,
// copyToBuffer, putTerminated, terminatedText); the cursors take and give
// them in place.
#include <plat/text.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plat::bytes {

// uint8_t, char, signed char or std::byte: what a buffer of bytes is made of.
template <class B>
concept Byte = sizeof(B) == 1 && (std::is_integral_v<B> || std::is_same_v<B, std::byte>);

namespace detail {
template <Byte B>
constexpr uint32_t at(const B* p, size_t i) {
  return static_cast<uint8_t>(p[i]);
}
template <Byte B>
constexpr void set(B* p, size_t i, uint32_t v) {
  p[i] = static_cast<B>(static_cast<uint8_t>(v));
}
}  // namespace detail

template <Byte B>
constexpr uint16_t le16(const B* p) {
  return static_cast<uint16_t>(detail::at(p, 0) | detail::at(p, 1) << 8);
}
// Three bytes: a pixel of blue, green and red as 0x00RRGGBB.
template <Byte B>
constexpr uint32_t le24(const B* p) {
  return detail::at(p, 0) | detail::at(p, 1) << 8 | detail::at(p, 2) << 16;
}
template <Byte B>
constexpr uint32_t le32(const B* p) {
  return detail::at(p, 0) | detail::at(p, 1) << 8 | detail::at(p, 2) << 16 | detail::at(p, 3) << 24;
}
template <Byte B>
constexpr uint64_t le64(const B* p) {
  return le32(p) | uint64_t{le32(p + 4)} << 32;
}
template <Byte B>
constexpr uint16_t be16(const B* p) {
  return static_cast<uint16_t>(detail::at(p, 0) << 8 | detail::at(p, 1));
}
// Three bytes: a pixel of red, green and blue as 0x00RRGGBB.
template <Byte B>
constexpr uint32_t be24(const B* p) {
  return detail::at(p, 0) << 16 | detail::at(p, 1) << 8 | detail::at(p, 2);
}
template <Byte B>
constexpr uint32_t be32(const B* p) {
  return detail::at(p, 0) << 24 | detail::at(p, 1) << 16 | detail::at(p, 2) << 8 | detail::at(p, 3);
}

template <Byte B>
constexpr void putLe16(B* p, uint16_t v) {
  detail::set(p, 0, v), detail::set(p, 1, v >> 8);
}
template <Byte B>
constexpr void putLe24(B* p, uint32_t v) {
  detail::set(p, 0, v), detail::set(p, 1, v >> 8), detail::set(p, 2, v >> 16);
}
template <Byte B>
constexpr void putLe32(B* p, uint32_t v) {
  detail::set(p, 0, v), detail::set(p, 1, v >> 8), detail::set(p, 2, v >> 16), detail::set(p, 3, v >> 24);
}
template <Byte B>
constexpr void putLe64(B* p, uint64_t v) {
  putLe32(p, static_cast<uint32_t>(v)), putLe32(p + 4, static_cast<uint32_t>(v >> 32));
}
template <Byte B>
constexpr void putBe16(B* p, uint16_t v) {
  detail::set(p, 0, v >> 8), detail::set(p, 1, v);
}
// Three bytes: 0x00RRGGBB as red, green and blue.
template <Byte B>
constexpr void putBe24(B* p, uint32_t v) {
  detail::set(p, 0, v >> 16), detail::set(p, 1, v >> 8), detail::set(p, 2, v);
}
template <Byte B>
constexpr void putBe32(B* p, uint32_t v) {
  detail::set(p, 0, v >> 24), detail::set(p, 1, v >> 16), detail::set(p, 2, v >> 8), detail::set(p, 3, v);
}

// A little-endian 16-bit number at `at` of `data`, the bytes past its end
// read as 0: for answers that may stop short of the fields they carry.
inline constexpr uint16_t le16Padded(std::span<const uint8_t> data, size_t at) {
  const uint8_t b[2] = {at < data.size() ? data[at] : uint8_t{0},
                        at < data.size() && data.size() - at > 1 ? data[at + 1] : uint8_t{0}};
  return le16(b);
}

// A little-endian 16-bit number at `at` of `data`; 0 unless both its bytes
// lie in it.
inline constexpr uint16_t le16Within(std::span<const uint8_t> data, size_t at) {
  return at < data.size() && data.size() - at > 1 ? le16(&data[at]) : uint16_t{0};
}

// Appending to a growing buffer.
template <class Buffer>
void appendLe16(Buffer& out, uint16_t v) {
  out.push_back(static_cast<typename Buffer::value_type>(static_cast<uint8_t>(v)));
  out.push_back(static_cast<typename Buffer::value_type>(static_cast<uint8_t>(v >> 8)));
}
template <class Buffer>
void appendLe32(Buffer& out, uint32_t v) {
  appendLe16(out, static_cast<uint16_t>(v)), appendLe16(out, static_cast<uint16_t>(v >> 16));
}
template <class Buffer>
void appendBe16(Buffer& out, uint16_t v) {
  out.push_back(static_cast<typename Buffer::value_type>(static_cast<uint8_t>(v >> 8)));
  out.push_back(static_cast<typename Buffer::value_type>(static_cast<uint8_t>(v)));
}
template <class Buffer>
void appendBe32(Buffer& out, uint32_t v) {
  appendBe16(out, static_cast<uint16_t>(v >> 16)), appendBe16(out, static_cast<uint16_t>(v));
}

// A byte order known only at run time, as a file's header names it.
struct ByteOrder {
  bool big = false;

  template <Byte B>
  constexpr uint16_t get16(const B* p) const {
    return big ? be16(p) : le16(p);
  }
  template <Byte B>
  constexpr uint32_t get32(const B* p) const {
    return big ? be32(p) : le32(p);
  }
  template <Byte B>
  constexpr void put16(B* p, uint16_t v) const {
    big ? putBe16(p, v) : putLe16(p, v);
  }
  template <Byte B>
  constexpr void put32(B* p, uint32_t v) const {
    big ? putBe32(p, v) : putLe32(p, v);
  }
};

inline constexpr ByteOrder kLittleEndian{false};
inline constexpr ByteOrder kBigEndian{true};

// Reads a record field by field.  A read that would pass the end reads
// nothing, gives zeros (an empty span or text), and leaves the reader failed
// at the end, so a caller may read a whole record and test ok() once.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data, ByteOrder order = kLittleEndian) : data_(data), order_(order) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }
  size_t size() const { return data_.size(); }

  uint8_t u8() {
    const uint8_t* p = take(1);
    return p ? *p : 0;
  }
  uint16_t u16() {
    const uint8_t* p = take(2);
    return p ? order_.get16(p) : 0;
  }
  uint32_t u32() {
    const uint8_t* p = take(4);
    return p ? order_.get32(p) : 0;
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  int32_t i32() { return static_cast<int32_t>(u32()); }

  // The next `n` bytes as they stand.
  std::span<const uint8_t> bytes(size_t n) {
    const uint8_t* p = take(n);
    return p ? std::span(p, n) : std::span<const uint8_t>();
  }
  // A fixed text field of `width` bytes: up to its first NUL, trailing
  // blanks removed (plat::text::getField).
  std::string field(size_t width) {
    const uint8_t* p = take(width);
    return p ? text::getField(reinterpret_cast<const char*>(p), width) : std::string();
  }
  // A field of `width` bytes holding a NUL-terminated text.
  std::string_view terminated(size_t width) {
    const uint8_t* p = take(width);
    return p ? text::terminatedText(reinterpret_cast<const char*>(p), width) : std::string_view();
  }
  void skip(size_t n) { take(n); }
  // Moves to `at` from the start; past the end fails.
  void seek(size_t at) {
    if (at > data_.size()) fail();
    else pos_ = at;
  }

 private:
  const uint8_t* take(size_t n) {
    if (!ok_ || n > remaining()) {
      fail();
      return nullptr;
    }
    const uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }
  void fail() {
    ok_ = false;
    pos_ = data_.size();
  }

  std::span<const uint8_t> data_;
  ByteOrder order_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Writes a record field by field into a span.  A write that would pass the
// end writes nothing and leaves the writer failed.
class Writer {
 public:
  explicit Writer(std::span<uint8_t> data, ByteOrder order = kLittleEndian) : data_(data), order_(order) {}

  bool ok() const { return ok_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }

  void u8(uint8_t v) {
    if (uint8_t* p = take(1)) *p = v;
  }
  void u16(uint16_t v) {
    if (uint8_t* p = take(2)) order_.put16(p, v);
  }
  void u32(uint32_t v) {
    if (uint8_t* p = take(4)) order_.put32(p, v);
  }
  void bytes(const void* src, size_t n) {
    if (uint8_t* p = take(n); p && n) std::memcpy(p, src, n);
  }
  void zeros(size_t n) {
    if (uint8_t* p = take(n); p && n) std::memset(p, 0, n);
  }
  // A fixed text field, cut at a character boundary and padded with `pad`
  // (plat::text::putField).
  void field(size_t width, std::string_view s, char pad = ' ') {
    if (uint8_t* p = take(width)) text::putField(reinterpret_cast<char*>(p), width, s, pad);
  }
  // A field of `width` bytes holding `s` NUL-terminated, the rest zero.
  void terminated(size_t width, std::string_view s) {
    if (uint8_t* p = take(width)) text::putTerminated(reinterpret_cast<char*>(p), width, s);
  }
  void skip(size_t n) { take(n); }
  void seek(size_t at) {
    if (at > data_.size()) fail();
    else pos_ = at;
  }

 private:
  uint8_t* take(size_t n) {
    if (!ok_ || n > remaining()) {
      fail();
      return nullptr;
    }
    uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }
  void fail() {
    ok_ = false;
    pos_ = data_.size();
  }

  std::span<uint8_t> data_;
  ByteOrder order_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace plat::bytes
