// Previews of the corrections: the correction of a rectangle of the chosen
// image into a block of its own, shown as a DIB of the requested size; the
// page itself is not touched.
#include <plat/export.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_correction.h>

#include <algorithm>
#include <functional>

#include "corrections/page_view.h"
#include "corrections/pg_correction.h"
#include "document/pgmem.h"

namespace zel::preview {
namespace {

using pageview::OwnedBlock;

// The corrected block of a preview (its rectangle), from the chosen block.
using Step = std::function<int32_t(II_MEMBLK& chosen, const II_PGIMGINFO& head, const int32_t* rect, II_MEMBLK& out,
                                   ZelProgressProc)>;

// The page's block is only read: step writes into a block of its own, and that block becomes the
// DIB. The rectangle is applied by step, so the DIB conversion gets a null one; applying it twice
// would cut at page coordinates from a block that already starts at the rectangle's corner.
int32_t run(ZelImgHandle* image, int32_t pageNo, bool full, const RECT* rect, int32_t width, int32_t height,
            BITMAPINFOHEADER** info, void** bits, const Step& step, ZelProgressProc progress) {
  // Cleared before anything can fail, so a caller that gets an error code finds null here and not
  // an old pointer.
  if (info) *info = nullptr;
  if (bits) *bits = nullptr;
  II_MEMBLK* block = nullptr;
  if (int32_t r = pageview::chosen(image, pageNo, full, block, progress)) return r;
  const II_PGIMGINFO* head = pgmem::pageHead(*block);
  if (!head) return ZEL_FLIB_NO_DATA;
  // Taken by value, so the step can read the type without relying on a pointer into the page's
  // block.
  const II_PGIMGINFO h = *head;
  const pageview::Rect area(rect);
  // The corrected copy lives for this call only.
  const pgmem::InMemoryBlocks inMemory;
  // Declared after inMemory and therefore destroyed before it; the returns below release the
  // corrected block, also when the DIB could not be made.
  OwnedBlock shown;
  if (int32_t r = step(*block, h, area.get(), shown.b, progress)) return r;
  // A width or height of zero or less becomes 0, which the DIB code reads as the block's own size
  // on that axis. For a 300 by 200 block, a request of 150 by -1 gives 150 by 200, so proportions
  // are the caller's concern.
  return ZelILibPgMemToDib(shown.get(), info, bits, nullptr, 1, uint32_t(std::max(width, 0)),
                           uint32_t(std::max(height, 0)), progress);
}

// 256 greys of a black-and-white block when asked; the block as it is
// otherwise.
int32_t greyWhenAsked(OwnedBlock& block, bool bw, bool gray, const int32_t* rect, II_MEMBLK& out,
                      ZelProgressProc progress) {
  if (bw && gray) return ZelILibPgMemConvertToGray(block.get(), &out, rect, progress);
  if (rect) return ZelILibPgMemCopyArea(block.get(), &out, rect, progress);
  // With nothing to cut or convert, the block changes owner without a copy; handOut empties the
  // holder, whose destructor would otherwise release what out now refers to.
  block.handOut(out);
  return 0;
}

}  // namespace
}  // namespace zel::preview

namespace preview = zel::preview;

NV_ENTRY int32_t ZelILColorCorrectionForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                                int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                                const IC_FRACTION* level1, const IC_FRACTION* level2,
                                                const IC_FRACTION* level3, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    // The step captures by reference, which holds because run calls it before returning and does
    // not keep it.
    return preview::run(
        image, pageNo, full != 0, rect, width, height, info, bits,
        [&](II_MEMBLK& b, const II_PGIMGINFO&, const int32_t* r, II_MEMBLK& out, ZelProgressProc p) {
          return zel::ZelILibPgMemColorCorrection(&b, &out, r, level1, level2, level3, p);
        },
        progress);
  });
}

NV_ENTRY int32_t ZelILGammaCorrectionForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                                int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                                const IC_FRACTION* level1, const IC_FRACTION* level2,
                                                const IC_FRACTION* level3, const IC_FRACTION* level4,
                                                const IC_FRACTION* level5, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return preview::run(
        image, pageNo, full != 0, rect, width, height, info, bits,
        [&](II_MEMBLK& b, const II_PGIMGINFO&, const int32_t* r, II_MEMBLK& out, ZelProgressProc p) {
          // The five levels become one tone correction before the rectangle is copied, so levels
          // that are refused cost no copy.
          return zel::ZelILibPgMemGammaCorrection(&b, &out, r, level1, level2, level3, level4, level5, p);
        },
        progress);
  });
}

NV_ENTRY int32_t ZelILMTFCorrectionForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                              int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                              int32_t mode, int32_t strength, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return preview::run(
        image, pageNo, full != 0, rect, width, height, info, bits,
        [&](II_MEMBLK& b, const II_PGIMGINFO&, const int32_t* r, II_MEMBLK& out, ZelProgressProc p) {
          // Only the low 16 bits of mode are passed on, and a negative strength arrives as a large
          // unsigned number: -1 becomes 4294967295.
          return zel::ZelILibPgMemMTFCorrection(&b, &out, r, int16_t(mode), uint32_t(strength), p);
        },
        progress);
  });
}

NV_ENTRY int32_t ZelILMedianFilteringForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                                int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                                int32_t parameter, int32_t gray, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return preview::run(
        image, pageNo, full != 0, rect, width, height, info, bits,
        [&](II_MEMBLK& b, const II_PGIMGINFO& h, const int32_t* r, II_MEMBLK& out, ZelProgressProc p) -> int32_t {
          // An intermediate result: released here when the filter fails or once a grey copy was
          // made from it, handed out otherwise.
          preview::OwnedBlock filtered;
          if (int32_t e = zel::ZelILibPgMemMedianFiltering(&b, filtered.get(), r, uint32_t(parameter), p)) return e;
          // The rectangle is null because filtered holds nothing else: columns 100 to 199 of the
          // page are columns 0 to 99 here. The type tested is the page's, which the filter keeps.
          return preview::greyWhenAsked(filtered, h.dwImgType == IC_BW, gray != 0, nullptr, out, p);
        },
        progress);
  });
}

NV_ENTRY int32_t ZelILConvertToBWForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                            int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                            const ZelBWMethodInfo* method, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    const ZelBWMethodInfo m = method ? *method : ZelBWMethodInfo{0, 0, 0, 100, 0};
    return preview::run(
        image, pageNo, full != 0, rect, width, height, info, bits,
        [&](II_MEMBLK& b, const II_PGIMGINFO& h, const int32_t* r, II_MEMBLK& out, ZelProgressProc p) {
          return zel::correct::toBW(b, h, out, r, m, p);
        },
        progress);
  });
}

NV_ENTRY int32_t ZelILRotationByAngleForPreview(ZelImgHandle* image, int32_t pageNo, int32_t full, const RECT* rect,
                                                int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits,
                                                double angle, int32_t gray, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return preview::run(
        image, pageNo, full != 0, rect, width, height, info, bits,
        [&](II_MEMBLK& b, const II_PGIMGINFO& h, const int32_t* r, II_MEMBLK& out, ZelProgressProc p) -> int32_t {
          // The whole image turns; the rectangle is cut from the result.
          preview::OwnedBlock turned;
          // The turn keeps width and height, as the operation sets no other size, so the caller's
          // rectangle fits the turned image as it fits the page.
          if (int32_t e = zel::ZelILibPgMemRotationByAngle(&b, turned.get(), angle, p)) return e;
          return preview::greyWhenAsked(turned, h.dwImgType == IC_BW, gray != 0, r, out, p);
        },
        progress);
  });
}
