// Composition: a source area laid pixel for pixel onto a destination area,
// each pixel converted to the destination's type; in the keyed mode source
// pixels of the key colour (within a tolerance) leave the destination as it
// was.
#include <retouch/ic_functions.h>

#include "palette_lines.h"

namespace {

using retouch::areaFits;
using retouch::commonHeight;
using retouch::commonWidth;
using retouch::getBit;
using retouch::getNibble;
using retouch::kGreyGreen;
using retouch::kGreyRed;
using retouch::Lines;
using retouch::linesOf;
using retouch::paletteLine;
using retouch::PaletteTables;
using retouch::Progress;
using retouch::putBit;
using retouch::putNibble;
using retouch::RgbOrder;
using retouch::rgbOrder;

// Red and blue share one weight, so only their sum matters. Adding 0.5 before truncation rounds
// half up, so a weighted value of 127.5 becomes 128 and counts as white in the black-and-white
// target.
unsigned greyOf(unsigned red, unsigned green, unsigned blue) {
  return static_cast<unsigned>(double(kGreyRed) * (red + blue) + double(kGreyGreen) * green + 0.5);
}
// Packs the channels as IC_RGB8 expects, red in bit 0, green in bit 1 and blue in bit 2, each set
// from 128 up. For example (200, 100, 128) gives 1 + 0 + 4 = 5.
unsigned eightOf(unsigned red, unsigned green, unsigned blue) {
  return unsigned(red >= 128) | unsigned(green >= 128) << 1 | unsigned(blue >= 128) << 2;
}

// The inclusive range of values that match key byte k with tolerance t; a
// bound that would reach 0 or 255 stays at k itself.
struct KeyRange {
  // Key byte 250 with tolerance 10 gives 240 to 250, because 260 is past the limit; key byte 10
  // with tolerance 10 gives 10 to 20. The test k > t also keeps the unsigned subtraction from
  // wrapping.
  unsigned lo, hi;
  KeyRange(unsigned k, unsigned t) : lo(k > t ? k - t : k), hi(k + t < 255 ? k + t : k) {}
  bool holds(unsigned v) const { return v >= lo && v <= hi; }
};

// What the destination receives: a bit, a nibble, a grey byte or three bytes.
enum class Target { Bits, EightColours, Grey, FullColour };

// Holds references to the caller's descriptors, so a Job must not outlive the call that built it.
struct Job {
  const IC_MEMINFO& s;
  IC_MEMINFO& d;
  IcProgressProc progress;
};

// Full-colour sources: each pixel converted as it is read.
template <Target T>
void fromFullColour(const Job& job, bool keyed, const uint8_t* key, unsigned tolerance) {
  const RgbOrder so = rgbOrder(job.s), dor = rgbOrder(job.d);
  // Without a key the ranges are built from 0 merely to be valid; they are consulted only when
  // keyed is true.
  const KeyRange kr(key ? key[0] : 0, tolerance), kg(key ? key[1] : 0, tolerance), kb(key ? key[2] : 0, tolerance);
  const Lines sl = linesOf(job.s), dl = linesOf(job.d);
  const uint32_t W = commonWidth(job.s, job.d), H = commonHeight(job.s, job.d);
  // Any non-zero order means blue first, so orders 1 and 2 count as the same here. The line copy
  // below compares the raw values; such a pair misses it and gets the same bytes pixel by pixel.
  const bool sameOrder = (job.s.wBGROrder != 0) == (job.d.wBGROrder != 0);
  Progress prog(job.progress, H);
  for (uint32_t r = 0; r < H; ++r) {
    const uint8_t* p = sl[r] + uint64_t(job.s.dwX) * 3;
    uint8_t* dst = dl[r];
    if (T == Target::FullColour && !keyed && job.s.wBGROrder == job.d.wBGROrder) {
      std::memcpy(dst + uint64_t(job.d.dwX) * 3, p, uint64_t(W) * 3);
      prog.lineDone(r);
      continue;
    }
    for (uint32_t c = 0; c < W; ++c, p += 3) {
      const unsigned red = p[so.red], green = p[1], blue = p[so.blue];
      // All three channels must lie in their ranges for a pixel to be skipped. The loop header
      // advances p, so skipping keeps source and destination columns in step.
      if (keyed && kr.holds(red) && kg.holds(green) && kb.holds(blue)) continue;
      const uint64_t x = uint64_t(job.d.dwX) + c;
      if constexpr (T == Target::FullColour) {
        uint8_t* q = dst + 3 * x;
        if (sameOrder) q[0] = p[0], q[1] = p[1], q[2] = p[2];
        else
          q[dor.red] = static_cast<uint8_t>(red), q[1] = static_cast<uint8_t>(green),
          q[dor.blue] = static_cast<uint8_t>(blue);
      } else if constexpr (T == Target::Grey) {
        dst[x] = static_cast<uint8_t>(greyOf(red, green, blue));
      } else if constexpr (T == Target::EightColours) {
        putNibble(dst, x, eightOf(red, green, blue));
      } else {
        putBit(dst, x, greyOf(red, green, blue) >= 128);
      }
    }
    prog.lineDone(r);
  }
}

// Palette sources (1, 4 or 8 bits by the palette's size): the destination
// value and the transparency of every pixel value are settled once.
template <Target T>
void fromPalette(const Job& job, unsigned bits, const IC_PALINFO& pal, bool keyed, const uint8_t* key,
                 unsigned tolerance) {
  constexpr unsigned kOut = T == Target::FullColour ? 3 : 1;
  PaletteTables<kOut> t;
  // Stays all false when not keyed, so the pixel loop can test it without asking for the mode.
  bool transparent[256] = {};
  const RgbOrder dor = rgbOrder(job.d);
  // A grey source of 8 bits is keyed by its own value against the key's grey.
  const bool byValue = bits == 8 && job.s.wImgType == IC_GRAY256;
  const KeyRange greyKey(key ? greyOf(key[0], key[1], key[2]) : 0, tolerance);
  // Fills all 256 entries whatever wColors says, so a byte beyond the palette's stated size still
  // indexes a filled entry.
  for (unsigned v = 0; v < 256; ++v) {
    const IC_PALENTRY& e = pal.aEntry[v];
    if (T == Target::FullColour) t.out[v][dor.red] = e.red, t.out[v][1] = e.green, t.out[v][dor.blue] = e.blue;
    else if (T == Target::Grey) t.out[v][0] = static_cast<uint8_t>(greyOf(e.red, e.green, e.blue));
    else if (T == Target::EightColours) t.out[v][0] = static_cast<uint8_t>(eightOf(e.red, e.green, e.blue));
    else t.out[v][0] = greyOf(e.red, e.green, e.blue) >= 128;
    // Tolerance applies only to the grey-by-value case; other palette sources need an entry equal
    // to the key in all three channels. Several entries of the same colour all become transparent.
    if (keyed) transparent[v] = byValue ? greyKey.holds(v) : e.red == key[0] && e.green == key[1] && e.blue == key[2];
  }
  // A line can be converted in one go only if no pixel is left out and each output pixel fills
  // whole bytes.
  const bool wholeLines = T == Target::FullColour && !keyed;
  if (wholeLines && bits == 1) t.expandBits();

  const Lines sl = linesOf(job.s), dl = linesOf(job.d);
  const uint32_t W = commonWidth(job.s, job.d), H = commonHeight(job.s, job.d);
  const uint64_t sx = job.s.dwX, dx = job.d.dwX;
  Progress prog(job.progress, H);
  for (uint32_t r = 0; r < H; ++r) {
    const uint8_t* src = sl[r];
    uint8_t* dst = dl[r];
    if (wholeLines) {
      paletteLine(bits, src, sx, dst + dx * 3, W, t);
    } else {
      for (uint32_t c = 0; c < W; ++c) {
        // The palette's size decides how pixels are unpacked: an IC_RGB16 source with a 200-colour
        // palette is read a byte a pixel.
        const unsigned v = bits == 1 ? getBit(src, sx + c) : bits == 4 ? getNibble(src, sx + c) : src[sx + c];
        if (transparent[v]) continue;
        const uint64_t x = dx + c;
        if constexpr (T == Target::FullColour) std::memcpy(dst + 3 * x, t.out[v], 3);
        else if constexpr (T == Target::Grey) dst[x] = t.out[v][0];
        else if constexpr (T == Target::EightColours) putNibble(dst, x, t.out[v][0]);
        else putBit(dst, x, t.out[v][0]);
      }
    }
    prog.lineDone(r);
  }
}

// The palette is dereferenced unchecked here, relying on the entry's refusal of a null one for
// these sources. The limits 2 and 16 must match those behind sBits there, or the bounds check
// would cover a different number of bytes than is read.
template <Target T>
void compose(const Job& job, const IC_PALINFO* pal, bool keyed, const uint8_t* key, unsigned tolerance) {
  if (job.s.wImgType == IC_RGB16M) fromFullColour<T>(job, keyed, key, tolerance);
  else fromPalette<T>(job, pal->wColors <= 2 ? 1 : pal->wColors <= 16 ? 4 : 8, *pal, keyed, key, tolerance);
}

}  // namespace

