// One grey row from a block of bilevel lines: count the black pixels of each
// hFactor x vFactor block, turn the count into a coverage level and map it
// through the caller's table or the tone curve.
#include <tonefit/tonefit.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The tone curve: level = round(15 * sqrt(coverage)), at least 1 for any black.
uint8_t toneCurve(uint32_t black, uint32_t area) {
  if (black == 0) return 0;
  double level = std::round(15.0 * std::sqrt(double(black) / double(area)));
  return uint8_t(std::clamp(level, 1.0, 15.0));
}

// Black pixels of `width` pixels starting at pixel `x` of one line.
uint32_t countBlack(const uint8_t* line, uint32_t x, uint32_t width) {
  uint32_t count = 0;
  while (width > 0 && (x & 7)) {
    count += (line[x >> 3] >> (7 - (x & 7))) & 1;
    ++x;
    --width;
  }
  for (; width >= 8; width -= 8, x += 8) count += uint32_t(std::popcount(line[x >> 3]));
  for (; width > 0; --width, ++x) count += (line[x >> 3] >> (7 - (x & 7))) & 1;
  return count;
}

}  // namespace

NV_ENTRY int32_t ToneFitRow(int32_t hFactor, int32_t pitchPixels, int32_t vFactor, const uint8_t* source,
                            uint16_t* blackPixels, uint16_t* darkest, uint8_t* dest, const uint8_t* table) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    if (hFactor < 1 || vFactor < 1 || pitchPixels <= 0 || pitchPixels % 8 || !source || !dest) return -1;
    const uint32_t lineBytes = uint32_t(pitchPixels) / 8;
    const uint32_t columns = uint32_t(pitchPixels / hFactor);
    const uint32_t area = uint32_t(hFactor) * uint32_t(vFactor);
    uint32_t total = 0;
    uint8_t darkestLevel = 0;
    std::fill(dest, dest + (columns + 1) / 2, uint8_t(0));
    for (uint32_t c = 0; c < columns; ++c) {
      uint32_t black = 0;
      for (int32_t y = 0; y < vFactor; ++y) {
        black += countBlack(source + size_t(y) * lineBytes, c * uint32_t(hFactor), uint32_t(hFactor));
      }
      total += black;
      uint8_t level;
      if (table) {
        level = uint8_t(table[(black * 15 + area / 2) / area] & 0x0F);
      } else {
        level = toneCurve(black, area);
      }
      darkestLevel = std::max(darkestLevel, level);
      dest[c / 2] |= (c & 1) ? level : uint8_t(level << 4);
    }
    if (blackPixels) *blackPixels = uint16_t(std::min<uint32_t>(total, 0xFFFF));
    if (darkest) *darkest = darkestLevel;
    return 0;
  });
}
