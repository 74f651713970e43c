#pragma once
// The common sub-routine library as the viewer reaches it: its binding,
// the TWAIN forwarders and plug-in queries, and the annotation drawing
// through it.
//
// Drawing: the five view values are the horizontal and vertical
// resolution, the page width and height and the zoom (10000 = 100
// percent); the surface rectangle gives the target's width and height;
// the clip rectangle is read and, with the area clipping flag 1, cut to
// the area and written back.  An item outside the clip or the area draws
// nothing and is no error.  1505: the library's drawing failed.
#include <plat/export.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace plat::gfx {
class DeviceContext;
}
struct ZelBkItem;
struct TWAP_SCANPARAM;
struct TWAP_APPINFO;

// 0, 1501 no memory, 1502 not loaded, 1503 a required entry missing, 1504
// the library refused its configuration.
NV_ENTRY int32_t ZelCmmLibInitCmnSub(const char* libraryPath, const char* configPath);
NV_ENTRY void ZelCmmLibExitCmnSub(void);

// Each passes its arguments to the entry of the same name.
NV_ENTRY void ZelCmmLibTWAPProcInit(TWAP_SCANPARAM* scanParam, TWAP_APPINFO* appInfo, void* buffer);
NV_ENTRY void ZelCmmLibTWAPProcEnd(HWND window);
NV_ENTRY void ZelCmmLibTWAPProcSelectDS(HWND window);
NV_ENTRY void ZelCmmLibTWAPScanImage(HWND window, uint16_t mode, const TWAP_SCANPARAM* scanParam);
NV_ENTRY int32_t ZelCmmLibTWAPProcMessage(const void* message, HWND window);

// The icon of plug-in application n (small: 16 x 16); 1 when it changes
// the image it is given, else 0.
NV_ENTRY uintptr_t ZelCmmLibGetPluginIcon(uint32_t n, int32_t small);
NV_ENTRY int32_t ZelCmmLibGetUpdateMode(uint32_t n);

NV_ENTRY int32_t ZelILDrawAnnotationItem(plat::gfx::DeviceContext* dc, ZelAntItem* item, const RECT* page,
                                         const RECT* area, const RECT* surface, RECT* clip, uint32_t xres,
                                         uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                         int32_t areaClip);
// Every item from the bottom of the z-order to the top, inside the
// record's area on the page rectangle.
NV_ENTRY int32_t ZelILDrawAnnotation(plat::gfx::DeviceContext* dc, ZelAntInfo* info, const RECT* page,
                                     const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                     int32_t pageHeight, uint32_t zoom, int32_t areaClip);
// The title box of a bookmark item.
NV_ENTRY int32_t ZelILDrawBookmarkItem(plat::gfx::DeviceContext* dc, ZelBkItem* item, const RECT* unused,
                                       const RECT* area, const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres,
                                       int32_t pageWidth, int32_t pageHeight, uint32_t zoom, int32_t areaClip,
                                       int32_t highlighted);
// Into the mapped bits of a bitmap handle (104 when they are not mapped).
NV_ENTRY int32_t ZelILDrawAnnotationItemToBmp(ZelBmpHandle* bitmap, ZelAntItem* item, const RECT* page,
                                              const RECT* area, const RECT* surface, RECT* clip, uint32_t xres,
                                              uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                              int32_t areaClip);
NV_ENTRY int32_t ZelILDrawAnnotationToBmp(ZelBmpHandle* bitmap, ZelAntInfo* info, const RECT* page,
                                          const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres,
                                          int32_t pageWidth, int32_t pageHeight, uint32_t zoom, int32_t areaClip);
// Into the image bytes of a page memory block, mapped for the call when it
// has no view (1433 when it cannot be).
NV_ENTRY int32_t ZelILDrawAnnotationItemToPgImgInfoMem(ZelPgImgInfoMem* block, ZelAntItem* item, const RECT* page,
                                                       const RECT* area, const RECT* surface, RECT* clip,
                                                       uint32_t xres, uint32_t yres, int32_t pageWidth,
                                                       int32_t pageHeight, uint32_t zoom, int32_t areaClip);
NV_ENTRY int32_t ZelILDrawAnnotationToPgImgInfoMem(ZelPgImgInfoMem* block, ZelAntInfo* info, const RECT* page,
                                                   const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres,
                                                   int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                                   int32_t areaClip);
