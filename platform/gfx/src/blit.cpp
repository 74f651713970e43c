/*
 * Copies pixels between surfaces through a raster operation, converting between pixel formats on
 * the way. Both bitBlt calls end in blitFrom, which turns the operation into a truth table, cuts
 * the target area to what may be drawn and what the source holds, and then takes one of three
 * paths. 1-bit onto 1-bit works on whole bytes, an unclipped plain copy between equal formats
 * moves rows, and the rest goes pixel by pixel through SourceReader. A source that starts at the
 * target's own memory is copied first.
 */
#include "blit.h"

#include <algorithm>
#include <cstring>

#include "pixels.h"
#include "state.h"

namespace plat::gfx {

namespace detail {

// Works out the two target values of a 1-bit source once, so that the row loops only choose
// between them. Both surfaces are held by reference and must outlive the reader.
SourceReader::SourceReader(const Surface& src, Rgb srcBackground, const Surface& dst, Rgb dstText, Rgb dstBackground)
    : src_(src), dst_(dst), srcBackground_(srcBackground) {
  bool monoTarget = dst.format() == PixelFormat::Mono1;
  monoBlack_ = monoTarget ? kBlack : dstText;
  monoWhite_ = monoTarget ? kWhite : dstBackground;
  blackValue_ = monoTarget ? 1u : valueOf(dst, dstText);
  whiteValue_ = monoTarget ? 0u : valueOf(dst, dstBackground);
  // Palette indices can be passed on only when both palettes agree; otherwise each index has to go
  // through its colour.
  raw_ = src.format() == dst.format() && (src.format() != PixelFormat::Palette8 || src.palette() == dst.palette());
}

// The range is not checked here: the caller must have cut y and x to x + n to the source.
void SourceReader::values(int y, int x, int n, uint32_t* out) const {
  const uint8_t* row = src_.row(y);
  if (src_.format() == PixelFormat::Mono1) {
    for (int i = 0; i < n; ++i) {
      int sx = x + i;
      // The leftmost pixel is the top bit: column 10 is in byte 1, shifted right by 5.
      bool black = (row[sx >> 3] >> (7 - (sx & 7))) & 1;
      out[i] = raw_ ? uint32_t(black) : (black ? blackValue_ : whiteValue_);
    }
    return;
  }
  if (raw_) {
    for (int i = 0; i < n; ++i) out[i] = valueAt(src_, x + i, y);
    return;
  }
  bool monoTarget = dst_.format() == PixelFormat::Mono1;
  // A run of equal pixels is converted once. The start value ~0 matches no pixel, as the formats
  // hold at most 24 bits, so the first pixel is converted too.
  uint32_t lastIn = ~0u, lastOut = 0;
  for (int i = 0; i < n; ++i) {
    uint32_t v = valueAt(src_, x + i, y);
    if (v != lastIn) {
      Rgb c = colourOf(src_, v);
      lastOut = monoTarget ? (c == srcBackground_ ? 0u : 1u) : valueOf(dst_, c);
      lastIn = v;
    }
    out[i] = lastOut;
  }
}

void SourceReader::colours(int y, int x, int n, Rgb* out) const {
  if (src_.format() == PixelFormat::Mono1) {
    const uint8_t* row = src_.row(y);
    for (int i = 0; i < n; ++i) {
      int sx = x + i;
      out[i] = ((row[sx >> 3] >> (7 - (sx & 7))) & 1) ? monoBlack_ : monoWhite_;
    }
    return;
  }
  for (int i = 0; i < n; ++i) out[i] = colourOf(src_, valueAt(src_, x + i, y));
}

std::optional<RopTable> ropTable(Rop rop, PixelFormat target) {
  unsigned index = (static_cast<uint32_t>(rop) >> 16) & 0xFF;
  // The pattern selects the upper or lower half of the index, so equal halves mean that it has no
  // effect: 0xCC passes with table 0xC, 0xF0 gives nullopt.
  if ((index >> 4) != (index & 0xF)) return std::nullopt;
  unsigned table = index & 0xF;
  switch (target) {
    case PixelFormat::Mono1: {
      // Stored bits are 1 for black, the operations count white as 1:
      // r = ~f(~s, ~d), so entry k of the table becomes ~entry (3 - k).
      unsigned flipped = 0;
      // Index 0x88 has table 8, white where source and target are both white; it flips to 0xE,
      // black where either is black.
      for (unsigned k = 0; k < 4; ++k) {
        if (!((table >> (3 - k)) & 1)) flipped |= 1u << k;
      }
      return RopTable{flipped, 0xFFFFFFFFu};
    }
    case PixelFormat::Grey8:
    case PixelFormat::Palette8: return RopTable{table, 0xFFu};
    case PixelFormat::Bgr24: return RopTable{table, 0xFFFFFFu};
  }
  return std::nullopt;
}

// The result may refer to `copy`, which the caller must therefore keep for as long as it reads the
// source.
const Surface& unaliased(const Surface& src, const Surface& dst, Surface& copy) {
  if (src.bits() != dst.bits()) return src;
  copy = Surface::create(src.width(), src.height(), src.format(), RowOrder::TopDown, 1);
  if (!copy.valid()) return src;
  copy.setPalette(src.palette());
  size_t n = rowBytes(src.width(), src.format());
  for (int y = 0; y < src.height(); ++y) std::memcpy(copy.row(y), src.row(y), n);
  return copy;
}

}  // namespace detail

namespace {

// Eight source bits starting at bit `bit` of a row of `bytes` bytes (bits
// outside the row read as 0).
uint8_t bitsAt(const uint8_t* row, int bit, int bytes) {
  // For bit -3 the first byte moves right by 3, leaving three zeros in front; from -8 down no bit
  // of the row is reached.
  if (bit < 0) return bit > -8 ? uint8_t(row[0] >> -bit) : 0;
  int i = bit >> 3, shift = bit & 7;
  if (i >= bytes) return 0;
  uint8_t v = uint8_t(row[i] << shift);
  if (shift && i + 1 < bytes) v |= uint8_t(row[i + 1] >> (8 - shift));
  return v;
}

void monoRows(Surface& dst, const Rect& d, const Surface& src, int sx, int sy, const detail::RopTable& op) {
  int bytes = int(rowBytes(src.width(), PixelFormat::Mono1));
  int b0 = d.left >> 3, b1 = (d.right - 1) >> 3;
  for (int y = d.top; y < d.bottom; ++y) {
    const uint8_t* srow = src.row(sy + (y - d.top));
    uint8_t* drow = dst.row(y);
    for (int b = b0; b <= b1; ++b) {
      int first = std::max(d.left, b * 8), last = std::min(d.right, b * 8 + 8);
      // Selects the pixels of this byte that lie in `d`: columns 3 to 12 give 0x1F for byte 0 and
      // 0xF8 for byte 1.
      uint8_t mask = uint8_t((0xFFu >> (first - b * 8)) & (0xFFu << (b * 8 + 8 - last)));
      // Lines the source bits up with the target byte. The position can be negative at the left
      // edge; the zeros read there fall outside the mask.
      uint8_t s = bitsAt(srow, sx + (b * 8 - d.left), bytes);
      uint8_t r = uint8_t(op.apply(s, drow[b]));
      drow[b] = uint8_t((drow[b] & ~mask) | (r & mask));
    }
  }
}

}  // namespace

bool DeviceContext::bitBlt(int x, int y, int width, int height, const Surface& source, int sx, int sy, Rop rop) {
  return detail::blitFrom(*target_, *state_, x, y, width, height, source, sx, sy, rop, kWhite);
}

bool DeviceContext::bitBlt(int x, int y, int width, int height, const DeviceContext& src, int sx, int sy, Rop rop) {
  return detail::blitFrom(*target_, *state_, x, y, width, height, src.surface(), sx, sy, rop, src.backgroundColour());
}

namespace detail {

bool blitFrom(Surface& dst, const DeviceContext::State& st, int x, int y, int width, int height, const Surface& source,
              int sx, int sy, Rop rop, Rgb srcBackground) {
  auto op = ropTable(rop, dst.format());
  // False stands for an operation or surface that cannot be used; an area with nothing to draw
  // counts as success.
  if (!op || !dst.valid() || !source.valid()) return false;
  if (width <= 0 || height <= 0) return true;
  // The target area, limited to the drawable part and to what the source holds.
  Rect d = Rect{x, y, x + width, y + height}.intersected(st.drawable(dst));
  // The source's bounds in target coordinates: a source 100 wide with x 10 and sx 30 covers
  // columns -20 to 79.
  Rect fromSource{source.bounds().left + x - sx, source.bounds().top + y - sy, source.bounds().right + x - sx,
                  source.bounds().bottom + y - sy};
  d = d.intersected(fromSource);
  if (d.empty()) return true;
  // Pixels cut off at the left or top are skipped in the source as well, or the picture would
  // shift.
  int srcX = sx + (d.left - x), srcY = sy + (d.top - y);
  Surface copy;
  const Surface& src = unaliased(source, dst, copy);
  const Region* clip = st.region.get();
  if (src.format() == PixelFormat::Mono1 && dst.format() == PixelFormat::Mono1) {
    if (!clip) {
      monoRows(dst, d, src, srcX, srcY, *op);
      return true;
    }
    for (int row = d.top; row < d.bottom; ++row) {
      for (const Region::Span& span : clip->row(row)) {
        int x0 = std::max(span.left, d.left), x1 = std::min(span.right, d.right);
        if (x0 < x1) {
          // Each span starts at its own source column, the same distance from srcX as x0 is from
          // d.left.
          monoRows(dst, Rect{x0, row, x1, row + 1}, src, srcX + (x0 - d.left), srcY + (row - d.top), *op);
        }
      }
    }
    return true;
  }
  // A plain copy between surfaces of one byte format moves whole rows.
  bool sameBytes =
      src.format() == dst.format() && (src.format() != PixelFormat::Palette8 || src.palette() == dst.palette());
  // Equal palettes are needed here because the bytes move without any look at their colours.
  if (rop == Rop::SrcCopy && !clip && sameBytes) {
    size_t bytesPerPixel = src.format() == PixelFormat::Bgr24 ? 3 : 1;
    for (int row = d.top; row < d.bottom; ++row) {
      std::memmove(dst.row(row) + size_t(d.left) * bytesPerPixel,
                   src.row(srcY + (row - d.top)) + size_t(srcX) * bytesPerPixel, size_t(d.width()) * bytesPerPixel);
    }
    return true;
  }
  SourceReader reader(src, srcBackground, dst, st.textColour, st.backgroundColour);
  std::vector<uint32_t> values(size_t(d.width()));
  for (int row = d.top; row < d.bottom; ++row) {
    reader.values(srcY + (row - d.top), srcX, d.width(), values.data());
    for (int col = d.left; col < d.right; ++col) {
      // Skipped pixels still have their place in `values`, so the index below depends on the
      // column alone.
      if (clip && !clip->contains(col, row)) continue;
      uint32_t v = values[size_t(col - d.left)];
      putValue(dst, col, row, op->apply(v, valueAt(dst, col, row)));
    }
  }
  return true;
}

}  // namespace detail
}  // namespace plat::gfx
