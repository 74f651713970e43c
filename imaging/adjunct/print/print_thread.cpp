// The print worker: prints the entries of the job as they are handed over,
// one page at a time, and ends or aborts the spooler document.
#include <chrono>
#include <cstring>

#include "../src/memblk_ops.h"
#include "../src/page_operations.h"
#include "../src/state.h"
#include "print_state.h"

namespace adjunct::print {

namespace {

using namespace std::chrono_literals;

void workerLog(const char* text) { trace(std::string("\t\tPrintRtnPageImagePrintThread() : ") + text); }

// Adding a half and cutting off the fraction rounds correctly for positive values only, such as
// the sizes passed here: 2.5 gives 3.
int32_t rndTurn(double v) { return static_cast<int32_t>(v + 0.5); }

// The worker's own view of the job, apart from the published bThreadStatus. Waiting means no entry
// is due, before the start or after the last page; data means the job has entries that have not
// been handed over yet.
enum : int { kLocalWaiting = 0, kLocalPrinting = 1, kLocalData = 2, kLocalFinished = 3 };

// A page image turned by `kind` (3 a quarter turn counter-clockwise, 2 a
// half turn) in new global memory; null when the turn fails.
II_PGIMGINFO* turnedPage(const II_PGIMGINFO* page, uint32_t kind) {
  const CommSubState& st = commSubState();
  // The turn needs both runtime functions. Without either one the caller falls back to the
  // unturned page.
  if (!st.rt.bytesOf1Line || !st.rt.rotationBySimpleAngle) return nullptr;
  const bool quarter = kind == 3;
  const uint32_t w = quarter ? page->dwNumVPxl : page->dwNumHPxl;
  const uint32_t h = quarter ? page->dwNumHPxl : page->dwNumVPxl;
  // Lines are padded to a multiple of four bytes: 10 bytes become 12.
  const uint32_t bpl = (st.rt.bytesOf1Line(page->dwImgType, w) + 3) / 4 * 4;
  const uint64_t bytes = uint64_t(bpl) * h;
  // The product is formed in 64 bits and limited to 2 GiB, so that it fits the 32-bit size fields
  // below.
  if (bpl == 0 || bytes > (uint64_t(1) << 31)) return nullptr;
  auto* turned = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(II_PGIMGINFO_BLOCK(bytes)));
  if (!turned) return nullptr;
  turned->dwSize = uint32_t(II_PGIMGINFO_BLOCK(bytes));
  turned->dwImgType = page->dwImgType;
  turned->dwBpp = page->dwBpp;
  turned->wNumColors = page->wNumColors;
  std::memcpy(turned->byPalette, page->byPalette, sizeof turned->byPalette);
  turned->dwChannelOrder = page->dwChannelOrder;
  turned->dwBottomUp = page->dwBottomUp;
  // A quarter turn swaps the resolutions along with the pixel counts, so the page keeps its
  // physical size.
  turned->dwXRes = quarter ? page->dwYRes : page->dwXRes;
  turned->dwYRes = quarter ? page->dwXRes : page->dwYRes;
  turned->dwNumHPxl = w;
  turned->dwNumVPxl = h;
  turned->dwImgSize = uint32_t(bytes);
  turned->dwLineBytes = bpl;
  turned->dwNumLines = h;
  // The whole buffer starts out white, so any byte the rotation does not write, such as line
  // padding, prints as paper.
  std::memset(turned->byBits, whiteFillByte(page->dwBpp, page->wNumColors, page->byPalette), size_t(bytes));
  IC_MEMINFO src{uint16_t(page->dwImgType), int16_t(page->dwChannelOrder), int16_t(page->dwBottomUp), 0, 0,
                 page->dwNumHPxl, page->dwNumVPxl, const_cast<uint8_t*>(page->byBits), page->dwLineBytes,
                 page->dwNumLines};
  IC_MEMINFO dst{uint16_t(page->dwImgType), int16_t(page->dwChannelOrder), int16_t(page->dwBottomUp), 0, 0, w, h,
                 turned->byBits, bpl, h};
  // Any result other than 0 is a failure, and the new block is freed here because the caller sees
  // only null.
  if (st.rt.rotationBySimpleAngle(kind, &src, &dst, nullptr) != 0) {
    iiGlobalFree(turned);
    return nullptr;
  }
  return turned;
}

// Counts the item slots of all areas, so an annotation block that exists but holds no items does
// not cause any drawing work.
bool hasItems(II_ANNOINFO* info) {
  if (!info) return false;
  uint64_t items = 0;
  for (uint32_t a = 0; a < areaSlots(info); ++a)
    if (II_ANNOAREA* area = annoAreaOf(&info->Area[a])) items += itemSlots(area);
  return items > 0;
}

bool landscapeDevMode() {
  plat::spool::DevSettings mode;
  // When no settings can be found the paper counts as portrait.
  return currentDevMode(mode) && mode.orientation == plat::spool::kLandscape;
}

// Prints entry n; false when the job must abort.
bool printEntry(uint32_t n) {
  PrnJobInfo& p = prPgPrnInfo();
  if (!PrintRtnPageImagePrintStart(n)) return false;
  const PrnSetInfo& js = p.JobSet;
  II_PGINFO* page = p.pEntries[n].pPgInfo;
  // An entry without a page still passes through the frame and the page end below, so each started
  // page is also ended.
  if (page) {
    II_ANNOINFO* anno = annoInfoOf(&page->Anno);
    const II_PGIMGINFO* image = checkedPageImage(&page->PgImg);
    p.bAnnDraw = js.bAnnotation == 1 && hasItems(anno) ? 1 : 0;
    p.bPrnPosition = js.bPosition;
    II_PGIMGINFO* turned = nullptr;
    II_MEMBLK turnedAnno{};
    bool haveTurnedAnno = false;
    if (image) {
      const bool paperLandscape = landscapeDevMode();
      // Physical sizes are compared, not pixels: 2000 pixels at 400 dpi are 5 inches wide and 1100
      // pixels at 100 dpi are 11 inches high, so that page is portrait. A square page counts as
      // portrait.
      const bool pageLandscape = double(image->dwNumHPxl) / image->dwXRes > double(image->dwNumVPxl) / image->dwYRes;
      uint32_t kind = 0;
      uint8_t position = p.bPrnPosition;
      // With two pages a sheet a quarter turn is the normal case. Auto rotate changes it when
      // paper and page differ: a portrait page on landscape paper stays as it is, and a landscape
      // page on portrait paper gets a half turn, with its position turned to match.
      if (js.bNUp == 1) {
        if (js.bAutoRotate == 1 && paperLandscape && !pageLandscape) {
          kind = 0;
        } else if (js.bAutoRotate == 1 && !paperLandscape && pageLandscape) {
          kind = 2;
          position = halfTurnPosition(position);
        } else {
          kind = 3;
        }
      } else if (js.bAutoRotate == 1 && paperLandscape != pageLandscape && (js.bNUp == 2 || js.bSize == 0)) {
        // With one or four pages a sheet the page is turned only when auto rotate is on and the
        // orientations differ. With one page a sheet bSize must also be 0.
        kind = 3;
        position = quarterTurnPosition(position);
      }
      p.bPrnPosition = position;
      if (kind != 0) {
        turned = turnedPage(image, kind);
        bool ok = turned != nullptr;
        if (ok && p.bAnnDraw && anno) {
          uint32_t w = turned->dwNumHPxl, h = turned->dwNumVPxl;
          // Annotations are turned in a space with equal resolution on both axes, so the coarser
          // axis is stretched: a height of 1100 at 200 x 100 dpi becomes 1100 * 200 / 100 = 2200.
          if (turned->dwXRes > turned->dwYRes) h = uint32_t(rndTurn(double(h) * turned->dwXRes / turned->dwYRes));
          else if (turned->dwXRes < turned->dwYRes) w = uint32_t(rndTurn(double(w) * turned->dwYRes / turned->dwXRes));
          turnedAnno.dwSize = II_MEMBLK_SIZE;
          turnedAnno.dwKind = II_MEMBLK_GLOBAL;
          // The two rotation functions number their turns differently: kind 3 of the image is 2
          // here, and kind 2 is 1.
          ok = AnnotationRotateCopy(&turnedAnno, anno, kind == 3 ? 2 : 1, int32_t(w), int32_t(h)) != 0;
          haveTurnedAnno = ok;
          // A failed copy may have left some items behind, so the items and then the block are
          // released at once.
          if (!ok) fioFreeAnnoInfo(&turnedAnno, 0), MemBlkFree(&turnedAnno);
        }
        // When the image or its annotations cannot be turned, both are used unturned, so that they
        // never disagree. The job goes on.
        if (!ok) {
          iiGlobalFree(turned);
          turned = nullptr;
        }
      }
      const II_PGIMGINFO* printed = turned ? turned : image;
      II_ANNOINFO* drawn = haveTurnedAnno ? annoInfoOf(&turnedAnno) : anno;
      // When the print page image cannot be created, the entry goes on without its picture and the
      // job is not aborted. A failed copy to the device does abort it.
      if (PrintRtnCreatePrintPageImage(printed)) {
        PrintRtnDrawPageImageToPrintPageImage(printed);
        if (p.bAnnDraw) PrintRtnDrawAnnotationToPrintPageImage(page->dwPgNo, drawn);
        const bool copied = PrintRtnCopyPrintPageImageToDevice(n) != 0;
        // The print page image is deleted before the copy result is looked at, so it is gone on
        // both paths.
        PrintRtnDeletePrintPageImage();
        if (!copied) {
          iiGlobalFree(turned);
          if (haveTurnedAnno) fioFreeAnnoInfo(&turnedAnno, 0), MemBlkFree(&turnedAnno);
          if (js.bPageFrame == 1) PrintRtnDrawPageFrame(n);
          // The page is ended on the failing path too, before the caller learns that the job must
          // abort.
          PrintRtnPageImagePrintEnd(n);
          return false;
        }
      }
    }
    iiGlobalFree(turned);
    if (haveTurnedAnno) fioFreeAnnoInfo(&turnedAnno, 0), MemBlkFree(&turnedAnno);
  }
  if (js.bPageFrame == 1) PrintRtnDrawPageFrame(n);
  return PrintRtnPageImagePrintEnd(n) != 0;
}

// Takes a request: it is cleared only when it is still the one read, so
// that an abort written meanwhile is never lost.
void takeRequest(uint8_t seen) {
  prPgPrnInfo().bRequest.compare_exchange_strong(seen, kRequestNone, std::memory_order_acq_rel);
}

}  // namespace

