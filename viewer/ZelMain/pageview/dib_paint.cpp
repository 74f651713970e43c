/*
 * Checks the header and the rectangles, prepares the colour table and a list of source columns,
 * then fills the target one row at a time. The columns are the same for all rows and so are worked
 * out once; the source line is found anew for each row. 8-bit rows go through paintLine8, the
 * other depths through loops in paintDib. A failed check returns before any pixel is written.
 */
#include "dib_paint.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry.h"

namespace zelmain {

namespace {

struct Bgr {
  uint8_t b, g, r;
};
// Target rows are written through Bgr pointers, so the struct must have no padding.
static_assert(sizeof(Bgr) == 3);

// An 8-bit line through the colour table held as words (blue, green, red
// in the low three bytes): each pixel is one 4-byte store whose top byte the
// next pixel's store covers; the last pixel stores its three bytes only.
// `from` gives each target pixel's source column, or null when they follow
// one another from `first`.
void paintLine8(uint8_t* out, const uint8_t* row, const int32_t* from, int32_t first, size_t n,
                const std::array<uint32_t, 256>& words) {
  // Without this, n - 1 below would wrap around for an empty line.
  if (n == 0) return;
  uint32_t w = 0;
  if (from) {
    for (size_t i = 0; i + 1 < n; ++i, out += 3) w = words[row[from[i]]], std::memcpy(out, &w, 4);
    w = words[row[from[n - 1]]];
  } else {
    const uint8_t* in = row + first;
    for (size_t i = 0; i + 1 < n; ++i, out += 3) w = words[in[i]], std::memcpy(out, &w, 4);
    w = words[in[n - 1]];
  }
  std::memcpy(out, &w, 3);
}

}  // namespace

bool paintDib(plat::gfx::Surface& target, const RECT& clip, const BITMAPINFOHEADER* info, const void* bits,
              const RECT& source, const RECT& destination) {
  if (!info || !bits || target.format() != plat::gfx::PixelFormat::Bgr24) return false;
  const int bpp = info->biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  if (info->biCompression != 0) return false;
  // Widened before the sign change, as the lowest 32-bit height has no positive counterpart.
  const int64_t w = info->biWidth, h = info->biHeight < 0 ? -int64_t(info->biHeight) : info->biHeight;
  if (w <= 0 || h <= 0) return false;
  if (emptyRect(source) || emptyRect(destination) || source.left < 0 || source.top < 0 || source.right > w ||
      source.bottom > h)
    return false;
  const bool bottomUp = info->biHeight > 0;
  // Rows are padded to whole 4-byte words: 5 pixels of 24 bits are 120 bits, which gives 16 bytes.
  const size_t stride = size_t((w * bpp + 31) / 32 * 4);
  // The colour table as the target's pixels.
  std::array<Bgr, 256> table{};
  if (bpp <= 8) {
    const uint32_t entries = 1u << bpp;
    // 0 means a full table, and a larger count is cut to what the depth can address. Indexes
    // beyond the count stay black.
    const uint32_t used = info->biClrUsed ? std::min(info->biClrUsed, entries) : entries;
    const auto* q = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + info->biSize);
    for (uint32_t i = 0; i < used; ++i) table[i] = Bgr{q[i].rgbBlue, q[i].rgbGreen, q[i].rgbRed};
  }
  std::array<uint32_t, 256> words{};
  // Blue sits in the lowest byte, so on a little-endian machine it comes first in memory, as in
  // Bgr.
  if (bpp == 8)
    for (size_t i = 0; i < words.size(); ++i) words[i] = table[i].b | uint32_t(table[i].g) << 8 | uint32_t(table[i].r) << 16;
  const RECT area = intersect(intersect(destination, clip), RECT{0, 0, target.width(), target.height()});
  // Nothing visible counts as success, not as a failure.
  if (emptyRect(area)) return true;
  const int64_t sw = rectWidth(source), sh = rectHeight(source), dw = rectWidth(destination), dh = rectHeight(destination);
  // Columns are taken from the destination's left edge, not the clipped area's, so clipping
  // doesn't shift the picture. Halving 4 columns to 2 picks 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3; the
  // result stays below sw.
  std::vector<int32_t> columns(size_t(rectWidth(area)));
  for (int32_t x = area.left; x < area.right; ++x)
    columns[size_t(x - area.left)] = int32_t(source.left + (int64_t(x - destination.left) * 2 + 1) * sw / (dw * 2));
  // At the same width the source columns follow one another.
  const bool sameWidth = sw == dw;
  const auto* base = static_cast<const uint8_t*>(bits);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const int64_t line = source.top + (int64_t(y - destination.top) * 2 + 1) * sh / (dh * 2);
    const uint8_t* row = base + size_t(bottomUp ? h - 1 - line : line) * stride;
    auto* out = reinterpret_cast<Bgr*>(target.row(y)) + area.left;
    const int32_t* col = columns.data();
    const size_t n = columns.size();
    switch (bpp) {
      case 1:
        // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 5.
        for (size_t i = 0; i < n; ++i) out[i] = table[(row[col[i] >> 3] >> (7 - (col[i] & 7))) & 1];
        break;
      case 4:
        // Even columns are in the upper half of the byte.
        for (size_t i = 0; i < n; ++i) out[i] = table[(row[col[i] >> 1] >> ((col[i] & 1) ? 0 : 4)) & 15];
        break;
      case 8:
        paintLine8(reinterpret_cast<uint8_t*>(out), row, sameWidth ? nullptr : col, n ? col[0] : 0, n, words);
        break;
      case 24:
        for (size_t i = 0; i < n; ++i) {
          const uint8_t* p = row + size_t(col[i]) * 3;
          out[i] = Bgr{p[0], p[1], p[2]};
        }
        break;
      default:
        for (size_t i = 0; i < n; ++i) {
          // The fourth byte of a pixel is ignored.
          const uint8_t* p = row + size_t(col[i]) * 4;
          out[i] = Bgr{p[0], p[1], p[2]};
        }
        break;
    }
  }
  return true;
}

}  // namespace zelmain
