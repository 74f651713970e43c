#pragma once
// What the page view takes of the viewer library, as one table of entries:
// the library's own exports by default; tests put a table of their own in
// its place (to count the calls, or to stand in for pages).  DIB results
// are a BITMAPINFO and its bits, global blocks the caller frees (the bits
// of a direct bitmap lie in the page's file and are not freed).
#include <retouch/ic_types.h>
#include <zelcmn/colour.h>
#include <zelcmn/document.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace zelmain {

struct PageLibrary {
  int32_t (*pageInfo)(ZelImgHandle*, int32_t page, int32_t full, int32_t* imgType, int32_t* width, int32_t* height,
                      int32_t* xDpi, int32_t* yDpi, uint32_t* imageBytes, ZelProgressProc);
  int32_t (*getPage)(ZelImgHandle*, int32_t page, ZelPageImg** out, void* reserved);
  int32_t (*isHighRes)(ZelPageImg*);
  int32_t (*pageCount)(ZelImgHandle*, uint32_t* count);
  int32_t (*currentPage)(ZelImgHandle*, uint32_t* page);
  int32_t (*setCurrentPage)(ZelImgHandle*, uint32_t page);
  int32_t (*bitmap)(ZelImgHandle*, int32_t page, int32_t full, const RECT* rect, int32_t width, int32_t height,
                    BITMAPINFOHEADER** info, void** bits, int32_t gray, ZelProgressProc);
  int32_t (*directBitmap)(ZelImgHandle*, int32_t page, int32_t full, BITMAPINFOHEADER** info, void** bits,
                          ZelProgressProc);
  int32_t (*grayFromBw)(ZelImgHandle*, int32_t page, int32_t full, BITMAPINFOHEADER** info, void** bits,
                        int32_t factor);
  int32_t (*bwReduced)(ZelImgHandle*, int32_t page, int32_t full, int32_t width, int32_t height,
                       BITMAPINFOHEADER** info, void** bits);
  int32_t (*tnLoaded)();
  int32_t (*gammaPreview)(ZelImgHandle*, int32_t page, int32_t full, const RECT* rect, int32_t width, int32_t height,
                          BITMAPINFOHEADER** info, void** bits, const IC_FRACTION*, const IC_FRACTION*,
                          const IC_FRACTION*, const IC_FRACTION*, const IC_FRACTION*, ZelProgressProc);
  int32_t (*colourPreview)(ZelImgHandle*, int32_t page, int32_t full, const RECT* rect, int32_t width, int32_t height,
                           BITMAPINFOHEADER** info, void** bits, const IC_FRACTION*, const IC_FRACTION*,
                           const IC_FRACTION*, ZelProgressProc);
  int32_t (*mtfPreview)(ZelImgHandle*, int32_t page, int32_t full, const RECT* rect, int32_t width, int32_t height,
                        BITMAPINFOHEADER** info, void** bits, int32_t mode, int32_t strength, ZelProgressProc);
  int32_t (*medianPreview)(ZelImgHandle*, int32_t page, int32_t full, const RECT* rect, int32_t width, int32_t height,
                           BITMAPINFOHEADER** info, void** bits, int32_t parameter, int32_t gray, ZelProgressProc);
  int32_t (*bwPreview)(ZelImgHandle*, int32_t page, int32_t full, const RECT* rect, int32_t width, int32_t height,
                       BITMAPINFOHEADER** info, void** bits, const ZelBWMethodInfo* method, ZelProgressProc);
  int32_t (*rotationPreview)(ZelImgHandle*, int32_t page, int32_t full, const RECT* rect, int32_t width,
                             int32_t height, BITMAPINFOHEADER** info, void** bits, double angle, int32_t gray,
                             ZelProgressProc);
  int32_t (*colourTransfer)(const ZelCmmInfo*, const BITMAPINFOHEADER* header, BITMAPINFOHEADER** newHeader,
                            const void* bits, void** newBits, uint32_t flag);
};

// The table in use (the viewer library's exports unless exchanged).
const PageLibrary& pageLibrary();
// Puts `table` in use and returns the one before (for tests).
PageLibrary exchangePageLibrary(const PageLibrary& table);
// The viewer library's own table.
PageLibrary viewerLibrary();

}  // namespace zelmain
