/*
 * Makes surfaces, over memory they own or over bits a caller lends, and reads, writes and fills
 * their pixels. Creation works out a stride, allocates, and goes through the same checks as
 * wrapping before the surface takes the memory over. Bad sizes, a short stride or a failed
 * allocation yield a default-made surface, not an exception. Pixel access turns colours into
 * stored values and back through the detail helpers.
 */
#include <plat/gfx/surface.h>

#include <cstring>
#include <new>

#include "pixels.h"

namespace plat::gfx {

namespace {

int bitsPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat::Mono1: return 1;
    case PixelFormat::Grey8:
    case PixelFormat::Palette8: return 8;
    case PixelFormat::Bgr24: return 24;
  }
  return 8;
}

std::unique_ptr<Palette> greyRamp() {
  auto p = std::make_unique<Palette>();
  for (int i = 0; i < 256; ++i) (*p)[size_t(i)] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
  return p;
}

// Sizes that fit in memory indexing and in the int coordinates of drawing.
bool sane(int width, int height) { return width > 0 && height > 0 && width <= (1 << 20) && height <= (1 << 20); }

}  // namespace

size_t rowBytes(int width, PixelFormat format, size_t rowAlign) {
  // Bits round up to whole bytes, then bytes to the alignment: 10 Mono1 pixels take (10 + 7) / 8 =
  // 2 bytes, or 4 with a rowAlign of 4.
  size_t bytes = (size_t(width) * size_t(bitsPerPixel(format)) + 7) / 8;
  if (rowAlign > 1) bytes = (bytes + rowAlign - 1) / rowAlign * rowAlign;
  return bytes;
}

Surface::Surface() : palette_(greyRamp()) {}
Surface::~Surface() = default;
Surface::Surface(Surface&&) noexcept = default;
Surface& Surface::operator=(Surface&&) noexcept = default;

Surface Surface::create(int width, int height, PixelFormat format, RowOrder order, size_t rowAlign) {
  if (!sane(width, height)) return Surface();
  size_t stride = rowBytes(width, format, rowAlign);
  size_t total = stride * size_t(height);
  std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[total]);
  if (!memory) return Surface();
  // New surfaces start white: a clear Mono1 bit is white, and so is index 255 of the grey ramp.
  std::memset(memory.get(), format == PixelFormat::Mono1 ? 0x00 : 0xFF, total);
  Surface s = wrap(memory.get(), width, height, format, stride, order);
  // Moving the pointer leaves the buffer where it is, so bits_ stays valid.
  s.owned_ = std::move(memory);
  return s;
}

Surface Surface::wrap(void* bits, int width, int height, PixelFormat format, size_t stride, RowOrder order) {
  Surface s;
  if (!bits || !sane(width, height) || stride < rowBytes(width, format)) return s;
  s.bits_ = static_cast<uint8_t*>(bits);
  s.width_ = width;
  s.height_ = height;
  s.stride_ = stride;
  s.format_ = format;
  s.order_ = order;
  return s;
}

Rgb Surface::pixel(int x, int y) const {
  if (!bounds().contains(x, y)) return kBlack;
  return detail::colourOf(*this, detail::valueAt(*this, x, y));
}

void Surface::setPixel(int x, int y, Rgb colour) {
  if (!bounds().contains(x, y)) return;
  detail::putValue(*this, x, y, detail::valueOf(*this, colour));
}

void Surface::fill(Rgb colour) {
  if (!valid()) return;
  uint32_t v = detail::valueOf(*this, colour);
  for (int y = 0; y < height_; ++y) detail::fillSpan(*this, y, 0, width_, v);
}

}  // namespace plat::gfx
