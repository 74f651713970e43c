// Corrections of a page's full-resolution image with their undo records:
// the page's files are kept in a snapshot record, the correction library
// makes the new image into a block of its own, and the page installs it
// with a new display image and thumbnail.
#include <plat/export.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_correction.h>

#include <functional>

#include "document/image.h"
#include "document/page_store.h"
#include "corrections/page_view.h"
#include "corrections/pg_correction.h"
#include "document/pgmem.h"
#include "document/undo.h"
#include "document/undo_recording.h"

namespace zel::correct {
namespace {

using pageview::OwnedBlock;

// The new image of a correction from the loaded full-resolution block.
using Step = std::function<int32_t(II_MEMBLK& full, const II_PGIMGINFO& head, II_MEMBLK& out, ZelProgressProc)>;

// The page record's part of a correction: snapshot, step, install, and the
// record at the head of the list.
int32_t correctPage(ZelImgHandle* image, ZelPageImg* page, UndoList& list, const Step& step, ZelProgressProc progress) {
  // The full-resolution image has to be loaded before anything else, since its header and its
  // pixels are both read from page->full.
  if (int32_t r = page::load(page, 1, progress)) return r;
  const II_PGIMGINFO* head = pgmem::pageHead(page->full);
  if (!head) return ZEL_FLIB_NO_DATA;
  // Taken by value, so the step is given the header as it stood before the record was made,
  // whatever later happens to the page's block.
  const II_PGIMGINFO before = *head;
  ZelUndoItem* record = nullptr;
  // Made before the step runs, because the record has to hold the page as it was. Every way out
  // from here on must either list the record, delete it or apply it.
  if (int32_t r = undo::create(&record, 1, 1, page)) return r;
  OwnedBlock made;
  // The step writes into a block apart from the page's own, and replaceImage is reached only if it
  // returned 0. A refusing step therefore never gets as far as changing which image the page
  // holds.
  int32_t r = step(page->full, before, made.b, progress);
  if (!r) {
    II_MEMBLK installed{};
    made.handOut(installed);
    r = page::replaceImage(page, &installed, progress);
  }
  // The record has not entered the list yet, so deleting it is enough to leave the list as it was.
  if (r) {
    ZelILDeleteUndoEx(record);
    return r;
  }
  // The page already has its new image at this point. If the list will not take the record, the
  // record is applied instead of just deleted, to put the old image back, and the list's error is
  // returned.
  if ((r = ZelILAddUndoItemToTop(list.list(), record))) {
    ZelILUndoEx(image, record);
    return r;
  }
  return 0;
}

// The undo list is prepared before the page is looked up, so a list that cannot be prepared stops
// the call before any image is loaded. The list is finished only after the page and its record are
// both in place; each failure returns earlier.
int32_t run(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo, const Step& step, ZelProgressProc progress) {
  UndoList list(undo);
  if (int32_t r = list.prepare()) return r;
  ZelPageImg* page = nullptr;
  if (int32_t r = image::page(image, pageNo, &page)) return r;
  if (int32_t r = correctPage(image, page, list, step, progress)) return r;
  list.finish();
  return 0;
}

// A step that refuses a page that already has `type`.
Step unless(uint32_t type, Step step) {
  // Type and step are captured by value because the wrapper is returned and outlives both
  // parameters. The test runs inside the step, after the page is loaded and its record made, so a
  // refusal takes the ordinary failure path in correctPage, which deletes the record.
  return [type, step](II_MEMBLK& full, const II_PGIMGINFO& head, II_MEMBLK& out, ZelProgressProc progress) {
    return head.dwImgType == type ? ZEL_PAGE_SAME_TYPE : step(full, head, out, progress);
  };
}

}  // namespace

// Only 16M-colour images take the 256-grey conversion; every other type, black and white included,
// goes to the general one. An image that is already grey is not filtered out here, so callers do
// that first.
int32_t toGrey(II_MEMBLK& block, const II_PGIMGINFO& head, II_MEMBLK& out, const int32_t* rect,
               ZelProgressProc progress) {
  return head.dwImgType == IC_RGB16M ? ZelILibPgMemConvertTo256Gray(&block, &out, rect, 0, progress)
                                     : ZelILibPgMemConvertToGray(&block, &out, rect, progress);
}

// Methods 1 and 2 are named and everything else, 0 included, falls through to the plain threshold.
// An unknown method number is therefore not an error.
int32_t bwOfGrey(II_MEMBLK& grey, II_MEMBLK& out, const int32_t* rect, const ZelBWMethodInfo& m,
                 ZelProgressProc progress) {
  if (m.method == 1) return ZelILibPgMemConvertToBWDith(&grey, &out, rect, int32_t(m.ditherPattern), progress);
  // Any nonzero setting counts as 1, so a value such as 65536 is not lost when narrowed to 16
  // bits.
  if (m.method == 2) return ZelILibPgMemConvertToBWErrDith(&grey, &out, rect, int16_t(m.random != 0), progress);
  return ZelILibPgMemConvertToBW(&grey, &out, rect, m.thresholdLevel, int32_t(m.thresholdScale), progress);
}

int32_t toBW(II_MEMBLK& block, const II_PGIMGINFO& head, II_MEMBLK& out, const int32_t* rect, const ZelBWMethodInfo& m,
             ZelProgressProc progress) {
  if (head.dwImgType == IC_BW) return ZEL_PAGE_SAME_TYPE;
  // A grey source needs no intermediate image, so the rectangle is applied directly by the final
  // conversion.
  if (head.dwImgType == IC_GRAY256) return bwOfGrey(block, out, rect, m, progress);
  OwnedBlock grey;
  // The rectangle is used up here: the grey block holds just that part, so the next call gets a
  // null rectangle. With left 100 and top 50 given, a second use would shift by 100 and 50 again
  // inside the smaller block. Progress is left out as well, so the callback hears from the second
  // conversion only.
  if (int32_t r = toGrey(block, head, grey.b, rect, nullptr)) return r;
  return bwOfGrey(grey.b, out, nullptr, m, progress);
}

}  // namespace zel::correct

