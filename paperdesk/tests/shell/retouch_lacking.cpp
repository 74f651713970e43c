// An image correction library with every entry the document manager binds
// but its last, icCalculateBytesOf1Line.
#define ENTRY extern "C" __attribute__((visibility("default"))) int
ENTRY icImageTypeConvertTo16MRGB() { return 0; }
ENTRY icResolutionConvert() { return 0; }
ENTRY icGammaCorrection() { return 0; }
ENTRY icCreateGammaCorrectionTable() { return 0; }
ENTRY icMTFCorrection() { return 0; }
ENTRY icMedianFiltering() { return 0; }
ENTRY icCreateThubmnailImage() { return 0; }
ENTRY icCalculateThumbnailMemorySize() { return 0; }
ENTRY icGetColorPalette() { return 0; }
ENTRY icRotationBySimpleAngle() { return 0; }
ENTRY icRotationBySpecificationAngle() { return 0; }
ENTRY icDetectionSlantAngle() { return 0; }
ENTRY icCalculateMemorySizeForDetectionSlantAngle() { return 0; }
