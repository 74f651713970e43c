// The entry names bound from the image correction and image file libraries.
#include "state.h"

namespace adjunct {

// The size is a constant from state.h: one name too many fails to compile, but one too few
// compiles and leaves a null pointer in the last slot, so the constant and the list must change
// together. The header must stay included, because a const array has internal linkage unless an
// earlier declaration makes it extern.
const char* const kRetouchEntryNames[kRetouchEntryCount] = {
    "icImageTypeConvertToBWNonHalftone",
    "icImageTypeConvertToBWDitherHalftone",
    "icImageTypeConvertToBWEDHalftone",
    "icImageTypeConvertTo16Gray",
    "icImageTypeConvertTo256Gray",
    "icImageTypeConvertTo8RGBNonHalftone",
    "icImageTypeConvertTo8RGBDitherHalftone",
    "icImageTypeConvertTo8RGBEDHalftone",
    "icImageTypeConvertTo16RGB",
    "icImageTypeConvertTo256RGB",
    "icImageTypeConvertTo16MRGB",
    "icImageTypeConvertToGrayscale",
    "icGetColorPalette",
    "icResolutionConvert",
    "icMedianFiltering",
    "icRotationBySimpleAngle",
    "icRotationBySpecificationAngle",
    "icDetectionSlantAngle",
    "icCalculateMemorySizeForDetectionSlantAngle",
    "icSynthesizeToSpecificationArea",
    "icMaskingBySpecificationColor",
    "icCalculateBytesOf1Line",
    "icCalculateErrorBufferSize",
    "icClearErrorBuffer",
};

// The same rule of size holds for this list. Its constant is separate, so a change to one table
// leaves the other alone.
const char* const kScribeEntryNames[kScribeEntryCount] = {
    "ScribeInit",
    "ScribeExit",
    "ScribeOpenFile",
    "ScribeWriteFile",
    "ScribeReadFile",
    "ScribeCloseFile",
    "ScribeDeleteFile",
    "ScribeGetInformation",
    "ScribeFileAttach",
    "ScribeGetNumberOfAttachFiles",
    "ScribeGetNameOfAttachFile",
    "ScribeGetAttachFile",
    "ScribeSelectOpenName",
    "ScribeSelectSaveName",
    "ScribeGetSupportFormat",
    "ScribeGetSupportOperation",
    "ScribeGetSupportCompression",
    "ScribeGetSupportPaperSize",
    "ScribeCheckQualityFactor",
    "ScribeCheckImageType",
    "ScribeCheckResolution",
};

}  // namespace adjunct
