// Quarter and half turns of an image of any type into a destination the
// caller has set up.  The destination is first cleared to the type's white,
// then every source pixel is moved to its place; pixels of the destination
// that receive none (a destination larger than needed) stay white.
#include "image.h"
#include "packing.h"

namespace {

using morph::bitAt;
using morph::bitsPerPixel;
using morph::nibbleAt;
using morph::product;
using morph::rowBytes;
using morph::setBit;
using morph::setNibble;
using morph::storedRow;
using morph::whiteByte;

// Source pixels are moved in square tiles, so that the rows of the
// destination a quarter turn writes stay in the cache.
constexpr uint32_t kTile = 64;

template <class Move>
void forEachPixel(uint32_t width, uint32_t height, bool tiled, Move move) {
  const uint32_t tile = tiled ? kTile : width;
  for (uint32_t y0 = 0; y0 < height; y0 += kTile) {
    const uint32_t y1 = std::min(height, y0 + kTile);
    for (uint32_t x0 = 0; x0 < width; x0 += tile) {
      const uint32_t x1 = std::min(width, x0 + tile);
      for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) move(x, y);
    }
  }
}

struct Place {
  uint32_t x, y;
};

template <class Copy>
void turn(uint8_t kind, const ImgCvImage& src, const ImgCvImage& dst, bool nibbles, Copy copy) {
  const uint32_t W = src.width, H = src.height;
  // A half turn of 4-bit pixels lies in the bottom-right corner of a larger
  // destination, of the other formats in the top-left corner.
  const uint32_t halfW = nibbles ? dst.width : W, halfH = nibbles ? dst.height : H;
  forEachPixel(W, H, kind != IMGCV_TURN_HALF, [&](uint32_t x, uint32_t y) {
    Place to;
    switch (kind) {
      case IMGCV_TURN_CLOCKWISE: to = {dst.width - 1 - y, x}; break;
      case IMGCV_TURN_HALF: to = {halfW - 1 - x, halfH - 1 - y}; break;
      default: to = {y, dst.height - 1 - x}; break;
    }
    copy(storedRow(src, y), x, storedRow(dst, to.y), to.x);
  });
}

}  // namespace

NV_ENTRY int32_t ImgCvRotate(uint8_t kind, const ImgCvImage* src, const ImgCvImage* dst) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!src || !dst || src->type >= IMGCV_TYPE_COUNT) return 0;
    const uint32_t W = src->width, H = src->height;
    switch (kind) {
      case IMGCV_TURN_CLOCKWISE:
      case IMGCV_TURN_COUNTER_CLOCKWISE:
        if (W > dst->height || H > dst->width) return 0;
        break;
      case IMGCV_TURN_HALF:
        if (W > dst->width || H > dst->height) return 0;
        break;
      default: return 0;
    }
    // Rows are taken in memory order, whatever bottomUp says; each buffer
    // must hold its image's rows (`lines` at least `height`).
    const unsigned bpp = bitsPerPixel(src->type);
    const uint64_t clearBytes = product(dst->bytesPerLine, dst->lines);
    if (dst->lines < dst->height || (clearBytes && !dst->bits)) return 0;
    if (W && H && src->lines < H) return 0;
    if (W && H && (!src->bits || rowBytes(bpp, W) > src->bytesPerLine || rowBytes(bpp, dst->width) > dst->bytesPerLine))
      return 0;

    if (clearBytes) std::memset(dst->bits, whiteByte(src->type), clearBytes);
    if (W == 0 || H == 0) return 1;
    switch (bpp) {
      case 1:
        turn(kind, *src, *dst, false,
             [](const uint8_t* in, uint32_t x, uint8_t* out, uint32_t to) { setBit(out, to, bitAt(in, x)); });
        break;
      case 4:
        turn(kind, *src, *dst, true,
             [](const uint8_t* in, uint32_t x, uint8_t* out, uint32_t to) { setNibble(out, to, nibbleAt(in, x)); });
        break;
      case 8:
        turn(kind, *src, *dst, false,
             [](const uint8_t* in, uint32_t x, uint8_t* out, uint32_t to) { out[to] = in[x]; });
        break;
      default:
        turn(kind, *src, *dst, false, [](const uint8_t* in, uint32_t x, uint8_t* out, uint32_t to) {
          std::memcpy(out + 3 * size_t(to), in + 3 * size_t(x), 3);
        });
        break;
    }
    return 1;
  });
}