namespace correct = zel::correct;

// Capturing by reference is enough because the step is called before run returns. The null
// rectangle stands for the whole page, and the level pointers go on without being read here. The
// other entries that go through run follow the same pattern.
NV_ENTRY int32_t ZelILColorCorrection(ZelImgHandle* image, int32_t pageNo, const IC_FRACTION* level1,
                                      const IC_FRACTION* level2, const IC_FRACTION* level3, ZelIdxInfo** undo,
                                      ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return correct::run(
        image, pageNo, undo,
        [&](II_MEMBLK& full, const II_PGIMGINFO&, II_MEMBLK& out, ZelProgressProc p) {
          return zel::ZelILibPgMemColorCorrection(&full, &out, nullptr, level1, level2, level3, p);
        },
        progress);
  });
}

NV_ENTRY int32_t ZelILGammaCorrection(ZelImgHandle* image, int32_t pageNo, const IC_FRACTION* level1,
                                      const IC_FRACTION* level2, const IC_FRACTION* level3, const IC_FRACTION* level4,
                                      const IC_FRACTION* level5, ZelIdxInfo** undo, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return correct::run(
        image, pageNo, undo,
        [&](II_MEMBLK& full, const II_PGIMGINFO&, II_MEMBLK& out, ZelProgressProc p) {
          return zel::ZelILibPgMemGammaCorrection(&full, &out, nullptr, level1, level2, level3, level4, level5, p);
        },
        progress);
  });
}

// Both settings are narrowed or reinterpreted on the way: mode keeps its low 16 bits, and strength
// becomes unsigned, so callers must pass 0 or more; -1 would arrive as 4294967295.
NV_ENTRY int32_t ZelILMTFCorrection(ZelImgHandle* image, int32_t pageNo, int32_t mode, int32_t strength,
                                    ZelIdxInfo** undo, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return correct::run(
        image, pageNo, undo,
        [&](II_MEMBLK& full, const II_PGIMGINFO&, II_MEMBLK& out, ZelProgressProc p) {
          return zel::ZelILibPgMemMTFCorrection(&full, &out, nullptr, int16_t(mode), uint32_t(strength), p);
        },
        progress);
  });
}

NV_ENTRY int32_t ZelILMedianFiltering(ZelImgHandle* image, int32_t pageNo, int32_t parameter, ZelIdxInfo** undo,
                                      ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return correct::run(
        image, pageNo, undo,
        [&](II_MEMBLK& full, const II_PGIMGINFO&, II_MEMBLK& out, ZelProgressProc p) {
          return zel::ZelILibPgMemMedianFiltering(&full, &out, nullptr, uint32_t(parameter), p);
        },
        progress);
  });
}

