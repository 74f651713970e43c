#pragma once
// The bridge to the image correction library: its binding, and the dither
// matrices and error-diffusion kernels that the halftone conversions pass.
#include <plat/export.h>

#include <cstdint>

// Binds the library at the path: 1403 when it cannot be loaded, 1404 when
// one of its 36 entries is missing (nothing stays bound then).  Binding
// again lets the first binding go first.
NV_ENTRY int32_t ZelILibInitRetouch(const char* path);
NV_ENTRY void ZelILibExitRetouch(void);

// An ordered-dither matrix: thresholds of row r, column c at r * 16 + c.
struct ZelDitherMatrix {
  int16_t width;
  int16_t height;
  int16_t thresholds[16 * 16];
};
static_assert(sizeof(ZelDitherMatrix) == 516, "ZelDitherMatrix layout");

// Kind 1 a 4 x 4 matrix, kind 2 an 8 x 8 one, any other kind the standard
// 4 x 4 one.
NV_ENTRY void ZelILibGetDitherMtrix(int32_t kind, ZelDitherMatrix* matrix);
