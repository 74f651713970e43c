#pragma once
// What block transfers and stretches share: reading source pixels in the
// target's terms and the raster operations.
#include "state.h"

#include <optional>
#include <vector>

namespace plat::gfx::detail {

// Source pixels as the target sees them: a 1-bit source draws black in the
// target's text colour and white in its background colour; a colour source
// gives a 1-bit target white where it holds the source's background colour.
class SourceReader {
 public:
  SourceReader(const Surface& src, Rgb srcBackground, const Surface& dst, Rgb dstText, Rgb dstBackground);
  // n values of the target's format from source row y, column x on.
  void values(int y, int x, int n, uint32_t* out) const;
  // n colours from source row y, column x on.
  void colours(int y, int x, int n, Rgb* out) const;

 private:
  const Surface& src_;
  const Surface& dst_;
  Rgb srcBackground_;
  Rgb monoBlack_, monoWhite_;         // colours of a 1-bit source's pixels
  uint32_t blackValue_, whiteValue_;  // their values in the target
  bool raw_;                          // the values carry over unchanged
};

// A raster operation as the truth table of its source and target bits, in
// the value space of the target (for 1-bit targets, 1 = black); nullopt for
// operations that use a pattern.
struct RopTable {
  unsigned table;
  uint32_t mask;
  uint32_t apply(uint32_t s, uint32_t d) const {
    uint32_t r = 0;
    if (table & 1) r |= ~s & ~d;
    if (table & 2) r |= ~s & d;
    if (table & 4) r |= s & ~d;
    if (table & 8) r |= s & d;
    return r & mask;
  }
};
std::optional<RopTable> ropTable(Rop rop, PixelFormat target);

// A copy of the source when it shares memory with the target, so that
// overlapping transfers read what was there before.
const Surface& unaliased(const Surface& src, const Surface& dst, Surface& copy);

// The transfers behind the context's calls; srcBackground is the colour of
// the source context's background (white for a plain surface).
bool blitFrom(Surface& dst, const DeviceContext::State& st, int x, int y, int width, int height, const Surface& src,
              int sx, int sy, Rop rop, Rgb srcBackground);
bool stretchFrom(Surface& dst, const DeviceContext::State& st, const Rect& target, const Surface& src,
                 const Rect& source, Rop rop, Rgb srcBackground);

}  // namespace plat::gfx::detail
