// Bitmap row sizes and standard paper sizes.
#include <plat/export.h>
#include <zelcmn/gen.h>

#include <cstdint>
#include <limits>

#include "base/gen.h"

namespace zel::gen {
namespace {

struct PaperSize {
  double shortSide, longSide;  // millimetres
  int32_t portrait, landscape;
};
constexpr PaperSize kPapers[] = {
    {364, 515, 13, 14}, {297, 420, 15, 16}, {257, 364, 17, 18}, {210, 297, 19, 20},
    {182, 257, 21, 22}, {148, 210, 23, 24}, {216, 279, 29, 30}, {140, 216, 31, 32},
    {216, 356, 33, 34}, {100, 148, 35, 36}, {128, 182, 25, 26}, {105, 148, 27, 28},
};

int32_t pixels(double millimetres, int32_t dpi) { return int32_t(millimetres / 25.4 * dpi + 0.5); }

int32_t fit32(uint64_t v) { return v > uint64_t(std::numeric_limits<int32_t>::max()) ? 0 : int32_t(v); }

}  // namespace

uint64_t rowBytes(int32_t bits, int64_t width) {
  if (width < 0) return 0;
  uint64_t w = uint64_t(width), bytes;
  if (bits == 1) bytes = (w + 7) / 8;
  else if (bits >= 2 && bits <= 4) bytes = (w + 1) / 2;
  else if (bits >= 5 && bits <= 8) bytes = w;
  else if (bits == 9 || bits == 12) bytes = w + (w + 1) / 2;
  else if (bits == 16) bytes = 2 * w;
  else if (bits == 32) bytes = 4 * w;
  else bytes = 3 * w;
  return (bytes + 3) / 4 * 4;
}

Paper paperOf(int32_t xDpi, int32_t yDpi, int32_t width, int32_t height) {
  Paper p{0, width, height};
  if (xDpi <= 0 || yDpi <= 0) return p;
  double w = double(width) / xDpi * 25.4 + 0.5, h = double(height) / yDpi * 25.4 + 0.5;
  bool landscape = h <= w;
  double shortSide = landscape ? h : w, longSide = landscape ? w : h;
  for (const PaperSize& s : kPapers) {
    if (s.shortSide - 5 < shortSide && shortSide < s.shortSide + 5 && s.longSide - 5 < longSide &&
        longSide < s.longSide + 5) {
      p.code = landscape ? s.landscape : s.portrait;
      p.width = pixels(landscape ? s.longSide : s.shortSide, xDpi);
      p.height = pixels(landscape ? s.shortSide : s.longSide, yDpi);
      return p;
    }
  }
  return p;
}

}  // namespace zel::gen

NV_ENTRY int32_t GenCalcBmpLineSize(int32_t bitsPerPixel, int32_t width) {
  return zel::gen::fit32(zel::gen::rowBytes(bitsPerPixel, width));
}

NV_ENTRY int32_t GenCalcBmpMemSize(int32_t bitsPerPixel, int32_t width, int32_t height) {
  if (height < 0) return 0;
  uint64_t row = zel::gen::rowBytes(bitsPerPixel, width);
  if (row > 0 && uint64_t(height) > uint64_t(std::numeric_limits<int32_t>::max()) / row) return 0;
  return zel::gen::fit32(row * uint64_t(height));
}

NV_ENTRY int32_t GenCalcBitmapSize(int32_t bitsPerPixel, int32_t width, int32_t height, int32_t* headerSize,
                                   int32_t* bitsSize) {
  int32_t header = bitsPerPixel >= 0 && bitsPerPixel < 16 ? 40 + 4 * (1 << bitsPerPixel) : 44;
  int32_t bits = GenCalcBmpMemSize(bitsPerPixel, width, height);
  if (headerSize) *headerSize = header;
  if (bitsSize) *bitsSize = bits;
  return bits;
}

NV_ENTRY int32_t GenCheckPaperSize(int32_t xDpi, int32_t yDpi, int32_t width, int32_t height, int32_t* outWidth,
                                   int32_t* outHeight) {
  zel::gen::Paper p = zel::gen::paperOf(xDpi, yDpi, width, height);
  if (outWidth) *outWidth = p.width;
  if (outHeight) *outHeight = p.height;
  return p.code;
}
