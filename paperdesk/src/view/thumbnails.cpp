// Page thumbnails made through the image correction library, with the
// page's annotations drawn in through the common sub-routine library.
#include <paperdesk/page_buffers.h>
#include <paperdesk/thumbnails.h>
#include <retouch/ic_functions.h>
#include <retouch/ic_types.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "page_corrections.h"
#include "store_app.h"

namespace paperdesk {

namespace {

// v rounded, halves up.
uint32_t roundUp(double v) { return uint32_t(std::floor(v + 0.5)); }

// Bits a pixel. Among types 0 to 6, the ones without a case of their own, 1, 3 and 4, count as 4
// bits.
uint32_t bitsOfType(uint32_t type) {
  switch (type) {
    case 0: return 1;
    case 2:
    case 5: return 8;
    case 6: return 24;
    default: return 4;
  }
}

// The work buffers of one thumbnail call, freed when it ends.
struct WorkBuffers {
  void* first = nullptr;
  void* second = nullptr;
  ~WorkBuffers() {
    iiGlobalFree(first);
    iiGlobalFree(second);
  }
  // Sizes the buffer from the line bytes and line count the library filled in; an empty size or
  // one beyond 32 bits is refused. into is what the destructor frees, so the first buffer goes
  // even when the second cannot be had.
  static bool give(IC_MEMINFO& area, void*& into) {
    const uint64_t bytes = uint64_t(area.dwBytesPerLine) * area.dwLines;
    if (bytes == 0 || bytes > UINT32_MAX) return false;
    into = iiGlobalAlloc(bytes);
    area.lpBits = static_cast<uint8_t*>(into);
    return into != nullptr;
  }
};

}  // namespace

// Makes the pixels square by stretching the axis with the lower resolution, then fits the longer
// side to size. 1600 x 1000 at 200 x 100 dots per inch becomes 1600 x 2000, so with size 100 the
// result is 80 x 100. A zero width, height or size gives an empty extent.
ThumbnailExtent thumbnailExtent(uint32_t width, uint32_t height, uint32_t xRes, uint32_t yRes, uint32_t size) {
  if (width == 0 || height == 0 || size == 0) return {};
  // A page that gives no resolution is read at the screen's 72 dots per inch.
  if (xRes == 0) xRes = 72;
  if (yRes == 0) yRes = 72;
  double squareW = width, squareH = height;
  if (xRes < yRes)
    squareW = roundUp(double(width) * yRes / xRes);
  else
    squareH = roundUp(double(height) * xRes / yRes);
  ThumbnailExtent e;
  if (squareW > squareH) {
    e.width = size;
    // A long strip would round to 0: 10000 x 10 at size 100 gives 0.1, which is raised to 1.
    e.height = std::max(1u, roundUp(squareH * size / squareW));
  } else {
    e.height = size;
    e.width = std::max(1u, roundUp(squareW * size / squareH));
  }
  return e;
}

// On true, *out is a new block for the caller to free; on false it is null. The library first says
// what memory it needs, then makes the pixels; the head and palette are written after that.
bool CreateThumbnailImage(const II_PGIMGINFO& page, II_TMBINFO** out, const II_ANNOINFO* list, uint32_t pageNo) {
  if (!out) return false;
  *out = nullptr;
  CPaperdeskApp& app = theApp();
  const auto& retouch = app.retouch;
  const uint32_t size = uint32_t(std::max(0, app.GetDocumentThumbnailSize()));
  if (!retouch.module || size == 0 || page.dwImgType > 6) return false;
  const uint32_t start = app.TickCount();
  const ThumbnailExtent extent = thumbnailExtent(page.dwNumHPxl, page.dwNumVPxl, page.dwXRes, page.dwYRes, size);
  if (extent.width == 0) return false;

  IC_MEMINFO source = icImageOf(const_cast<II_PGIMGINFO&>(page));
  IC_MEMINFO destination{};
  destination.wImgType = source.wImgType;
  destination.wBGROrder = source.wBGROrder;
  destination.wBottomUp = source.wBottomUp;
  destination.dwWidth = extent.width;
  destination.dwHeight = extent.height;
  IC_MEMINFO work1{}, work2{};
  work1.wImgType = work2.wImgType = source.wImgType;
  work1.wBGROrder = work2.wBGROrder = source.wBGROrder;
  work1.wBottomUp = work2.wBottomUp = source.wBottomUp;

  // Fills in the line bytes and line counts of the destination and work areas, which were left at
  // 0. In the answer, 0x80 means failure, 1 that work1 needs a buffer and 2 that work2 does.
  const uint8_t needs = retouch.entry<decltype(&::icCalculateThumbnailMemorySize)>(
      RetouchEntry::icCalculateThumbnailMemorySize)(&source, &destination, &work1, &work2);
  if (needs & 0x80u) return false;
  WorkBuffers work;
  if ((needs & 1u) && !WorkBuffers::give(work1, work.first)) return false;
  if ((needs & 2u) && !WorkBuffers::give(work2, work.second)) return false;
  // Lines are padded to 4 bytes before the block is sized and filled, so that size, pixels and
  // dwLineBytes agree: 91 becomes 92.
  destination.dwBytesPerLine = (destination.dwBytesPerLine + 3u) & ~3u;
  const uint64_t bytes = uint64_t(destination.dwBytesPerLine) * destination.dwLines;
  // The upper bound leaves room for the head, so that the size of the whole block stays within 32
  // bits.
  if (bytes == 0 || bytes > UINT32_MAX - II_TMBINFO_SIZE) return false;
  auto* thumbnail = static_cast<II_TMBINFO*>(iiGlobalAlloc(II_TMBINFO_BLOCK(bytes)));
  if (!thumbnail) return false;
  destination.lpBits = iiThumbBits(thumbnail);
  if (retouch.entry<decltype(&::icCreateThubmnailImage)>(RetouchEntry::icCreateThubmnailImage)(
          &source, &destination, &work1, &work2, nullptr) != 0) {
    // The work buffers free themselves; the thumbnail has no such owner yet.
    iiGlobalFree(thumbnail);
    return false;
  }
  thumbnail->dwSize = uint32_t(II_TMBINFO_BLOCK(bytes));
  thumbnail->dwImgType = destination.wImgType;
  thumbnail->dwBpp = bitsOfType(destination.wImgType);
  thumbnail->dwNumHPxl = destination.dwWidth;
  thumbnail->dwNumVPxl = destination.dwHeight;
  // The library can settle on another image type for the thumbnail. The page's palette then does
  // not apply, and the library's palette for the new type is taken.
  if (destination.wImgType == page.dwImgType) {
    thumbnail->wNumColors = std::min<uint16_t>(page.wNumColors, 256);
    std::memcpy(thumbnail->byPalette, page.byPalette, sizeof thumbnail->byPalette);
  } else {
    IC_PALINFO palette{};
    palette.wImgType = destination.wImgType;
    retouch.entry<decltype(&::icGetColorPalette)>(RetouchEntry::icGetColorPalette)(&palette);
    thumbnail->wNumColors = std::min<uint16_t>(palette.wColors, 256);
    std::memcpy(thumbnail->byPalette, palette.aEntry, size_t(thumbnail->wNumColors) * 3);
  }
  thumbnail->dwChannelOrder = uint16_t(destination.wBGROrder);
  thumbnail->dwBottomUp = uint16_t(destination.wBottomUp);
  thumbnail->dwImgSize = uint32_t(bytes);
  thumbnail->dwLineBytes = destination.dwBytesPerLine;
  thumbnail->dwNumLines = destination.dwLines;
  *out = thumbnail;
  // The drawing works on a scaled copy of the list; a failure keeps the
  // plain thumbnail.
  if (list && pageNo != 0) AnnotationDrawToThumbnailImage(out, page, list, pageNo);
  if (app.settings().debugMode == 1)
    app.WriteLog("CPaperdeskApp::CreateThumbnailImage : ", "", start, app.TickCount(), true);
  return true;
}

}  // namespace paperdesk
