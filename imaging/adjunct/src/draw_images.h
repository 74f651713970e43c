#pragma once
// The 24-bit images of annotation drawing: work, capture and output images
// and the off-screen surfaces of the renderers.  Each is zeroed memory laid
// out as a bottom-up device-independent bitmap (blue, green, red; lines
// padded to 4 bytes), described by an IC_IMAGE for the image correction
// functions and wrapped as a surface for the page drawing.
#include <plat/gfx.h>
#include <retouch/ic_types.h>
#include <scribe/records.h>

#include <cstdint>
#include <memory>

namespace adjunct {

// The largest side and size of any image the drawing makes; a record
// asking for more is refused.
inline constexpr int64_t kMaxImageSide = 1 << 20;
inline constexpr int64_t kMaxImageBytes = int64_t(1) << 28;

class Image24 {
 public:
  // False when the size is empty, too large, or the memory cannot be had.
  bool make(int64_t width, int64_t height);
  bool valid() const { return bits_ != nullptr; }
  int width() const { return int(ic_.dwWidth); }
  int height() const { return int(ic_.dwHeight); }
  // The whole image, or an area of it.
  const IC_IMAGE& image() const { return ic_; }
  IC_IMAGE area(int64_t x, int64_t y, int64_t w, int64_t h) const;
  plat::gfx::Surface surface();
  uint8_t* line(int y) { return bits_.get() + size_t(ic_.dwLines - 1 - uint32_t(y)) * ic_.dwBytesPerLine; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { iiGlobalFree(p); }
  };
  std::unique_ptr<uint8_t, Free> bits_;
  IC_IMAGE ic_{};
};

// A rectangle in 64 bits: right and bottom exclusive.
struct Box64 {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t width() const { return right - left; }
  int64_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

}  // namespace adjunct
