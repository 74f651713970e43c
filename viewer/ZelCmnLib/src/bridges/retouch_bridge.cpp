// The binding of the image correction library and the dither matrices of
// its halftone conversions.
#include <plat/export.h>
#include <zelcmn/correction.h>

#include <algorithm>
#include <cstring>

#include "bridges/bindings.h"

namespace zel::retouch {
namespace {

struct Matrix {
  int16_t side;
  int16_t values[64];
};

// The thresholds as the viewer has always passed them: the 8 x 8 matrix
// holds 29 and 43 twice and lacks 27 and 42.
constexpr Matrix kFourByFour = {4, {0, 2, 14, 12, 8, 10, 5, 7, 15, 13, 1, 3, 4, 6, 9, 11}};
constexpr Matrix kEightByEight = {8, {5,  15, 51, 57, 62, 47, 21, 7,  17, 29, 33, 41, 49, 39, 31, 19,
                                      45, 37, 25, 9,  11, 28, 35, 53, 61, 55, 23, 0,  3,  13, 43, 59,
                                      63, 46, 20, 6,  4,  14, 50, 56, 48, 38, 30, 18, 16, 29, 32, 40,
                                      10, 26, 34, 52, 44, 36, 24, 8,  2,  12, 43, 58, 60, 54, 22, 1}};
constexpr Matrix kStandard = {4, {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5}};

}  // namespace
}  // namespace zel::retouch

NV_ENTRY int32_t ZelILibInitRetouch(const char* path) {
  return plat::guardedEntry(1403, [&] { return zel::bindings::initRetouch(path ? path : ""); });
}

NV_ENTRY void ZelILibExitRetouch(void) {
  plat::guardedEntry([] { zel::bindings::exitRetouch(); });
}

NV_ENTRY void ZelILibGetDitherMtrix(int32_t kind, ZelDitherMatrix* matrix) {
  using namespace zel::retouch;
  if (!matrix) return;
  std::memset(matrix, 0, sizeof *matrix);
  const Matrix& m = kind == 1 ? kFourByFour : kind == 2 ? kEightByEight : kStandard;
  matrix->width = matrix->height = m.side;
  for (int r = 0; r < m.side; ++r)
    for (int c = 0; c < m.side; ++c) matrix->thresholds[r * 16 + c] = m.values[r * m.side + c];
}
