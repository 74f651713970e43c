// Pages drawn for the viewer: DIBs of a rectangle at a size, the chosen
// image and the thumbnail in place, page image information, square-pixel
// copies of a rectangle, and the reduced displays of the outside resolution
// library.
#include <plat/export.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/resolution.h>

#include <algorithm>

#include "corrections/ant_burn.h"
#include "corrections/ic_ops.h"
#include "document/image.h"
#include "document/page_store.h"
#include "corrections/page_view.h"
#include "corrections/pg_correction.h"
#include "document/pgmem.h"

namespace zel::display {
namespace {

using pageview::OwnedBlock;

// The entries call this before any work, so their callers find null pointers after a failure,
// never leftovers from an earlier call. Either argument may be null.
void clear(BITMAPINFOHEADER** info, void** bits) {
  if (info) *info = nullptr;
  if (bits) *bits = nullptr;
}

int32_t drawing(ZelImgHandle* image, int32_t pageNo, bool full, const RECT* rect, int32_t width, int32_t height,
                BITMAPINFOHEADER** info, void** bits, bool grey, ZelProgressProc progress) {
  II_MEMBLK* block = nullptr;
  if (int32_t r = pageview::chosen(image, pageNo, full, block, progress)) return r;
  const II_PGIMGINFO* head = pgmem::pageHead(*block);
  if (!head) return ZEL_FLIB_NO_DATA;
  // Kept as a named object because the pointer from get() is used by the calls further down.
  const pageview::Rect area(rect);
  // Negative sizes are raised to 0 before the cast; -5 would otherwise become 4294967291.
  const uint32_t w = uint32_t(std::max(width, 0)), h = uint32_t(std::max(height, 0));
  // The conversion itself reports no progress.
  if (grey && head->dwImgType == IC_BW) return ZelILibPgMemToGrayDib(block, info, bits, area.get(), w, h, nullptr);
  return ZelILibPgMemToDib(block, info, bits, area.get(), 1, w, h, nullptr);
}

// The callers check both output pointers first, since they are written without a test here. They
// are set only after both calls have succeeded, so a failure leaves them null.
int32_t thumbOf(ZelPageImg* page, BITMAPINFOHEADER** info, void** bits, ZelProgressProc progress) {
  if (int32_t r = page::loadThumb(page, progress)) return r;
  BITMAPINFOHEADER* header = nullptr;
  void* data = nullptr;
  if (int32_t r = pgmem::dibits(page->thumb, true, header, data)) return r;
  *info = header;
  *bits = data;
  return 0;
}

// (a x b x 10 / c + 5) / 10: a length on the axis of lower resolution c in
// pixels of the higher one b.
int64_t stretched(int64_t a, int64_t b, int64_t c) { return (a * b * 10 / c + 5) / 10; }

// Lengths in square pixels at the higher of two resolutions: the axis of
// the lower one stretched.
struct Square {
  // The horizontal and vertical resolutions of the source.
  uint32_t x, y;
  // A resolution of 0 counts as equal. That keeps stretched from dividing by zero and leaves such
  // a page's lengths unchanged.
  bool equal() const { return x == y || !x || !y; }
  uint32_t higher() const { return std::max(x, y); }
  // At most one axis changes. With x 200 and y 300, a width of 101 gives 101 x 300 x 10 / 200 =
  // 1515, then (1515 + 5) / 10 = 152, which is 151.5 rounded up; heights stay as they are.
  int64_t h(int64_t v) const { return !equal() && x < y ? stretched(v, y, x) : v; }
  int64_t v(int64_t v) const { return !equal() && y < x ? stretched(v, x, y) : v; }
};

// Writes the page header inside the block, and does nothing if the block has no data.
void setSquare(II_MEMBLK& block, uint32_t resolution) {
  if (auto* head = static_cast<II_PGIMGINFO*>(pgmem::data(block))) head->dwXRes = head->dwYRes = resolution;
}

}  // namespace
}  // namespace zel::display

namespace zel {

// At 200 by 400 dpi, a page of 1000 by 3000 pixels becomes 2000 by 3000, and its header is then
// set to 400 for both axes. Without that last step the header would still describe unequal pixels,
// and lengths derived from it would be stretched a second time.
int32_t pageview::squareCopy(II_MEMBLK& full, const II_PGIMGINFO& h, int32_t mode, II_MEMBLK& out) {
  using display::Square;
  const Square sq{h.dwXRes, h.dwYRes};
  if (sq.equal()) return ZelILibPgMemCopyArea(&full, &out, nullptr, nullptr);
  if (int32_t r = ZelILibPgMemResolutionConvert(&full, &out, mode, uint32_t(sq.h(h.dwNumHPxl)),
                                                uint32_t(sq.v(h.dwNumVPxl)), nullptr))
    return r;
  display::setSquare(out, sq.higher());
  return 0;
}

}  // namespace zel

