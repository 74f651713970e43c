#pragma once
// The calls of the image correction library that its bitmap-handle and
// page-block forms share: each operation is a step over a source and a
// destination area that builds its extra arguments and work memory, calls
// the bound entry and turns its 8-bit result into the operation's code.
#include <retouch/ic_functions.h>
#include <zelcmn/errors.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "bridges/retouch_procs.h"

namespace zel::ic {

// The bound table; null (and `code` set to 1403) while unbound.
const ZelRetouchProcs* bound(int32_t& code);

// 0 or the operation's code, from an entry's 8-bit result.
inline int32_t result(uint8_t entryResult, int32_t code) { return entryResult == IC_OK ? 0 : code; }

// A zero-filled work block of `bytes` (64-bit sized): false when it cannot
// be had or is beyond what a page ever needs.
bool workBlock(std::vector<uint8_t>& block, uint64_t bytes);

inline uint32_t roundUp4(uint32_t v) { return uint32_t((uint64_t(v) + 3) & ~uint64_t(3)); }

// A rectangle (left, top, right, bottom; right and bottom exclusive) clipped
// to an image of width x height: false when nothing of it is left.
struct Area {
  uint32_t x = 0, y = 0, width = 0, height = 0;
};
bool clip(const int32_t* rect, uint32_t width, uint32_t height, Area& out);
bool clip(int64_t left, int64_t top, int64_t right, int64_t bottom, uint32_t width, uint32_t height, Area& out);

using Step = std::function<int32_t(const ZelRetouchProcs&, const IC_MEMINFO& source, IC_MEMINFO& destination,
                                   const IC_PALINFO& palette, IcProgressProc)>;

// An image-type conversion: the target type and its call.
struct Conversion {
  int32_t target;
  Step step;
};
Conversion toBW(int32_t level, int32_t scale);
Conversion toBWDither(int32_t matrixKind);
Conversion toBWDiffusion(int16_t random);
Conversion to16Gray();
Conversion to256Gray(uint32_t channel);
Conversion to256GrayFromBW(uint32_t window);
Conversion toGray();
Conversion to8RGB(int32_t level, int32_t scale);
Conversion to8RGBDither(int32_t matrixKind);
Conversion to8RGBDiffusion(int16_t random);
Conversion to16RGB();
Conversion to256RGB();
Conversion to16MRGB();

// Operations that keep the image type.
Step mtf(int16_t mode, uint32_t strength);
Step median(uint32_t parameter);
Step quarterTurn(uint32_t turn);
Step rotate(double angle);
Step resample(int32_t mode, int32_t code);

// In-place corrections: the table or matrix is built first (1422, 1424),
// before anything is mapped.
using InPlace = std::function<int32_t(const ZelRetouchProcs&, IC_MEMINFO& area, IcProgressProc)>;
int32_t tone(const ZelRetouchProcs& procs, const IC_FRACTION* const levels[5], bool invert, InPlace& out);
int32_t colour(const ZelRetouchProcs& procs, const IC_FRACTION* const levels[3], InPlace& out);
// The five level pairs of an inversion.
extern const IC_FRACTION* const kInvertLevels[5];

// The skew angle of an image: 1429, 1401, 1430; 0 on failure.
int32_t skew(const ZelRetouchProcs& procs, const IC_MEMINFO& image, const IC_PALINFO& palette, double& angle,
             IcProgressProc progress);

// A thumbnail of the source at the fitted size: its descriptor (type and
// flags as the size function gave them, bytes per line raised to a
// multiple of 4) and bits.  1406, 1401, 1407.
struct Thumb {
  IC_MEMINFO area{};
  std::vector<uint8_t> bits;
};
int32_t thumb(const ZelRetouchProcs& procs, const IC_MEMINFO& source, uint32_t width, uint32_t height, Thumb& out,
              IcProgressProc progress);

}  // namespace zel::ic
