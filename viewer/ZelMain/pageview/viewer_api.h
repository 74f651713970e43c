#pragma once
// The entries of the viewer library's annotation and bookmark API that the
// thumbnail control and the bookmark tree call.  They are weak references:
// a viewer library without them leaves them null, and then the thumbnails
// carry no annotations and the tree shows no bookmarks.
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace plat::gfx {
class DeviceContext;
}
struct ZelAntInfo;
struct ZelBkInfo;
struct ZelBkItem;
struct ZelImgHandle;

#define ZELMAIN_WEAK_ENTRY extern "C" __attribute__((weak, visibility("default")))

ZELMAIN_WEAK_ENTRY int32_t ZelILGetAntInfo(ZelImgHandle* image, int32_t pageNo, ZelAntInfo** out);
ZELMAIN_WEAK_ENTRY int32_t ZelILGetCmnAntInfo(ZelImgHandle* image, ZelAntInfo** header, ZelAntInfo** footer);
ZELMAIN_WEAK_ENTRY int32_t ZelILDrawAnnotation(plat::gfx::DeviceContext* dc, ZelAntInfo* info, const RECT* page,
                                               const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres,
                                               int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                               int32_t areaClip);

ZELMAIN_WEAK_ENTRY int32_t ZelILGetBkInfo(ZelImgHandle* image, ZelBkInfo** out);
ZELMAIN_WEAK_ENTRY int32_t ZelILGetBkItemCount(void* record, int32_t* count);
ZELMAIN_WEAK_ENTRY int32_t ZelILGetChildBkItem(void* record, int32_t position, ZelBkItem** out);
ZELMAIN_WEAK_ENTRY int32_t ZelILGetParentBkItem(ZelBkInfo* info, ZelBkItem** out);
ZELMAIN_WEAK_ENTRY int32_t ZelILGetChildBkInfo(ZelBkItem* item, ZelBkInfo** out);
ZELMAIN_WEAK_ENTRY int32_t ZelILGetParentBkInfo(ZelBkItem* item, ZelBkInfo** out);
ZELMAIN_WEAK_ENTRY int32_t ZelILGetBkItemTitle(ZelBkItem* item, char* out);

#undef ZELMAIN_WEAK_ENTRY
