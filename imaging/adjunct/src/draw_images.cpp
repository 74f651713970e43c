/*
 * Allocates the 24-bit images that annotation drawing works in and describes the same memory as an
 * IC_IMAGE or as a surface; make must succeed before area, surface or line is used.
 */
#include "draw_images.h"

namespace adjunct {

bool Image24::make(int64_t width, int64_t height) {
  bits_.reset();
  ic_ = IC_IMAGE{};
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  // Three bytes a pixel, padded to 4: a width of 5 gives 15 bytes and a stride of 16.
  int64_t stride = (width * 3 + 3) / 4 * 4;
  if (stride * height > kMaxImageBytes) return false;
  bits_.reset(static_cast<uint8_t*>(iiGlobalAlloc(uint64_t(stride * height))));
  if (!bits_) return false;
  ic_.wImgType = IC_RGB16M;
  ic_.wBGROrder = 1;
  ic_.wBottomUp = 1;
  ic_.dwWidth = uint32_t(width);
  ic_.dwHeight = uint32_t(height);
  ic_.lpBits = bits_.get();
  ic_.dwBytesPerLine = uint32_t(stride);
  ic_.dwLines = uint32_t(height);
  return true;
}

IC_IMAGE Image24::area(int64_t x, int64_t y, int64_t w, int64_t h) const {
  IC_IMAGE a = ic_;
  a.dwX = uint32_t(x);
  a.dwY = uint32_t(y);
  a.dwWidth = uint32_t(w);
  a.dwHeight = uint32_t(h);
  return a;
}

plat::gfx::Surface Image24::surface() {
  return plat::gfx::Surface::wrap(bits_.get(), width(), height(), plat::gfx::PixelFormat::Bgr24, ic_.dwBytesPerLine,
                                  plat::gfx::RowOrder::BottomUp);
}

}  // namespace adjunct
