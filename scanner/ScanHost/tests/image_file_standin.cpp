// A stand-in of the scanner's image file library for the binding tests:
// its entries are present (ScribeReadColorMap only when not built without
// it) and every call fails.
#include <plat/export.h>

#include <cstdint>

NV_ENTRY int32_t ScribeOpenFile(void*) { return 0; }
NV_ENTRY int32_t ScribeWriteFile(void*) { return 0; }
NV_ENTRY int32_t ScribeReadFile(void*) { return 0; }
NV_ENTRY int32_t ScribeCloseFile(void*) { return 0; }
NV_ENTRY int32_t ScribeDeleteFile(void*) { return 0; }
NV_ENTRY int32_t ScribeWriteColorMap(void*) { return 0; }
#ifndef SCAN_IMAGE_FILE_WITHOUT_READ_COLOR_MAP
NV_ENTRY int32_t ScribeReadColorMap(void*) { return 0; }
#endif
NV_ENTRY int32_t ScribeGetInformation(void*) { return 0; }
NV_ENTRY int32_t ScribeSelectSaveName(void*) { return 0; }
