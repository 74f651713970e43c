#pragma once
// Nearest-neighbour resolution conversion for every pixel packing.  A growing
// axis repeats each source pixel or line over its run; a shrinking axis keeps
// the first pixel or line of each group.  A vertical enlargement converts
// each source line once and copies it into the rest of its group.
#include <retouch/ic_types.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "resolution/runs.h"
#include "resolution/rows.h"
#include "resolution/stepping.h"

namespace retouch::resolution {

// The first source pixel of each destination pixel's group on a reducing
// axis: the same in every line of one conversion, so the groups are stepped
// through once, for the first line, and kept for the others.
class GroupFirsts {
 public:
  const std::vector<uint32_t>& of(const AxisScale& h, uint32_t sw) const {
    if (firsts_.empty())
      forEachGroup<double>(h, sw, [&](uint32_t, uint64_t first, uint64_t) { firsts_.push_back(uint32_t(first)); });
    return firsts_;
  }

 private:
  mutable std::vector<uint32_t> firsts_;
};

// One byte a pixel.
struct BytePixels {
  uint64_t sx, dx;  // first pixel of the source and destination area lines
  GroupFirsts groups;
  BytePixels(const IC_MEMINFO& s, const IC_MEMINFO& d) : sx(s.dwX), dx(d.dwX) {}
  void enlarge(const uint8_t* s, uint8_t* d, const AxisScale& h, uint32_t sw) const {
    forEachRun<double>(h, sw, [&](uint32_t e, uint64_t p, uint64_t n, bool) { fillBytes(d + dx + p, s[sx + e], n); });
  }
  void reduce(const uint8_t* s, uint8_t* d, const AxisScale& h, uint32_t sw) const {
    uint8_t* out = d + dx;
    for (const uint32_t first : groups.of(h, sw)) *out++ = s[sx + first];
  }
  void copy(const uint8_t* from, uint8_t* to, uint64_t width) const { std::memcpy(to + dx, from + dx, width); }
};

// Three bytes a pixel; bytes 0 and 2 change places when the two areas keep
// their pixels in different orders.
struct TriplePixels {
  uint64_t sx, dx;
  unsigned b0, b2;  // source byte for destination byte 0 and 2
  GroupFirsts groups;
  TriplePixels(const IC_MEMINFO& s, const IC_MEMINFO& d) : sx(s.dwX), dx(d.dwX) {
    const bool swap = (s.wBGROrder != 0) != (d.wBGROrder != 0);
    b0 = swap ? 2 : 0;
    b2 = swap ? 0 : 2;
  }
  void put(uint8_t* d, const uint8_t* s) const {
    d[0] = s[b0];
    d[1] = s[1];
    d[2] = s[b2];
  }
  void enlarge(const uint8_t* s, uint8_t* d, const AxisScale& h, uint32_t sw) const {
    forEachRun<double>(h, sw, [&](uint32_t e, uint64_t p, uint64_t n, bool) {
      uint8_t px[3];
      put(px, s + 3 * (sx + e));
      uint8_t* o = d + 3 * (dx + p);
      for (uint64_t k = 0; k < n; ++k, o += 3) std::memcpy(o, px, 3);
    });
  }
  void reduce(const uint8_t* s, uint8_t* d, const AxisScale& h, uint32_t sw) const {
    uint8_t* out = d + 3 * dx;
    for (const uint32_t first : groups.of(h, sw)) {
      put(out, s + 3 * (sx + first));
      out += 3;
    }
  }
  void copy(const uint8_t* from, uint8_t* to, uint64_t width) const {
    std::memcpy(to + 3 * dx, from + 3 * dx, 3 * width);
  }
};

// Four bits a pixel: the code is moved whole, whatever it means.
struct NibblePixels {
  uint64_t sx, dx;
  GroupFirsts groups;
  NibblePixels(const IC_MEMINFO& s, const IC_MEMINFO& d) : sx(s.dwX), dx(d.dwX) {}
  void enlarge(const uint8_t* s, uint8_t* d, const AxisScale& h, uint32_t sw) const {
    forEachRun<double>(h, sw, [&](uint32_t e, uint64_t p, uint64_t n, bool) {
      const uint8_t v = getNibble(s, sx + e);
      if (n == 1) putNibble(d, dx + p, v);
      else fillNibbles(d, dx + p, dx + p + n, v);
    });
  }
  void reduce(const uint8_t* s, uint8_t* d, const AxisScale& h, uint32_t sw) const {
    uint64_t t = dx;
    for (const uint32_t first : groups.of(h, sw)) putNibble(d, t++, getNibble(s, sx + first));
  }
  void copy(const uint8_t* from, uint8_t* to, uint64_t width) const { copyNibbles(from, to, dx, dx + width); }
};

// The whole destination bytes of a bilevel reduction, each gathered from
// one 64-bit window of the source line: the window's first byte and, for
// each of the byte's eight pixels, the right shift that brings its source
// bit to its place in the byte.  A byte whose pixels do not fit one window
// (a reduction of more than about seven times, or a window past the area's
// last byte) has no window and is gathered a bit at a time.
class ByteGathers {
 public:
  static constexpr uint64_t kNoWindow = UINT64_MAX;
  struct Gather {
    uint64_t byte;
    uint8_t shift[8];
  };