// All refusals come before the first write. Only the low 16 bits of mode count, so 0x10000 means
// unkeyed.
NV_ENTRY uint8_t icSynthesizeToSpecificationArea(uint32_t mode, const IC_MEMINFO* s, const IC_PALINFO* palette,
                                                 const uint8_t* key, uint32_t tolerance, IC_MEMINFO* d,
                                                 IcProgressProc progress) {
  return plat::guardedEntry<uint8_t>(IC_REFUSED, [&]() -> uint8_t {
    if (s == nullptr || d == nullptr) return IC_REFUSED;
    Target target;
    switch (d->wImgType) {
      case IC_BW: target = Target::Bits; break;
      case IC_GRAY256: target = Target::Grey; break;
      case IC_RGB8: target = Target::EightColours; break;
      case IC_RGB16M: target = Target::FullColour; break;
      // IC_GRAY16, IC_RGB16 and IC_RGB256 can't be destinations, though they are accepted as
      // sources through a palette.
      default: return IC_REFUSED;
    }
    const bool keyed = (mode & 0xFFFF) != 0;
    const bool fullColour = s->wImgType == IC_RGB16M;
    if ((!fullColour && palette == nullptr) || (keyed && key == nullptr)) return IC_REFUSED;
    // A palette source is read by the palette's size, whatever its type says.
    const unsigned sBits = fullColour ? 24 : palette->wColors <= 2 ? 1 : palette->wColors <= 16 ? 4 : 8;
    if (!areaFits(s, sBits) || !areaFits(d)) return IC_REFUSED;

    const Job job{*s, *d, progress};
    // Only the low byte counts: a tolerance of 256 acts as 0, an exact match.
    const unsigned t = tolerance & 0xFF;
    // Turns the run-time target into a template argument, so the pixel loops carry no test of the
    // destination type.
    switch (target) {
      case Target::Bits: compose<Target::Bits>(job, palette, keyed, key, t); break;
      case Target::Grey: compose<Target::Grey>(job, palette, keyed, key, t); break;
      case Target::EightColours: compose<Target::EightColours>(job, palette, keyed, key, t); break;
      case Target::FullColour: compose<Target::FullColour>(job, palette, keyed, key, t); break;
    }
    return IC_OK;
  });
}
