// Resolution conversion of every image type: a horizontal pass takes each
// source row to the destination width in a scratch image, a vertical pass
// takes the scratch rows to the destination height.  Rows are handled in
// memory order and 3-byte pixels in byte order.
#include <algorithm>

#include "image.h"
#include "resconv_kernels.h"

namespace {

using morph::bitsPerPixel;
using morph::Buffer;
using morph::larger;
using morph::product;
using morph::resconv::bilevelHorizontal;
using morph::resconv::bilevelVertical;
using morph::resconv::Family;
using morph::resconv::Format;
using morph::resconv::Pass;
using morph::resconv::sampleHorizontal;
using morph::resconv::sampleVertical;
using morph::resconv::smoothHorizontal;
using morph::resconv::smoothVertical;
using morph::rowBytes;
using morph::smaller;
using morph::storedRow;
using morph::whiteByte;

Format formatOf(unsigned type) {
  switch (type) {
    case IMGCV_BW: return {Family::Bilevel, 1, {1, 1, 1}};
    case IMGCV_8RGB: return {Family::Bilevel, 4, {1, 1, 1}};
    case IMGCV_256GRAY: return {Family::Smooth, 8, {1, 1, 1}};
    case IMGCV_512RGB: return {Family::Smooth, 24, {36, 36, 36}};
    case IMGCV_4TRGB: return {Family::Smooth, 24, {17, 17, 17}};
    case IMGCV_32TRGB: return {Family::Smooth, 24, {8, 8, 8}};
    case IMGCV_65TRGB655:
    case IMGCV_65TRGB565:
    case IMGCV_65TRGB556: return {Family::Smooth, 24, {8, 4, 8}};
    case IMGCV_262TRGB: return {Family::Smooth, 24, {4, 4, 4}};
    case IMGCV_2MRGB: return {Family::Smooth, 24, {2, 2, 2}};
    case IMGCV_16MRGB: return {Family::Smooth, 24, {1, 1, 1}};
    default: return {Family::Sample, bitsPerPixel(type), {1, 1, 1}};
  }
}

// Palette types fill with their white byte when the palette's highest entry
// is white, else with 0; direct-colour types always with 255.
uint8_t backgroundOf(unsigned type, const ImgCvPalette* palette) {
  static const uint16_t kHighest[14] = {1, 3, 7, 15, 31, 63, 127, 255, 7, 15, 63, 255, 255, 255};
  if (type > IMGCV_256RGB332) return 0xFF;
  const ImgCvRgb& e = palette->entries[kHighest[type]];
  return e.red == 255 && e.green == 255 && e.blue == 255 ? whiteByte(type) : 0;
}

void horizontal(const Format& f, const Pass& p) {
  switch (f.family) {
    case Family::Sample: return sampleHorizontal(f, p);
    case Family::Smooth: return smoothHorizontal(f, p);
    case Family::Bilevel: return bilevelHorizontal(f, p);
  }
}

int vertical(const Format& f, const Pass& p) {
  switch (f.family) {
    case Family::Sample: sampleVertical(p); return 1;
    case Family::Smooth: smoothVertical(f, p); return 1;
    case Family::Bilevel: return bilevelVertical(f, p);
  }
  return 0;
}

// Rows of an image in memory order, inside the buffer it declares.
bool holds(const ImgCvImage& im, unsigned bpp) {
  if (im.height > im.lines || rowBytes(bpp, im.width) > im.bytesPerLine) return false;
  return im.bits || uint64_t(im.bytesPerLine) * im.lines == 0;
}

}  // namespace

NV_ENTRY int32_t ImgCvResConv(const ImgCvImage* src, const ImgCvImage* dst, const ImgCvPalette* palette) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!src || !dst || src->type >= IMGCV_TYPE_COUNT) return 0;
    const unsigned type = src->type;
    const Format f = formatOf(type);
    if (!holds(*src, f.bits) || !holds(*dst, f.bits) || (type <= IMGCV_256RGB332 && !palette)) return 0;
    const uint8_t background = backgroundOf(type, palette);
    const size_t dstStride = dst->bytesPerLine;

    if (src->width == dst->width && src->height == dst->height) {
      // Nothing to scale: the rows are copied, cut or filled with the background.
      const size_t bytes = smaller(src->bytesPerLine, dst->bytesPerLine);
      for (uint32_t i = 0, n = smaller(src->lines, dst->lines); i < n; ++i) {
        std::memcpy(storedRow(*dst, i), storedRow(*src, i), bytes);
        std::memset(storedRow(*dst, i) + bytes, background, dstStride - bytes);
      }
      return 1;
    }

    // Scratch rows lie at the destination's row step; row i holds source row
    // i at the destination width.
    Buffer scratch;
    if (!scratch.allocate(product(larger(src->bytesPerLine, dst->bytesPerLine), larger(src->lines, dst->lines))))
      return 0;
    std::memset(scratch.data(), background, scratch.size());

    if (src->width == dst->width) {
      const size_t bytes = smaller(src->bytesPerLine, dst->bytesPerLine);
      for (uint32_t i = 0; i < src->lines; ++i) std::memcpy(scratch.data() + i * dstStride, storedRow(*src, i), bytes);
    } else {
      horizontal(
          f, Pass{src->bits, src->bytesPerLine, scratch.data(), dstStride, src->width, dst->width, src->height, 0, 0});
    }

    if (src->height == dst->height) {
      for (uint32_t i = 0, n = smaller(src->lines, dst->lines); i < n; ++i)
        std::memcpy(storedRow(*dst, i), scratch.data() + i * dstStride, dstStride);
      return 1;
    }
    return vertical(
        f, Pass{scratch.data(), dstStride, dst->bits, dstStride, src->height, dst->height, 0, dst->width, dstStride});
  });
}
