#pragma once
// Page images that drawing goes into: 1-bit, 8-bit grey, 8-bit palette and
// 24-bit colour pixels in caller memory or in memory of their own.
#include <plat/export.h>
#include <plat/gfx/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::gfx {

enum class PixelFormat : uint8_t {
  Mono1,     // 1 bit: 1 = black, 0 = white, most significant bit leftmost
  Grey8,     // 0 = black .. 255 = white
  Palette8,  // an index into the surface's 256-entry palette
  Bgr24,     // three bytes per pixel: blue, green, red
};

enum class RowOrder : uint8_t {
  TopDown,   // the first row in memory is the top of the picture
  BottomUp,  // the first row in memory is the bottom (device-independent bitmaps)
};

using Palette = std::array<Rgb, 256>;

// Bytes of one row of `width` pixels, padded to a multiple of `rowAlign`.
PLAT_EXPORT size_t rowBytes(int width, PixelFormat format, size_t rowAlign = 1);

class PLAT_EXPORT Surface {
 public:
  Surface();
  ~Surface();
  Surface(Surface&&) noexcept;
  Surface& operator=(Surface&&) noexcept;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // A surface with memory of its own, rows padded to a multiple of
  // `rowAlign` bytes, filled white.  Invalid for a size below 1 or when the
  // memory cannot be had.
  static Surface create(int width, int height, PixelFormat format, RowOrder order = RowOrder::TopDown,
                        size_t rowAlign = 4);
  // A surface over the caller's memory, which must outlive it and hold
  // `height` rows `stride` bytes apart.  Invalid when the stride is too small.
  static Surface wrap(void* bits, int width, int height, PixelFormat format, size_t stride,
                      RowOrder order = RowOrder::TopDown);

  bool valid() const { return bits_ != nullptr; }
  explicit operator bool() const { return valid(); }

  int width() const { return width_; }
  int height() const { return height_; }
  Size size() const { return {width_, height_}; }
  Rect bounds() const { return {0, 0, width_, height_}; }
  PixelFormat format() const { return format_; }
  RowOrder rowOrder() const { return order_; }
  size_t stride() const { return stride_; }
  bool ownsMemory() const { return owned_ != nullptr; }

  // The memory as laid out (first row in memory first).
  uint8_t* bits() { return bits_; }
  const uint8_t* bits() const { return bits_; }
  // Row y counted from the top of the picture, whatever the row order.
  uint8_t* row(int y) { return bits_ + rowOffset(y); }
  const uint8_t* row(int y) const { return bits_ + rowOffset(y); }

  // The palette of a Palette8 surface (a grey ramp until set).
  const Palette& palette() const { return *palette_; }
  void setPalette(const Palette& palette) { *palette_ = palette; }

  // One pixel as a colour, and the colour written to a pixel (mapped to the
  // nearest the format holds).  Coordinates outside give black / do nothing.
  Rgb pixel(int x, int y) const;
  void setPixel(int x, int y, Rgb colour);
  // Every pixel set to the colour (row padding is left alone).
  void fill(Rgb colour);

 private:
  size_t rowOffset(int y) const {
    int r = order_ == RowOrder::TopDown ? y : height_ - 1 - y;
    return static_cast<size_t>(r) * stride_;
  }
  uint8_t* bits_ = nullptr;
  std::unique_ptr<uint8_t[]> owned_;
  std::unique_ptr<Palette> palette_;
  int width_ = 0;
  int height_ = 0;
  size_t stride_ = 0;
  PixelFormat format_ = PixelFormat::Mono1;
  RowOrder order_ = RowOrder::TopDown;
};

}  // namespace plat::gfx
