#pragma once
// The rounding rule and the tables the conversions share: threshold
// matrices, level index and level value tables, and the grey weights.
#include <morph/imgcv.h>

#include <cstdint>
#include <optional>

namespace morph {

// The rounding of slider arithmetic: for x >= 0 the integer part, plus one
// when the first decimal digit is 5 or more; for x < 0 the integer part.
int64_t roundTenths(double x);

// A 16 x 16 threshold matrix, indexed [row % 16][pixel % 16]: kind 0 is flat
// 128, kinds 1 to 6 are tiled ordered-dither patterns.  0 for another kind.
int BuildThresholdMatrix(unsigned kind, uint8_t matrix[256]);

// Grey value to level index 0 .. n - 1, and to that level's value
// k * 255 / (n - 1) rounded.  0 when n is outside 1 .. 256.
int BuildLevelIndexTable(unsigned n, uint8_t table[256]);
int BuildLevelValueTable(unsigned n, uint8_t table[256]);

// The black-and-white threshold of a slider, (value - min) * 255 / span
// rounded and limited to 0 .. 255; nothing for a span of 0.
std::optional<uint8_t> thresholdOf(const ImgCvRange& range);

// Weighted grey of a colour, truncated: (r * 0.30 + g * 0.59) + b * 0.11.
struct GreyWeights {
  double red, green, blue;
};
inline constexpr GreyWeights kLuminanceWeights{0.3, 0.59, 0.11};
inline uint8_t greyOf(const GreyWeights& w, unsigned r, unsigned g, unsigned b) {
  return static_cast<uint8_t>(r * w.red + g * w.green + b * w.blue);
}

}  // namespace morph
