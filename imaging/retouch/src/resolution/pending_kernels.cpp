// Kernels still to come refuse every call.
#include "resolution/kernels.h"

// Each of these returns IC_REFUSED without reading either descriptor or calling the progress
// procedure, so the destination stays as it was.
uint8_t icResolutionConvertBWMode1(const IC_MEMINFO*, const IC_MEMINFO*, IcProgressProc) { return IC_REFUSED; }
uint8_t icResolutionConvert8RGBMode1(const IC_MEMINFO*, const IC_MEMINFO*, IcProgressProc) { return IC_REFUSED; }
uint8_t icResolutionConvertBWMode2(const IC_MEMINFO*, const IC_MEMINFO*, IcProgressProc) { return IC_REFUSED; }