void PrintRtnPageImagePrintThread() {
  PrnJobInfo& p = prPgPrnInfo();
  workerLog("Start.");
  p.bThreadStatus.store(kThreadWaiting, std::memory_order_release);
  int local = kLocalWaiting;
  bool abort = false;
  while (local != kLocalFinished && !abort) {
    // The acquire pairs with the submitter's release, so a start request also makes the printer
    // context and the job fields written before it visible.
    const uint8_t request = p.bRequest.load(std::memory_order_acquire);
    bool acted = request != kRequestNone;
    if (request == kRequestStart) {
      workerLog("Job start request.");
      if (local == kLocalPrinting) {
        workerLog("Failure Job start request. (Local status error)");
        local = kLocalFinished;
        // The open document is aborted rather than left to the spooler.
        abort = true;
      } else {
        takeRequest(request);
        // The index goes back to 0 before the status says running. The same pass then goes on to
        // the entry check below, so the first page needs no further request.
        p.dwPrnIndex.store(0, std::memory_order_release);
        p.bThreadStatus.store(kThreadRunning, std::memory_order_release);
      }
    } else if (request == kRequestEnd) {
      workerLog("Job end request");
      // The end is accepted only when local is back at waiting, which after a start means that all
      // entries are printed. Until then the request stays in place and is looked at again after
      // each page.
      if (p.bThreadStatus.load(std::memory_order_relaxed) == kThreadRunning && local == kLocalWaiting) {
        if (p.hPrnDC) {
          workerLog("End doc.");
          spooler::endDoc(*p.hPrnDC);
        }
        takeRequest(request);
        local = kLocalFinished;
      } else {
        acted = false;
      }
    } else if (request == kRequestAbort) {
      workerLog("Job abort request");
      // Requests are read once per pass, so an abort takes effect between pages and never in the
      // middle of one.
      abort = true;
      takeRequest(request);
    }
    const uint32_t index = p.dwPrnIndex.load(std::memory_order_relaxed);
    if (!abort && local != kLocalFinished && p.bThreadStatus.load(std::memory_order_relaxed) == kThreadRunning &&
        index < p.dwEntryTotal) {
      // Entries below this count were completely written before the count was raised, so they may
      // be read without a lock.
      const uint32_t handed = p.dwNumReqPgs.load(std::memory_order_acquire);
      if (index < handed) {
        local = kLocalPrinting;
        workerLog("Page print.");
        if (!printEntry(index)) abort = true;
        p.dwPrnIndex.store(index + 1, std::memory_order_release);
        // The count is read again because pages may have arrived during printing. With 3 entries,
        // after the second one: a count of 2 means waiting for data, while a count of 3 keeps the
        // state at printing and the loop goes on without a pause.
        if (index + 1 == p.dwNumReqPgs.load(std::memory_order_acquire))
          local = index + 1 < p.dwEntryTotal ? kLocalData : kLocalWaiting;
        acted = true;
      } else {
        workerLog("Waiting for print data.");
        local = kLocalData;
      }
    }
    // The job has entries still to come, so a longer pause is enough. An abort may go unseen for
    // this long.
    if (local == kLocalData) std::this_thread::sleep_for(250ms);
    // Waiting for a request: a short pause instead of a busy loop.
    else if (local == kLocalWaiting && !acted) std::this_thread::sleep_for(10ms);
  }

  // The document is aborted only if a start request was accepted; before that the status is still
  // waiting.
  if (abort && p.bThreadStatus.load(std::memory_order_relaxed) == kThreadRunning && p.hPrnDC) {
    workerLog("Abortdoc.");
    spooler::abortDoc(*p.hPrnDC);
  }
  if (p.pEntries) {
    workerLog("Free II_PGINFO structure.");
    // The pages go; the table itself stays until the next job starts or the
    // library ends, so that a submitter still writing an entry never
    // writes into freed memory.
    for (uint32_t i = 0; i < p.dwEntryTotal; ++i) {
      PrnPageEntry& e = p.pEntries[i];
      if (e.wCopyNo == 0 && e.pPgInfo) {
        releasePage(e.pPgInfo);
        // Clearing the pointer keeps collectTable from releasing the same page again when it later
        // frees the table.
        e.pPgInfo = nullptr;
      }
    }
  }
  if (p.hPrnDC) {
    workerLog("Delete printer device context.");
    p.hPrnDC.reset();
    workerLog("Success delete printer device context.");
  }
  workerLog("Printer wait icon change.");
  if (!abort) setPrintIcon(0);
  workerLog("End.");
  // Idle is published last, with release, so whoever sees it also sees the pages and the context
  // gone. The thread must still be joined.
  p.bThreadStatus.store(kThreadIdle, std::memory_order_release);
}

}  // namespace adjunct::print
