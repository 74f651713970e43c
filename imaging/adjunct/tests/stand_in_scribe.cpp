// A stand-in for the image file library with the 21 entries that Adjunct
// binds at start; each answers "nothing done".  Built in variants that
// each lack one entry.
#include <plat/export.h>

#include <cstdint>

#define STAND_IN_ENTRY(name) \
  NV_ENTRY int32_t name() { return 0; }

STAND_IN_ENTRY(ScribeInit)
STAND_IN_ENTRY(ScribeExit)
STAND_IN_ENTRY(ScribeOpenFile)
STAND_IN_ENTRY(ScribeWriteFile)
STAND_IN_ENTRY(ScribeReadFile)
STAND_IN_ENTRY(ScribeCloseFile)
STAND_IN_ENTRY(ScribeDeleteFile)
STAND_IN_ENTRY(ScribeGetInformation)
STAND_IN_ENTRY(ScribeFileAttach)
STAND_IN_ENTRY(ScribeGetNumberOfAttachFiles)
STAND_IN_ENTRY(ScribeGetNameOfAttachFile)
STAND_IN_ENTRY(ScribeGetAttachFile)
#ifndef STAND_IN_NoSelectOpenName
STAND_IN_ENTRY(ScribeSelectOpenName)
#endif
STAND_IN_ENTRY(ScribeSelectSaveName)
STAND_IN_ENTRY(ScribeGetSupportFormat)
STAND_IN_ENTRY(ScribeGetSupportOperation)
STAND_IN_ENTRY(ScribeGetSupportCompression)
STAND_IN_ENTRY(ScribeGetSupportPaperSize)
STAND_IN_ENTRY(ScribeCheckQualityFactor)
STAND_IN_ENTRY(ScribeCheckImageType)
#ifndef STAND_IN_NoCheckResolution
STAND_IN_ENTRY(ScribeCheckResolution)
#endif