// Spelled out instead of going through run because one rotation makes two records, for the
// annotations and for the page, and both must enter the same list before it is finished. The
// page's record ends up on top.
NV_ENTRY int32_t ZelILRotation(ZelImgHandle* image, int32_t pageNo, int32_t turn, ZelIdxInfo** undo,
                               ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&]() -> int32_t {
    zel::UndoList list(undo);
    if (int32_t r = list.prepare()) return r;
    ZelPageImg* page = nullptr;
    if (int32_t r = zel::image::page(image, pageNo, &page)) return r;
    // The annotations turn first, recorded behind the page's record; none
    // are there before the page's image was first loaded.
    ZelAntInfo* info = nullptr;
    if (int32_t r = zel::page::loadAntInfo(page, &info)) return r;
    ZelUndoItem* annotations = nullptr;
    if (info) {
      // Created before the turn, so it holds the annotations in their old position.
      if (int32_t r = ZelILCreateAntUndoInfo(&annotations, 1, info)) return r;
      int32_t r = AntRotateAll(info, turn);
      if (!r) r = ZelILAddUndoItemToTop(list.list(), annotations);
      if (r) {
        // The copy in the record puts back what a part-way turn changed.
        ZelILUndoEx(image, annotations);
        return r;
      }
    }
    const correct::Step step = [&](II_MEMBLK& full, const II_PGIMGINFO&, II_MEMBLK& out, ZelProgressProc p) {
      return zel::ZelILibPgMemRotationBySimpleAngle(&full, &out, nullptr, uint32_t(turn), p);
    };
    // If the page fails, its own record is not in the list, but the annotations are already turned
    // and theirs is.
    if (int32_t r = correct::correctPage(image, page, list, step, progress)) {
      if (annotations) {
        // The annotations' record is entry 1, the top, because nothing was added after it. It
        // leaves the list first and is then applied to turn the annotations back.
        ZelILDeleteIdxItem(list.list(), 1);
        ZelILUndoEx(image, annotations);
      }
      return r;
    }
    list.finish();
    return 0;
  });
}

NV_ENTRY int32_t ZelILConvertToBW(ZelImgHandle* image, int32_t pageNo, const ZelBWMethodInfo* method, ZelIdxInfo** undo,
                                  ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&]() -> int32_t {
    // A null method selects a fixed set in which only one member, 100, is nonzero. The local copy
    // outlives the step that refers to it.
    const ZelBWMethodInfo m = method ? *method : ZelBWMethodInfo{0, 0, 0, 100, 0};
    return correct::run(
        image, pageNo, undo,
        [&](II_MEMBLK& full, const II_PGIMGINFO& head, II_MEMBLK& out, ZelProgressProc p) {
          return correct::toBW(full, head, out, nullptr, m, p);
        },
        progress);
  });
}

// The type check keeps grey pages away from toGrey, which would convert them again.
NV_ENTRY int32_t ZelILConvertTo256Gray(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo,
                                       ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return correct::run(
        image, pageNo, undo,
        correct::unless(IC_GRAY256, [](II_MEMBLK& full, const II_PGIMGINFO& head, II_MEMBLK& out,
                                       ZelProgressProc p) { return correct::toGrey(full, head, out, nullptr, p); }),
        progress);
  });
}

NV_ENTRY int32_t ZelILConvertTo16MRGB(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo,
                                      ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return correct::run(image, pageNo, undo,
                        correct::unless(IC_RGB16M,
                                        [](II_MEMBLK& full, const II_PGIMGINFO&, II_MEMBLK& out, ZelProgressProc p) {
                                          return zel::ZelILibPgMemConvertTo16MRGB(&full, &out, nullptr, p);
                                        }),
                        progress);
  });
}

NV_ENTRY int32_t ZelILInvert(ZelImgHandle* image, int32_t pageNo, ZelIdxInfo** undo, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return correct::run(
        image, pageNo, undo,
        [](II_MEMBLK& full, const II_PGIMGINFO&, II_MEMBLK& out, ZelProgressProc p) {
          return zel::ZelILibPgMemInvert(&full, &out, nullptr, p);
        },
        progress);
  });
}

NV_ENTRY int32_t ZelILRotationByAngle(ZelImgHandle* image, int32_t pageNo, double angle, ZelIdxInfo** undo,
                                      ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&] {
    return correct::run(
        image, pageNo, undo,
        [&](II_MEMBLK& full, const II_PGIMGINFO&, II_MEMBLK& out, ZelProgressProc p) {
          return zel::ZelILibPgMemRotationByAngle(&full, &out, angle, p);
        },
        progress);
  });
}

NV_ENTRY int32_t ZelILDetectionSlantAngle(ZelImgHandle* image, int32_t pageNo, double* angle,
                                          ZelProgressProc progress) {
  // Cleared ahead of the work, so a caller who ignores the return code reads 0 after a failed page
  // lookup or load.
  if (angle) *angle = 0;
  return plat::guardedEntry(ZEL_ILIB_NO_MEMORY, [&]() -> int32_t {
    II_MEMBLK* block = nullptr;
    // Measures the full-resolution image. Nothing on the page is changed, so there is no undo list
    // and no record.
    if (int32_t r = zel::pageview::chosen(image, pageNo, true, block, progress)) return r;
    return zel::ZelILibPgMemDetectionSlantAngle(block, angle, progress);
  });
}