namespace zel::display {
namespace {

// Cuts the rectangle straight from the page when no annotations are wanted. With annotations it
// converts the whole page, draws on that copy and cuts afterwards. The output is filled only on
// success.
int32_t rectCopy(ZelImgHandle* image, int32_t pageNo, const RECT* rect, bool annotations, II_MEMBLK& out) {
  ZelPageImg* page = nullptr;
  if (int32_t r = image::page(image, pageNo, &page)) return r;
  // Unmaps the page on every return below, a failed load included. Being declared before the
  // working blocks, it is destroyed after them.
  struct Unmap {
    ZelPageImg* p;
    ~Unmap() { page::unmap(p, true); }
  } unmapAtEnd{page};
  if (int32_t r = page::load(page, 1, nullptr)) return r;
  II_MEMBLK& full = page->full;
  const II_PGIMGINFO* head = pgmem::pageHead(full);
  if (!head) return ZEL_FLIB_NO_DATA;
  const II_PGIMGINFO h = *head;
  ic::Area a;
  const pageview::Rect given(rect);
  // From here on the area lies inside the image and is at least one pixel in each direction, so
  // the casts and sums below work on clipped values.
  if (!ic::clip(given.get(), h.dwNumHPxl, h.dwNumVPxl, a)) return ZEL_ILIB_COPY_AREA;
  const Square sq{h.dwXRes, h.dwYRes};
  const int32_t mode = h.dwImgType == IC_BW ? 2 : 1;
  // The rectangle in square pixels.
  const int32_t square[4] = {int32_t(sq.h(a.x)), int32_t(sq.v(a.y)), int32_t(sq.h(int64_t(a.x) + a.width)),
                             int32_t(sq.v(int64_t(a.y) + a.height))};
  // Sizes are the difference of two converted edges, not a converted width, so adjoining
  // rectangles meet without gap or overlap. At 200 by 300 dpi, pixel 1 runs from 2 to 3 and is 1
  // wide, while converting its width of 1 alone would give 2. The lower bound of 1 rules out an
  // empty result.
  const uint32_t width = uint32_t(std::max(square[2] - square[0], 1)),
                 height = uint32_t(std::max(square[3] - square[1], 1));
  OwnedBlock made;
  if (!annotations) {
    const int32_t cut[4] = {int32_t(a.x), int32_t(a.y), int32_t(a.x + a.width), int32_t(a.y + a.height)};
    if (sq.equal()) {
      if (int32_t r = ZelILibPgMemCopyArea(&full, made.get(), cut, nullptr)) return r;
    } else {
      // The target rectangle covers the whole new block, so the cut is scaled to fill exactly
      // width by height; the header then gets the common resolution.
      const int32_t whole[4] = {0, 0, int32_t(width), int32_t(height)};
      if (int32_t r = ZelILibPgMemCopyRectToRect(&full, made.get(), mode, width, height, cut, whole, nullptr)) return r;
      setSquare(made.b, sq.higher());
    }
    made.handOut(out);
    return 0;
  }
  ZelAntInfo* own = nullptr;
  if (int32_t r = page::loadAntInfo(page, &own)) return r;
  // The working copy of the whole page in square pixels, drawn into in the
  // order footer, header, page.
  OwnedBlock work;
  // The entire page is converted even for a small rectangle, so the cost of this path follows the
  // page size.
  if (int32_t r = pageview::squareCopy(full, h, mode, work.b)) return r;
  for (ZelAntInfo* info : {image->footer, image->header, own}) {
    // The original resolutions and pixel counts are passed separately because the header of a
    // stretched copy no longer carries them.
    if (int32_t r = antburn::draw(info, work.b, h.dwXRes, h.dwYRes, h.dwNumHPxl, h.dwNumVPxl)) return r;
  }
  // The working copy is already in square pixels, so the converted rectangle is used here, not the
  // one in source pixels.
  if (int32_t r = ZelILibPgMemCopyArea(work.get(), made.get(), square, nullptr)) return r;
  made.handOut(out);
  return 0;
}

// A missing page image is reported before the outside library is called. No progress is passed for
// the loading.
int32_t reducedGrey(ZelImgHandle* image, int32_t pageNo, bool full, BITMAPINFOHEADER** info, void** bits,
                    int32_t factor) {
  II_MEMBLK* block = nullptr;
  if (int32_t r = pageview::chosen(image, pageNo, full, block, nullptr)) return r;
  return ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(block, factor, info, bits);
}

// Unlike in drawing, width and height go on as given, negative values included.
int32_t reducedBw(ZelImgHandle* image, int32_t pageNo, bool full, int32_t width, int32_t height,
                  BITMAPINFOHEADER** info, void** bits) {
  II_MEMBLK* block = nullptr;
  if (int32_t r = pageview::chosen(image, pageNo, full, block, nullptr)) return r;
  return ZelTnLibResolutionConvertBwByPgImgInfoMem(block, width, height, info, bits);
}

}  // namespace
}  // namespace zel::display

namespace display = zel::display;

NV_ENTRY int32_t ZelILGetBitmapInfoFromImg(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                           int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                           int32_t gray, ZelProgressProc progress) {
  display::clear(info, bits);
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return display::drawing(image, pageNo, full != 0, rect, width, height, info, bits, gray != 0, progress);
  });
}

