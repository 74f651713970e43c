#include "helpers.h"

#include <algorithm>
#include <cstring>

#include "image.h"
#include "packing.h"
#include "tables.h"

namespace morph {

namespace {

// Calls fn(x, red, green, blue) for the first `cols` pixels of a source row.
template <class Fn>
void forEachPixel(const ImgCvImage& src, const uint8_t* row, uint32_t cols, const ImgCvRgb* palette, Fn fn) {
  const unsigned bpp = bitsPerPixel(src.type);
  if (bpp == 24) {
    const Channels c = channelsOf(src);
    for (uint32_t x = 0; x < cols; ++x, row += 3) fn(x, row[c.red], row[c.green], row[c.blue]);
    return;
  }
  for (uint32_t x = 0; x < cols; ++x) {
    const unsigned v = bpp == 1 ? bitAt(row, x) : bpp == 4 ? nibbleAt(row, x) : row[x];
    const ImgCvRgb& e = palette[v];
    fn(x, e.red, e.green, e.blue);
  }
}

// The common frame of the two conversions into the work layouts.
template <class Put>
int convertRows(const ImgCvImage* src, ImgCvImage* dst, const ImgCvPalette* palette, unsigned dstBytes, Put put) {
  if (!src || !dst || src->type >= IMGCV_TYPE_COUNT) return 0;
  const Extent e = common(*src, *dst);
  const unsigned bpp = bitsPerPixel(src->type);
  if (!fitsLines(*src, e.height, rowBytes(bpp, e.width)) || (bpp != 24 && !palette)) return 0;
  if (dst->bytesPerLine < uint64_t(dstBytes) * src->width || dst->lines < src->height) {
    dst->bytesPerLine = dstBytes * src->width;
    dst->lines = src->height;
    return 0;
  }
  if (!fitsLines(*dst, e.height, uint64_t(dstBytes) * e.width)) return 0;
  if (bpp == 24 && dstBytes == 3 && (src->bgrOrder != 0) == (dst->bgrOrder != 0)) {
    // Same layout: whole rows.
    for (uint32_t y = 0; y < e.height; ++y)
      std::memcpy(rowAt(*dst, y, dst->lines), rowAt(*src, y, src->lines), 3 * size_t(e.width));
    return 1;
  }
  for (uint32_t y = 0; y < e.height; ++y) {
    uint8_t* out = rowAt(*dst, y, dst->lines);
    forEachPixel(*src, rowAt(*src, y, src->lines), e.width, palette ? palette->entries : nullptr,
                 [&](uint32_t x, unsigned r, unsigned g, unsigned b) { put(out, x, r, g, b); });
  }
  return 1;
}

// The window of the counting conversion, by destination type: columns to
// the left and right (both with the pixel), rows up (with it) and down.
struct Window {
  unsigned levels, left, right, up, down;
};
Window windowFor(unsigned type) {
  switch (type) {
    case IMGCV_4GRAY: return {4, 1, 1, 1, 1};
    case IMGCV_8GRAY: return {8, 2, 2, 1, 1};
    case IMGCV_16GRAY: return {16, 2, 2, 2, 2};
    case IMGCV_32GRAY: return {32, 4, 4, 2, 2};
    case IMGCV_64GRAY: return {64, 4, 4, 4, 4};
    case IMGCV_128GRAY: return {128, 8, 8, 4, 4};
    default: return {256, 8, 8, 8, 8};
  }
}

}  // namespace

int ImgCvCnvTo16mRGBColor(const ImgCvImage* src, ImgCvImage* dst, const ImgCvPalette* palette) {
  if (!dst) return 0;
  const Channels c = channelsOf(*dst);
  return convertRows(src, dst, palette, 3, [c](uint8_t* out, uint32_t x, unsigned r, unsigned g, unsigned b) {
    uint8_t* p = out + 3 * size_t(x);
    p[c.red] = static_cast<uint8_t>(r);
    p[c.green] = static_cast<uint8_t>(g);
    p[c.blue] = static_cast<uint8_t>(b);
  });
}

int ImgCvCnvTo256Gray(const ImgCvImage* src, ImgCvImage* dst, const ImgCvPalette* palette) {
  return convertRows(src, dst, palette, 1, [](uint8_t* out, uint32_t x, unsigned r, unsigned g, unsigned b) {
    out[x] = greyOf(kLuminanceWeights, r, g, b);
  });
}

int ImgCvCnvBwToGray(const ImgCvImage* src, const ImgCvPalette* palette, ImgCvImage* dst) {
  if (!src || !palette || !dst || src->type != IMGCV_BW) return 0;
  const Window w = windowFor(dst->type);
  const bool nibbles = dst->type >= IMGCV_4GRAY && dst->type <= IMGCV_16GRAY;
  const uint32_t width = src->width, height = src->height;
  if (dst->bytesPerLine < (nibbles ? (uint64_t(width) + 1) / 2 : width) || dst->height > dst->lines) return 0;
  // Rows are taken in memory order on both sides.
  if (height > dst->height || height > src->lines || rowBytes(1, width) > src->bytesPerLine) return 0;
  if (width == 0 || height == 0) return 1;
  if (!src->bits || !dst->bits) return 0;

  // The bit value whose colour is black is the one counted.
  const unsigned counted = palette->entries[0].red != 0 ? 1 : 0;
  auto bitRow = [&](int64_t y) {
    return storedRow(*src, static_cast<uint32_t>(std::clamp<int64_t>(y, 0, height - 1)));
  };
  auto columns = [&](const uint8_t* row, uint32_t x) {
    // The left walk repeats column 0 at the edge, the right walk the last column.
    unsigned n = 0;
    for (unsigned k = 0; k < w.left; ++k) n += bitAt(row, x >= k ? x - k : 0) == counted;
    for (unsigned k = 0; k < w.right; ++k) n += bitAt(row, std::min<uint64_t>(uint64_t(x) + k, width - 1)) == counted;
    return n;
  };
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* out = storedRow(*dst, y);
    auto level = [&](uint32_t x) {
      unsigned s = 0;
      for (unsigned k = 0; k < w.up; ++k) s += columns(bitRow(int64_t(y) - k), x);
      for (unsigned n = 1; n <= w.down; ++n) s += columns(bitRow(int64_t(y) + n), x);
      s = static_cast<uint16_t>(s);
      if (s > 0) --s;
      return (w.levels - 1 - s) & 0xFF;
    };
    if (nibbles) {
      // Two pixels a byte, the first stored as value x 16 and the second ORed in.
      for (uint32_t x = 0; x < width; ++x) {
        if (x % 2 == 0) out[x / 2] = static_cast<uint8_t>(level(x) << 4);
        else out[x / 2] = static_cast<uint8_t>(out[x / 2] | level(x));
      }
    } else {
      for (uint32_t x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(level(x));
    }
  }
  return 1;
}

}  // namespace morph
