#pragma once
// The correction entry table: the 36 entries of the image correction
// library, bound by name (as they are spelt, icCreateThubmnailImage
// included) in one process-wide table that is null while unbound.  All are
// required; nothing calls through an unbound table.
#include <retouch/ic_functions.h>
#include <retouch/ic_types.h>
#include <retouch/resolution.h>

#define ZEL_RETOUCH_ENTRIES(X)                                                                                        \
  X(icImageTypeConvertToBWNonHalftone) X(icImageTypeConvertToBWDitherHalftone) X(icImageTypeConvertToBWEDHalftone)   \
  X(icImageTypeConvertTo16Gray) X(icImageTypeConvertTo256Gray) X(icImageTypeConvertTo8RGBNonHalftone)                 \
  X(icImageTypeConvertTo8RGBDitherHalftone) X(icImageTypeConvertTo8RGBEDHalftone) X(icImageTypeConvertTo16RGB)        \
  X(icImageTypeConvertTo256RGB) X(icImageTypeConvertTo16MRGB) X(icImageTypeConvertToBW)                               \
  X(icImageTypeConvertToGrayscaleFromBW) X(icImageTypeConvertToGrayscale) X(icImageTypeConvertTo16MRGBFrom8RGB)       \
  X(icGetColorPalette) X(icResolutionConvert) X(icGammaCorrection) X(icColorCorrection) X(icMTFCorrection)            \
  X(icMedianFiltering) X(icCreateGammaCorrectionTable) X(icCreateColorCorrectionMatrix) X(icCreateThubmnailImage)     \
  X(icCalculateThumbnailMemorySize) X(icRotationBySimpleAngle) X(icRotationBySpecificationAngle)                      \
  X(icDetectionSlantAngle) X(icCalculateMemorySizeForDetectionSlantAngle) X(icSynthesizeToSpecificationArea)          \
  X(icMaskingBySpecificationColor) X(icCalculateBytesOf1Line) X(icCalculateMemorySize) X(icCalculateErrorBufferSize)  \
  X(icClearErrorBuffer) X(icResolutionAndImageTypeConvertToGrayscaleFromBW)

struct ZelRetouchProcs {
#define ZEL_RETOUCH_FIELD(name) decltype(&::name) name;
  ZEL_RETOUCH_ENTRIES(ZEL_RETOUCH_FIELD)
#undef ZEL_RETOUCH_FIELD
};

namespace zel::retouch {

// The bound table, or null.
const ZelRetouchProcs* procs();
// Puts `table` in place of the bound one and hands back the one it
// replaced, which the caller puts back (stand-in entries in tests).
ZelRetouchProcs* exchangeProcs(ZelRetouchProcs* table);

}  // namespace zel::retouch