  // `firsts` are the source pixels of the destination pixels, counted
  // from the line start; bytes [0, edge) of each source line may be read.
  const std::vector<Gather>& of(const uint64_t* firsts, size_t bytes, uint64_t edge) const {
    if (!gathers_.empty() || bytes == 0) return gathers_;
    gathers_.reserve(bytes);
    for (size_t g = 0; g < bytes; ++g) {
      const uint64_t* f = firsts + 8 * g;
      Gather e{f[0] >> 3, {}};
      for (int j = 0; j < 8 && e.byte != kNoWindow; ++j) {
        const int64_t shift = 56 + j - int64_t(f[j] - 8 * e.byte);
        if (shift < 0 || shift > 63) e.byte = kNoWindow;
        else e.shift[j] = static_cast<uint8_t>(shift);
      }
      if (e.byte != kNoWindow && e.byte + 8 > edge) e.byte = kNoWindow;
      gathers_.push_back(e);
    }
    return gathers_;
  }

 private:
  mutable std::vector<Gather> gathers_;
};

// One bit a pixel.  Neighbouring source pixels of one colour make one run of
// destination pixels, filled a byte at a time.
struct BitPixels {
  uint64_t sx, dx;
  uint64_t edge;  // the source line's bytes up to the area's right edge
  GroupFirsts groups;
  ByteGathers gathers;
  mutable std::vector<uint64_t> sourcePixels;  // sx + each group's first
  BitPixels(const IC_MEMINFO& s, const IC_MEMINFO& d)
      : sx(s.dwX), dx(d.dwX), edge((uint64_t(s.dwX) + s.dwWidth + 7) / 8) {}
  void enlarge(const uint8_t* s, uint8_t* d, const AxisScale& h, uint32_t sw) const {
    bool colour = getBit(s, sx);
    uint64_t a = 0, b = 0;
    forEachRun<double>(h, sw, [&](uint32_t e, uint64_t p, uint64_t n, bool) {
      const bool c = getBit(s, sx + e);
      if (c != colour) {
        fillBits(d, dx + a, dx + b, colour);
        colour = c;
        a = p;
      }
      b = p + n;
    });
    fillBits(d, dx + a, dx + b, colour);
  }
  // The pixels before the destination's first whole byte and after its
  // last go through a BitWriter (the bits around them kept); the bytes
  // between are gathered from one source window each and stored whole.
  void reduce(const uint8_t* s, uint8_t* d, const AxisScale& h, uint32_t sw) const {
    const std::vector<uint32_t>& firsts = groups.of(h, sw);
    if (sourcePixels.empty())
      for (const uint32_t first : firsts) sourcePixels.push_back(sx + first);
    const uint64_t* f = sourcePixels.data();
    const uint64_t* const end = f + sourcePixels.size();
    uint64_t x = dx;
    {
      BitWriter head(d, x);
      for (; f != end && (x & 7) != 0; ++f, ++x) head.put(getBit(s, *f));
    }
    uint8_t* out = d + (x >> 3);
    const size_t bytes = static_cast<size_t>(end - f) / 8;
    for (const ByteGathers::Gather& g : gathers.of(f, bytes, edge)) {
      unsigned byte = 0;
      if (g.byte != ByteGathers::kNoWindow) {
        uint64_t w;
        std::memcpy(&w, s + g.byte, 8);
        if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) w = __builtin_bswap64(w);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) byte |= static_cast<unsigned>(w >> g.shift[k]) & (0x80u >> k);
      } else {
        for (int k = 0; k < 8; ++k) byte = (byte << 1) | getBit(s, f[k]);
      }
      *out++ = static_cast<uint8_t>(byte);
      f += 8;
      x += 8;
    }
    BitWriter tail(d, x);
    for (; f != end; ++f) tail.put(getBit(s, *f));
  }
  void copy(const uint8_t* from, uint8_t* to, uint64_t width) const { copyBits(from, to, dx, dx + width); }
};

// Converts one source line into one destination line.
template <class Pixels>
void sampleLine(const Pixels& px, const AxisScale& h, uint32_t sw, const uint8_t* s, uint8_t* d) {
  if (h.enlarge) px.enlarge(s, d, h, sw);
  else px.reduce(s, d, h, sw);
}

// The whole nearest-neighbour conversion; the areas are already accepted.
template <class Pixels>
void sample(const IC_MEMINFO& src, const IC_MEMINFO& dst, IcProgressProc proc) {
  const Pixels px(src, dst);
  const AxisScale h = axisScale(src.dwWidth, dst.dwWidth);
  const AxisScale v = axisScale(src.dwHeight, dst.dwHeight);
  const Lines s = linesOf(src), d = linesOf(dst);
  const uint32_t sw = src.dwWidth;
  Reporter progress(proc);
  auto convert = [&](uint64_t r, uint64_t i) { sampleLine(px, h, sw, s[r], d[i]); };
  if (!v.enlarge) {
    reduceRows(v, src.dwHeight, progress, convert);
    return;
  }
  const uint64_t width = h.enlarge ? h.total : dst.dwWidth;
  enlargeRows(v, src.dwHeight, progress, convert, [&](uint64_t from, uint64_t to) { px.copy(d[from], d[to], width); });
}

}  // namespace retouch::resolution
