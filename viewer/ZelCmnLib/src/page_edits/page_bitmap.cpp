// Bitmap handles of pages, and the bitmap-handle operations under the
// library's names.
#include <plat/export.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_bitmap.h>

#include "bridges/flib5.h"
#include "document/page_store.h"

namespace zel::pagebmp {
namespace {

// Which 1 is the full-resolution image; 2 the display image of a
// high-resolution page (the full-resolution one otherwise).
int32_t pageBitmap(ZelPageImg* page, int32_t which, ZelBmpHandle** out, ZelProgressProc progress) {
  // Checked ahead of the page, because the result is cleared through this pointer before anything
  // else can fail.
  if (!out) return ZEL_BMP_NO_HANDLE;
  *out = nullptr;
  if (!page) return ZEL_PAGE_NONE;
  // The load comes before the flags are read, so that they show what is in memory after it.
  if (int32_t r = page::load(page, which, progress)) return r;
  // The display image is used only when it was asked for, the page is high-resolution and that
  // image is loaded. In every other case, such as which 2 on an ordinary page, the full image is
  // taken.
  const bool display = which == 2 && page::isHighRes(page) && (page->flags & page::kDisplayLoaded);
  return flib5::bitmapOf(display ? page->display : page->full, false, page::text(page->title), out);
}

}  // namespace
}  // namespace zel::pagebmp

namespace flib5 = zel::flib5;
namespace page = zel::page;
namespace pagebmp = zel::pagebmp;

NV_ENTRY int32_t ZelILGetBitmapHandle(ZelPageImg* page, ZelBmpHandle** out, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&] { return pagebmp::pageBitmap(page, 1, out, progress); });
}

NV_ENTRY int32_t ZelILGetBitmapHandleEx(ZelPageImg* page, ZelBmpHandle** out, int32_t full,
                                        ZelProgressProc progress) {
  // Any nonzero `full` selects the full-resolution image. Zero asks for the display image, which
  // still yields the full one on a page that is not high-resolution.
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY,
                            [&] { return pagebmp::pageBitmap(page, full ? 1 : 2, out, progress); });
}

NV_ENTRY int32_t ZelILGetThumbBitmapHandle(ZelPageImg* page, ZelBmpHandle** out, void*, void*, void*) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_BMP_NO_HANDLE;
    *out = nullptr;
    if (!page) return ZEL_PAGE_NONE;
    // The result is carried along instead of returned at once, so the unmap below runs after a
    // failed load or conversion too. It has to follow bitmapOf, which works from the thumbnail's
    // data.
    int32_t r = page::loadThumb(page, nullptr);
    if (r == 0) r = flib5::bitmapOf(page->thumb, true, "", out);
    page::unmap(page, true);
    return r;
  });
}

NV_ENTRY int32_t ZelILGetBitmapInfo(ZelBmpHandle* bitmap, BITMAPINFOHEADER** info, uint8_t** bits) {
  return plat::guardedEntry(ZEL_BMP_NO_HANDLE, [&]() -> int32_t {
    // Cleared first so that a failed header query leaves null and not an old pointer with the
    // caller.
    if (bits) *bits = nullptr;
    if (int32_t r = ZelBmpGetBitmapInfo(bitmap, info)) return r;
    int32_t rowSize = 0;
    uint32_t dataSize = 0;
    uint8_t* data = nullptr;
    int32_t r = ZelBmpGetBitmapMemory(bitmap, &rowSize, &dataSize, &data);
    // Set whatever the second query returned, so the result code must be checked before the bits
    // are used. By now `info` has been filled even if that query failed. Passing null for `bits`
    // skips the pointer but not the query.
    if (bits) *bits = data;
    return r;
  });
}

// From here on the entries pass their arguments straight to the bitmap functions, with no null
// checks of their own, and all but the delete entry return the result unchanged.
NV_ENTRY int32_t ZelILGetIsBitmapMapped(ZelBmpHandle* bitmap) { return ZelBmpIsMapped(bitmap); }
NV_ENTRY int32_t ZelILBitmapMapView(ZelBmpHandle* bitmap) { return ZelBmpMapView(bitmap); }
NV_ENTRY int32_t ZelILBitmapUnMapView(ZelBmpHandle* bitmap) { return ZelBmpUnMapView(bitmap); }
NV_ENTRY int32_t ZelILGetBitmapImageType(ZelBmpHandle* bitmap, int32_t* imgType) {
  return ZelBmpGetImgType(bitmap, imgType);
}
NV_ENTRY int32_t ZelILGetBitmapRectSize(ZelBmpHandle* bitmap, int32_t* width, int32_t* height) {
  return ZelBmpGetRectSize(bitmap, width, height);
}
// Works from bare dimensions, so a size can be had before any bitmap exists.
NV_ENTRY int32_t ZelILCalBitmapMemorySize(int32_t bitCount, int32_t width, int32_t rows) {
  return ZelBmpGetAllLineSize(bitCount, width, rows);
}
NV_ENTRY int32_t ZelILGetBitmapColorInfo(ZelBmpHandle* bitmap, uint32_t* count, RGBQUAD* table) {
  return ZelBmpGetColor(bitmap, count, table);
}
NV_ENTRY int32_t ZelILSetBitmapColorInfo(ZelBmpHandle* bitmap, uint32_t count, const RGBQUAD* table) {
  return ZelBmpSetColor(bitmap, count, table);
}
NV_ENTRY int32_t ZelILGetBitmapResolution(ZelBmpHandle* bitmap, int32_t* xDpi, int32_t* yDpi) {
  return ZelBmpGetResolution(bitmap, xDpi, yDpi);
}
// Reports 0 for any handle, so the caller cannot learn from it whether something was freed.
NV_ENTRY int32_t ZelILDeleteBitmapHandle(ZelBmpHandle* bitmap) {
  ZelBmpDeleteHandle(bitmap);
  return 0;
}
NV_ENTRY int32_t ZelILReplicateBitmapHandle(ZelBmpHandle* bitmap, ZelBmpHandle** copy) {
  return ZelBmpReplicateHandle(bitmap, copy);
}
NV_ENTRY int32_t ZelILCreateBitmapHandleIndirect(ZelBmpHandle** out, const BITMAPINFOHEADER* header,
                                                 const void* bits) {
  return ZelBmpCreateHandleIndirect(out, header, bits);
}
