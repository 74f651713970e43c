#pragma once
// Bitmap handles made from pages, and the bitmap-handle operations under
// the library's own names.  Every handle made here belongs to the caller,
// who frees it with ZelILDeleteBitmapHandle.
#include <plat/export.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/document.h>

#include <cstdint>

// The page's full-resolution image; the Ex form with `full` 0 takes the
// display image of a high-resolution page.
NV_ENTRY int32_t ZelILGetBitmapHandle(ZelPageImg* page, ZelBmpHandle** out, ZelProgressProc progress);
NV_ENTRY int32_t ZelILGetBitmapHandleEx(ZelPageImg* page, ZelBmpHandle** out, int32_t full,
                                        ZelProgressProc progress);
// The thumbnail; the page's views are unmapped and closed afterwards.
NV_ENTRY int32_t ZelILGetThumbBitmapHandle(ZelPageImg* page, ZelBmpHandle** out, void* reserved1, void* reserved2,
                                           void* reserved3);

// The header stays the handle's; `bits` points into its pixels.
NV_ENTRY int32_t ZelILGetBitmapInfo(ZelBmpHandle* bitmap, BITMAPINFOHEADER** info, uint8_t** bits);
NV_ENTRY int32_t ZelILGetIsBitmapMapped(ZelBmpHandle* bitmap);
NV_ENTRY int32_t ZelILBitmapMapView(ZelBmpHandle* bitmap);
NV_ENTRY int32_t ZelILBitmapUnMapView(ZelBmpHandle* bitmap);
NV_ENTRY int32_t ZelILGetBitmapImageType(ZelBmpHandle* bitmap, int32_t* imgType);
NV_ENTRY int32_t ZelILGetBitmapRectSize(ZelBmpHandle* bitmap, int32_t* width, int32_t* height);
NV_ENTRY int32_t ZelILCalBitmapMemorySize(int32_t bitCount, int32_t width, int32_t rows);
NV_ENTRY int32_t ZelILGetBitmapColorInfo(ZelBmpHandle* bitmap, uint32_t* count, RGBQUAD* table);
NV_ENTRY int32_t ZelILSetBitmapColorInfo(ZelBmpHandle* bitmap, uint32_t count, const RGBQUAD* table);
NV_ENTRY int32_t ZelILGetBitmapResolution(ZelBmpHandle* bitmap, int32_t* xDpi, int32_t* yDpi);
NV_ENTRY int32_t ZelILDeleteBitmapHandle(ZelBmpHandle* bitmap);
NV_ENTRY int32_t ZelILReplicateBitmapHandle(ZelBmpHandle* bitmap, ZelBmpHandle** copy);
NV_ENTRY int32_t ZelILCreateBitmapHandleIndirect(ZelBmpHandle** out, const BITMAPINFOHEADER* header,
                                                 const void* bits);
