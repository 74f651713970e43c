// A codec library that lacks RAW2ROTATE: the image file library must refuse
// it although it never calls that entry.
#include <plat/export.h>

#include <cstdint>

NV_ENTRY uint32_t COMPRESS(void*) { return 0; }
NV_ENTRY uint32_t DECOMPRESS(void*) { return 0; }
NV_ENTRY uint32_t RAW2ZOOM(void*) { return 0; }