NV_ENTRY int32_t ZelILGetDirectBitmapInfoFromImg(ZelImgHandle* image, int32_t pageNo, int32_t full,
                                                 BITMAPINFOHEADER** info, void** bits, ZelProgressProc progress) {
  display::clear(info, bits);
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&]() -> int32_t {
    // Both pointers are required because both are written at the end without a test.
    if (!info || !bits) return ZEL_FLIB_NO_DATA;
    II_MEMBLK* block = nullptr;
    if (int32_t r = zel::pageview::chosen(image, pageNo, full != 0, block, progress)) return r;
    BITMAPINFOHEADER* header = nullptr;
    void* data = nullptr;
    if (int32_t r = zel::pgmem::dibits(*block, false, header, data)) return r;
    *info = header;
    *bits = data;
    return 0;
  });
}

NV_ENTRY int32_t ZelILGetThumbBitmapInfoFromImg(ZelImgHandle* image, int32_t pageNo, BITMAPINFOHEADER** info,
                                                void** bits, ZelProgressProc progress) {
  display::clear(info, bits);
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&]() -> int32_t {
    // Tested here because thumbOf writes through both pointers unconditionally.
    if (!info || !bits) return ZEL_FLIB_NO_DATA;
    ZelPageImg* page = nullptr;
    if (int32_t r = zel::image::page(image, pageNo, &page)) return r;
    return display::thumbOf(page, info, bits, progress);
  });
}

NV_ENTRY int32_t ZelILGetThumbBitmapInfoFromTrashBox(ZelImgHandle* image, int32_t pageNo, BITMAPINFOHEADER** info,
                                                     void** bits) {
  display::clear(info, bits);
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&]() -> int32_t {
    if (!info || !bits) return ZEL_FLIB_NO_DATA;
    ZelPageList* trash = nullptr;
    ZelPageImg* page = nullptr;
    // The page number counts within the trash list, not among the image's own pages.
    if (int32_t r = zel::image::trash(image, &trash)) return r;
    if (int32_t r = zel::pagelist::get(trash, pageNo, &page)) return r;
    return display::thumbOf(page, info, bits, nullptr);
  });
}

NV_ENTRY int32_t ZelILGetPageImageInfoFromImg(ZelImgHandle* image, int32_t pageNo, int32_t full, int32_t* imgType,
                                              int32_t* width, int32_t* height, int32_t* xDpi, int32_t* yDpi,
                                              uint32_t* imageBytes, ZelProgressProc progress) {
  // Each output is optional and is set to 0 first, so after a failure the caller reads zeros and
  // not old values.
  for (int32_t* p : {imgType, width, height, xDpi, yDpi})
    if (p) *p = 0;
  if (imageBytes) *imageBytes = 0;
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&]() -> int32_t {
    ZelPageImg* page = nullptr;
    if (int32_t r = zel::image::page(image, pageNo, &page)) return r;
    II_PGIMGINFO head;
    // Any nonzero flag asks for image 1, the full-resolution one; 0 asks for image 2.
    if (int32_t r = zel::page::pageInfo(page, full ? 1 : 2, head, progress)) return r;
    if (imgType) *imgType = int32_t(head.dwImgType);
    if (width) *width = int32_t(head.dwNumHPxl);
    if (height) *height = int32_t(head.dwNumVPxl);
    if (xDpi) *xDpi = int32_t(head.dwXRes);
    if (yDpi) *yDpi = int32_t(head.dwYRes);
    if (imageBytes) *imageBytes = head.dwImgSize;
    return 0;
  });
}

NV_ENTRY int32_t ZelILGetPgImgInfoMemInRect(ZelImgHandle* image, int32_t pageNo, const RECT* rect, int32_t annotations,
                                            ZelPgImgInfoMem* out) {
  // Emptied before the guarded part, so a failed copy hands back a block with nothing in it.
  if (out) *out = II_MEMBLK{};
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_DATA;
    return display::rectCopy(image, pageNo, rect, annotations != 0, *out);
  });
}

NV_ENTRY int32_t ZelILResolutionConvertGrayFromBw(ZelImgHandle* image, int32_t pageNo, int32_t full,
                                                  BITMAPINFOHEADER** info, void** bits, int32_t factor) {
  display::clear(info, bits);
  // These two entries report memory failure with the resolution library's code, not the ZEL_ILIB
  // one used by the entries above.
  return plat::guardedEntry(ZEL_TNLIB_NO_MEMORY,
                            [&] { return display::reducedGrey(image, pageNo, full != 0, info, bits, factor); });
}

NV_ENTRY int32_t ZelILResolutionConvertBw(ZelImgHandle* image, int32_t pageNo, int32_t full, int32_t width,
                                          int32_t height, BITMAPINFOHEADER** info, void** bits) {
  display::clear(info, bits);
  return plat::guardedEntry(ZEL_TNLIB_NO_MEMORY,
                            [&] { return display::reducedBw(image, pageNo, full != 0, width, height, info, bits); });
}
