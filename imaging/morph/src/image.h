#pragma once
// Addressing and checking of ImgCvImage buffers, and the work buffers of
// the conversions.
#include <morph/imgcv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace morph {

// Bits a pixel of a type: 1, 4, 8 or 24 (0 for an unknown type).
inline unsigned bitsPerPixel(unsigned type) {
  switch (type) {
    case IMGCV_BW: return 1;
    case IMGCV_4GRAY:
    case IMGCV_8GRAY:
    case IMGCV_16GRAY:
    case IMGCV_8RGB:
    case IMGCV_16RGB: return 4;
    case IMGCV_32GRAY:
    case IMGCV_64GRAY:
    case IMGCV_128GRAY:
    case IMGCV_256GRAY:
    case IMGCV_64RGB:
    case IMGCV_256RGB233:
    case IMGCV_256RGB323:
    case IMGCV_256RGB332: return 8;
    default: return type < IMGCV_TYPE_COUNT ? 24 : 0;
  }
}

// Bytes that `width` pixels of `bpp` bits fill.
inline uint64_t rowBytes(unsigned bpp, uint64_t width) { return (width * bpp + 7) / 8; }

// True when `rows` rows of `bytes` bytes each, addressed with row base `n`
// (lines or height) when bottom-up, lie inside the buffer the descriptor
// declares (bytesPerLine x lines bytes at bits).
inline bool fits(const ImgCvImage& im, uint64_t rows, uint64_t bytes, uint64_t n) {
  if (rows == 0 || bytes == 0) return true;
  if (!im.bits || bytes > im.bytesPerLine) return false;
  return im.bottomUp ? rows <= n && n <= im.lines : rows <= im.lines;
}
inline bool fitsLines(const ImgCvImage& im, uint64_t rows, uint64_t bytes) { return fits(im, rows, bytes, im.lines); }
inline bool fitsHeight(const ImgCvImage& im, uint64_t rows, uint64_t bytes) { return fits(im, rows, bytes, im.height); }

// Row i (0 = top) of an image whose bottom-up rows count from base `n`.
inline uint8_t* rowAt(const ImgCvImage& im, uint32_t i, uint32_t n) {
  size_t stored = im.bottomUp ? size_t(n) - 1 - i : i;
  return im.bits + stored * im.bytesPerLine;
}
// Row i in memory order, whatever bottomUp says.
inline uint8_t* storedRow(const ImgCvImage& im, uint32_t i) { return im.bits + size_t(i) * im.bytesPerLine; }

// Byte offsets of red, green and blue in a 3-byte pixel.
struct Channels {
  unsigned red, green, blue;
};
inline Channels channelsOf(const ImgCvImage& im) { return im.bgrOrder ? Channels{2, 1, 0} : Channels{0, 1, 2}; }

// The smaller and larger of two record fields.  They take values: the
// standard ones would bind references to packed (unaligned) fields.
inline uint32_t smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }
inline uint32_t larger(uint32_t a, uint32_t b) { return a < b ? b : a; }

// Copies `width` 3-byte pixels, each component to its place in the other order.
inline void copyColourRow(const uint8_t* in, Channels from, uint8_t* out, Channels to, uint32_t width) {
  if (from.red == to.red) {
    std::memcpy(out, in, 3 * size_t(width));
    return;
  }
  for (uint32_t x = 0; x < width; ++x, in += 3, out += 3) {
    out[to.red] = in[from.red];
    out[to.green] = in[from.green];
    out[to.blue] = in[from.blue];
  }
}

// The area both images of a record share.
struct Extent {
  uint32_t width, height;
};
inline Extent common(const ImgCvImage& a, const ImgCvImage& b) {
  return {smaller(a.width, b.width), smaller(a.height, b.height)};
}

// The byte whose every pixel is the type's white: all bits for black and
// white, the highest level in each nibble or byte, 255 a component.
inline uint8_t whiteByte(unsigned type) {
  static const uint8_t kWhite[IMGCV_TYPE_COUNT] = {0xFF, 0x33, 0x77, 0xFF, 0x1F, 0x3F, 0x7F, 0xFF,
                                                   0x77, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return type < IMGCV_TYPE_COUNT ? kWhite[type] : 0xFF;
}

// A work block that reports a failed allocation instead of throwing.
// Large blocks are mapped with their pages already present: the pipeline
// makes a few such blocks on every call, and touching their pages one
// fault at a time costs more than the conversions themselves.
class Buffer {
 public:
  Buffer() = default;
  ~Buffer() { release(); }
  Buffer(Buffer&& o) noexcept : data_(o.data_), size_(o.size_), mapped_(o.mapped_) { o.data_ = nullptr, o.size_ = 0; }
  Buffer& operator=(Buffer&& o) noexcept {
    if (this != &o) {
      release();
      data_ = o.data_, size_ = o.size_, mapped_ = o.mapped_;
      o.data_ = nullptr, o.size_ = 0;
    }
    return *this;
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Zero-filled when `zero`; an impossible size fails like a full heap.
  bool allocate(uint64_t bytes, bool zero = false);
  void release();
  uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  bool mapped_ = false;
};

// Product of sizes, or a value no allocation accepts when it overflows.
inline uint64_t product(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? ~uint64_t(0) : r;
}

inline uint8_t clampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace morph
