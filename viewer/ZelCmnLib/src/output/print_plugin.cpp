// Printing pages and running plug-in applications through the common
// sub-routine library: the page bundles handed to its print routine, the
// image information a plug-in receives, and the pages and annotations a
// plug-in changed taken back into the image with undo records.
#include <plat/export.h>
#include <plat/text.h>
#include <adjunct/send.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>
#include <zelcmn/gen.h>
#include <zelcmn/page_bundle.h>
#include <zelcmn/print_plugin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "records/ann_convert.h"
#include "bridges/cmnsub_bridge.h"
#include "document/idx_list.h"
#include "document/image.h"
#include "document/page_store.h"
#include "document/pgmem.h"
#include "output/save_steps.h"
#include "document/undo.h"
#include "document/undo_recording.h"
#include "base/wait_cursor.h"

namespace {

namespace cs = zel::cmnsub;
namespace undo = zel::undo;

constexpr uint32_t kBundleFlags = ZEL_PGINFO_ANNOTATION | ZEL_PGINFO_IMAGE | ZEL_PGINFO_COMMON;

// The image's current page, put back when the object goes.
class CurrentPage {
 public:
  explicit CurrentPage(ZelImgHandle* image) : image_(image), was_(image ? image->currentPage : 0) {}
  ~CurrentPage() {
    if (image_) image_->currentPage = was_;
  }

 private:
  ZelImgHandle* image_;
  uint32_t was_;
};

// A page's bundle for the print routine or a plug-in: at its own
// resolutions, at a standard paper's size with `paper` when it is near one.
int32_t bundleOf(ZelPageImg* page, bool paper, ZelProgressProc progress, II_PGINFO** out) {
  *out = nullptr;
  if (ZelImgHandle* owner = zel::page::imageOf(page)) owner->currentPage = page->position;
  II_PGIMGINFO head;
  if (int32_t r = zel::page::pageInfo(page, 1, head, nullptr)) return r;
  int32_t width = int32_t(head.dwNumHPxl), height = int32_t(head.dwNumVPxl);
  if (paper) GenCheckPaperSize(int32_t(head.dwXRes), int32_t(head.dwYRes), width, height, &width, &height);
  return ZelFLib5CreatePgInfoByPageImgMem(page, kBundleFlags, out, zel::pgmem::thumbWidth(), zel::pgmem::thumbHeight(),
                                          progress, head.dwXRes, head.dwYRes, width, height, 10000);
}

uint8_t kindOf(uint32_t i, uint32_t n) {
  if (n == 1) return 5;
  return i == 1 ? 1 : i == n ? 4 : 2;
}

std::string titleOf(ZelImgHandle* image) {
  char title[ZEL_TEXT_SIZE] = {};
  ZelILGetImgTitle(image, title);
  return plat::text::terminatedText(title).data();
}

// Progress of a print: three calls a page from position 2 on, and (0, 0)
// at the end whatever the outcome.
using PrintProgress = zel::save::Progress;

// Prints `pages` as one job; `progress` counts three steps a page (null
// for none); the bundles get `bundleProgress`.
int32_t printPages(const cs::Procs& p, const std::vector<ZelPageImg*>& pages, const char* jobName,
                   const std::string& title, bool paper, ZelProgressProc progress, ZelProgressProc bundleProgress) {
  const uint32_t n = uint32_t(pages.size());
  zel::WaitCursor waiting;
  PrintProgress shown{progress, int32_t(3 * n), 1};
  for (uint32_t i = 1; i <= n; ++i) {
    shown.step(1);
    ZelPageImg* page = pages[i - 1];
    if (!page) return ZEL_PAGE_NONE;
    shown.step(1);
    II_PGINFO* bundle = nullptr;
    if (int32_t r = bundleOf(page, paper, bundleProgress, &bundle)) return r;
    shown.step(1);
    const uint8_t kind = kindOf(i, n);
    // The bundle's blocks are copies made for the routine (a resampled one
    // in a page file of its own): a bundle refused or left with us goes
    // with them, as the routine frees one it takes over.
    if (p.PrintRtnPageImagePrint(kind, kind, jobName ? jobName : "", title.c_str(), n, &bundle) == 0) {
      ZelFLib5FreePgInfo(bundle, 1);
      p.PrintRtnAbortOfPageImagePrint();
      return ZEL_DOC_PRINT_REFUSED;
    }
    if (bundle) ZelFLib5FreePgInfo(bundle, 1);
    zel::page::unmap(page, true);
  }
  return 0;
}

int32_t pagesOf(ZelImgHandle* image, uint32_t first, uint32_t last, std::vector<ZelPageImg*>& out) {
  uint32_t count = 0;
  if (int32_t r = ZelILGetPageCount(image, &count)) return r;
  if (first == 0) first = 1, last = count;
  for (uint32_t n = first; n <= last; ++n) {
    ZelPageImg* page = nullptr;
    if (int32_t r = zel::image::page(image, int32_t(n), &page)) return r;
    out.push_back(page);
  }
  return 0;
}

int32_t pagesOfList(ZelIdxInfo* list, std::vector<ZelPageImg*>& out) {
  uint32_t n = 0;
  if (int32_t r = zel::idx::count(list, n)) return r;
  for (uint32_t i = 1; i <= n; ++i) {
    void* item = nullptr;
    if (int32_t r = zel::idx::get(list, int32_t(i), item)) return r;
    out.push_back(static_cast<ZelPageImg*>(item));
  }
  return 0;
}

// --- Plug-ins ------------------------------------------------------------------

// The block a plug-in receives: the image's title, one bundle a page.
struct Handed {
  ImageInformation* info = nullptr;
  ~Handed() {
    if (!info) return;
    for (uint32_t i = 1; i <= info->dwNumPages; ++i)
      if (auto* b = static_cast<II_PGINFO*>(zel::anncv::childOf(info->PgInfo[i]))) ZelFLib5FreePgInfo(b, 0);
    iiGlobalFree(info);
  }
  II_PGINFO* bundle(uint32_t i) const {
    return info && i <= info->dwNumPages ? static_cast<II_PGINFO*>(zel::anncv::childOf(info->PgInfo[i])) : nullptr;
  }
};

// 0, 1303, 1002 for a missing page, or the first bundle's failure (after
// every page was tried).
int32_t handOver(const std::vector<ZelPageImg*>& pages, ZelImgHandle* image, ZelProgressProc progress, Handed& out) {
  const uint64_t size = IMAGEINFORMATION_SIZE(pages.size());
  out.info = static_cast<ImageInformation*>(iiGlobalAlloc(size));
  if (!out.info) return ZEL_DOC_NO_HANDLE_MEMORY;
  std::memset(out.info, 0, size);
  out.info->dwSize = uint32_t(size);
  out.info->PgInfo[0].dwSize = II_MEMBLK_SIZE;
  plat::text::copyToBuffer(out.info->FileInfo.szTitle, sizeof out.info->FileInfo.szTitle, titleOf(image));
  int32_t failed = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i]) return ZEL_PAGE_NONE;
    II_PGINFO* bundle = nullptr;
    II_PGIMGINFO head;
    int32_t r = zel::page::pageInfo(pages[i], 1, head, nullptr);
    if (r == 0)
      r = ZelFLib5CreatePgInfoByPageImgMem(pages[i], kBundleFlags, &bundle, zel::pgmem::thumbWidth(),
                                           zel::pgmem::thumbHeight(), progress, head.dwXRes, head.dwYRes,
                                           int32_t(head.dwNumHPxl), int32_t(head.dwNumVPxl), 10000);
    if (r) {
      if (!failed) failed = r;
      continue;
    }
    zel::anncv::hang(out.info->PgInfo[i + 1], bundle);
    out.info->dwNumPages = uint32_t(i + 1);
  }
  out.info->dwNumPages = uint32_t(pages.size());
  return failed;
}

// Each annotation group of the bundle converted as `kind`; the last one
// made is handed back (null for none).
int32_t groupsOf(II_PGINFO* bundle, int32_t kind, uint32_t xres, uint32_t yres, ZelAntInfo** out) {
  *out = nullptr;
  auto* anno = static_cast<II_ANNOINFO*>(zel::anncv::childOf(bundle->Anno));
  if (!anno) return 0;
  for (uint32_t g = 0; g < anno->dwNumAreas; ++g) {
    auto* area = static_cast<II_ANNOAREA*>(zel::anncv::childOf(anno->Area[g]));
    if (!area) continue;
    ZelAntInfo* made = nullptr;
    if (int32_t r = ZelFLib5CreateAntInfoByAnnGrpInfo(&made, area, nullptr, kind, xres, yres)) return r;
    if (!made) continue;
    AntFreeInfo(*out);
    *out = made;
  }
  return 0;
}

// Takes back the image (when the plug-in left one) and the annotations of
// one page; `first` also takes the common header and footer.
int32_t takeBack(ZelImgHandle* image, ZelPageImg* page, II_PGINFO* bundle, bool first, zel::UndoList& rec) {
  int32_t result = 0;
  auto failed = [&](int32_t r) {
    if (r && !result) result = r;
  };
  // A page whose image could not be taken keeps its annotations too: they
  // belong to the image it keeps.
  bool imageKept = false;
  if (bundle->PgImg.dwKind != 0 && bundle->PgImg.lpData) {
    ZelUndoItem* record = nullptr;
    int32_t r = undo::create(&record, 1, 1, page);
    imageKept = true;
    if (r == 0) {
      II_MEMBLK block = bundle->PgImg;
      // The page owns the block from now on (or it is gone on failure).
      bundle->PgImg = II_MEMBLK{};
      bundle->PgImg.dwSize = II_MEMBLK_SIZE;
      r = zel::page::replaceImage(page, &block, nullptr);
      imageKept = r != 0;
      if (r == 0) r = rec.atHead(record);
      else undo::release(record);
    }
    failed(r);
  }
  II_PGIMGINFO head;
  if (int32_t r = zel::page::pageInfo(page, 1, head, nullptr)) return r;
  if (first) {
    for (uint32_t area : {1u, 2u}) {
      ZelAntInfo** slot = zel::image::commonRecord(image, area);
      if (*slot) {
        ZelUndoItem* record = nullptr;
        int32_t r = undo::create(&record, 4, 1, *slot);
        if (r == 0) r = rec.atHead(record);
        failed(r);
        AntDeleteAllItems(*slot);
      }
      ZelAntInfo* made = nullptr;
      if (int32_t r = groupsOf(bundle, int32_t(area), head.dwXRes, head.dwYRes, &made)) {
        failed(r);
      } else if (made) {
        AntFreeInfo(*slot);
        *slot = made;
        AntSetInfoOwner(made, image);
      }
    }
  }
  if (imageKept) return result;
  ZelAntInfo* own = nullptr;
  if (zel::page::loadAntInfo(page, &own) == 0 && own) {
    ZelUndoItem* record = nullptr;
    int32_t r = undo::create(&record, 4, 1, own);
    if (r == 0) r = rec.atHead(record);
    failed(r);
    AntDeleteAllItems(own);
  }
  ZelAntInfo* made = nullptr;
  if (int32_t r = groupsOf(bundle, 0, head.dwXRes, head.dwYRes, &made)) failed(r);
  else if (made) failed(zel::page::setAntInfo(page, made));
  return result;
}

int32_t run(uint32_t n, ZelImgHandle* image, const std::vector<ZelPageImg*>& pages, ZelIdxInfo** undoSlot,
            int32_t takeBackFlag, ZelProgressProc progress, bool byImage) {
  const cs::Procs* p = cs::procs();
  if (!p) return ZEL_CMNSUB_NOT_LOADED;
  zel::WaitCursor waiting;
  zel::UndoList rec(undoSlot);
  if (int32_t r = rec.prepare()) return r;
  // The plug-in's outcome decides the result; the records of what came
  // back stand either way.
  struct Finish {
    zel::UndoList& list;
    ~Finish() { list.finish(); }
  } finish{rec};
  if (pages.empty()) return p->PlugInWndExecutePluginApplicatoin(n, 0, nullptr) == 255 ? ZEL_DOC_PLUGIN_FAILED : 0;
  Handed handed;
  if (int32_t r = handOver(pages, image, byImage ? nullptr : progress, handed)) {
    if (byImage) return r;
    if (progress) progress(0, 0);
    return r == ZEL_DOC_NO_HANDLE_MEMORY ? r : ZEL_DOC_PLUGIN_PAGES;
  }
  const int8_t answer = int8_t(p->PlugInWndExecutePluginApplicatoin(n, 1, &handed.info));
  bool failed = answer == -1;
  const uint32_t entries = uint32_t(pages.size());
  // A plug-in that left another number of pages (its program removed or
  // added page files) gives nothing that can be matched to the pages sent:
  // the image stays as it was.
  const bool matched = handed.info && handed.info->dwNumPages == entries;
  if (answer == 1 && takeBackFlag && !matched && !byImage) failed = true;
  if (answer == 1 && takeBackFlag && matched) {
    for (uint32_t k = 1; k <= entries; ++k) {
      if (progress && !byImage) progress(int32_t(k + 1), int32_t(entries));
      II_PGINFO* bundle = handed.bundle(k);
      if (handed.info->PgInfo[k].dwKind == 0 || !bundle) continue;
      if (takeBack(image, pages[k - 1], bundle, k == 1, rec) != 0 && !byImage) failed = true;
    }
  }
  if (progress && !byImage) progress(int32_t(entries + 2), int32_t(entries));
  return failed ? ZEL_DOC_PLUGIN_FAILED : 0;
}

}  // namespace

// --- Printing -------------------------------------------------------------------

NV_ENTRY int32_t ZelILOpenPrintDlg(HWND owner, int32_t kind, uint32_t pageCount, uint32_t* first, uint32_t* last) {
  return plat::guardedEntry(ZEL_DOC_CANCELLED, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    return p->PrintRtnOpenPrintDialog(owner, uint8_t(kind), pageCount, first, last) ? 0 : ZEL_DOC_CANCELLED;
  });
}

NV_ENTRY int32_t ZelILPrintImage(ZelImgHandle* image, const char* jobName, uint32_t first, uint32_t last, int32_t paper,
                                 ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_PRINT_REFUSED, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    if (!image) return ZEL_IMG_NONE;
    CurrentPage kept(image);
    std::vector<ZelPageImg*> pages;
    if (int32_t r = pagesOf(image, first, last, pages)) {
      if (progress) progress(0, 0);
      return r;
    }
    return printPages(*p, pages, jobName, titleOf(image), paper != 0, progress, nullptr);
  });
}

NV_ENTRY int32_t ZelILPrintPageList(ZelIdxInfo* list, const char* jobName, int32_t paper, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_PRINT_REFUSED, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    std::vector<ZelPageImg*> pages;
    if (int32_t r = pagesOfList(list, pages)) return r;
    if (pages.empty() || !pages.front()) return ZEL_PAGE_NONE;
    ZelImgHandle* image = zel::page::imageOf(pages.front());
    CurrentPage kept(image);
    return printPages(*p, pages, jobName, titleOf(image), paper != 0, progress, nullptr);
  });
}

NV_ENTRY int32_t ZelILPrintImgInfoWithCmnDlg(HWND owner, ZelImgHandle* image, const char* jobName, int32_t paper,
                                             ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_PRINT_REFUSED, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    uint32_t count = 0;
    if (int32_t r = ZelILGetPageCount(image, &count)) return r;
    uint32_t first = 1, last = count;
    if (!p->PrintRtnOpenPrintDialog(owner, count < 2 ? 2 : 1, count, &first, &last)) return 0;
    if (first < 1 || first > count) first = 1;
    if (last < first || last > count) last = count;
    CurrentPage kept(image);
    std::vector<ZelPageImg*> pages;
    if (int32_t r = pagesOf(image, first, last, pages)) return r;
    return printPages(*p, pages, jobName, titleOf(image), paper != 0, nullptr, progress);
  });
}

NV_ENTRY int32_t ZelILPrintSelectArea(ZelImgHandle* image, int32_t pageNo, const RECT* rect, int32_t,
                                      const char* jobName, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_PRINT_REFUSED, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    PrintProgress shown{progress, 3, 0};
    shown.step(1);
    ZelPageImg* page = nullptr;
    if (int32_t r = zel::image::page(image, pageNo, &page)) return r;
    II_PGIMGINFO head;
    if (int32_t r = zel::page::pageInfo(page, 1, head, nullptr)) return r;
    const int32_t cut[4] = {rect ? rect->left : 0, rect ? rect->top : 0, rect ? rect->right : int32_t(head.dwNumHPxl),
                            rect ? rect->bottom : int32_t(head.dwNumVPxl)};
    II_PGINFO* bundle = nullptr;
    if (int32_t r = ZelFLib5CreatePgInfoByPageImgArea(page, kBundleFlags, &bundle, zel::pgmem::thumbWidth(),
                                                      zel::pgmem::thumbHeight(), nullptr, head.dwXRes, head.dwYRes,
                                                      int32_t(head.dwNumHPxl), int32_t(head.dwNumVPxl), cut, 10000))
      return r;
    bundle->dwSize = II_PGINFO_SIZE;
    bundle->dwPgNo = 1;
    shown.step(1);
    // The cut-out is the bundle's own, in a page file of its own.
    if (p->PrintRtnPageImagePrint(5, 5, jobName ? jobName : "", titleOf(image).c_str(), 1, &bundle) == 0) {
      ZelFLib5FreePgInfo(bundle, 1);
      p->PrintRtnAbortOfPageImagePrint();
      return ZEL_DOC_PRINT_REFUSED;
    }
    if (bundle) ZelFLib5FreePgInfo(bundle, 1);
    shown.step(1);
    return 0;
  });
}

NV_ENTRY int32_t ZelILOpenPrintSetDlg(HWND owner) {
  return plat::guardedEntry(ZEL_DOC_PRINT_SETUP, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    return p->PrintRtnOpenPrintSetupDialog(owner) ? 0 : ZEL_DOC_PRINT_SETUP;
  });
}

NV_ENTRY int32_t ZelILAbortPrint(void) {
  return plat::guardedEntry(ZEL_DOC_PRINT_ABORT, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    return p->PrintRtnAbortOfPageImagePrint() ? 0 : ZEL_DOC_PRINT_ABORT;
  });
}

NV_ENTRY int32_t ZelILGetPrintStatus(void) {
  return plat::guardedEntry(0, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    // Without the status entry no job of the library is known to run.
    return p && p->PrintRtnGetStatusOfPageImagePrint ? p->PrintRtnGetStatusOfPageImagePrint() : 0;
  });
}

// --- The plug-in bar and applications ------------------------------------------------

NV_ENTRY int32_t ZelILCreatePluginWnd(HWND* out, HWND parent, const RECT* rect, uint32_t id, uint32_t base) {
  return plat::guardedEntry(ZEL_DOC_PLUGIN_BAR, [&]() -> int32_t {
    if (out) *out = 0;
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    HWND bar = p->PluginWndCreate(parent, rect, id, base);
    if (out) *out = bar;
    return bar ? 0 : ZEL_DOC_PLUGIN_BAR;
  });
}

NV_ENTRY int32_t ZelILDestroyPluginWnd(void) {
  return plat::guardedEntry(0, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    return p ? p->PluginWndDestroy() : 0;
  });
}

NV_ENTRY int32_t ZelILResizePluginWnd(const RECT* rect) {
  return plat::guardedEntry(ZEL_DOC_PLUGIN_RESIZE, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    return p->PluginWndChgSize(rect) == 1 ? 0 : ZEL_DOC_PLUGIN_RESIZE;
  });
}

NV_ENTRY int32_t ZelILSetTrashBoxStat(int32_t state) {
  return plat::guardedEntry(0, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    p->PluginWndSetDustBoxStatus(state == 1 ? 1 : 0);
    return 0;
  });
}

NV_ENTRY int32_t ZelILGetPluginAppCount(void) {
  return plat::guardedEntry(0, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    return p ? int32_t(p->PluginWndGetNumberOfPluginApplication()) : 0;
  });
}

NV_ENTRY int32_t ZelILGetPlugInAppName(uint32_t n, char* buffer, uint32_t size) {
  return plat::guardedEntry(ZEL_DOC_PLUGIN_NAME, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    return p->PluginWndGetPluginApplicatoinName(n, buffer, size) == 1 ? 0 : ZEL_DOC_PLUGIN_NAME;
  });
}

NV_ENTRY int32_t ZelILOpenPluginSetupDlg(HWND owner) {
  return plat::guardedEntry(ZEL_DOC_PLUGIN_SETUP, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return ZEL_CMNSUB_NOT_LOADED;
    return p->PlugInWndOpenPluginSetupDialog(owner) == 1 ? 0 : ZEL_DOC_PLUGIN_SETUP;
  });
}

NV_ENTRY int32_t ZelILExectionCheckPluginApp(uint32_t n, uint32_t documents, uint32_t* pages, int32_t mode) {
  return plat::guardedEntry(0, [&]() -> int32_t {
    const cs::Procs* p = cs::procs();
    if (!p) return 0;
    if (!p->PlugInWndExecutionCheckOfPluginApplication) {
      // The library has no check to ask: the plug-in may run.
      GenWriteGlobalLog("The common sub-routine library has no execution check; the plug-in may run.");
      return 1;
    }
    const uint8_t answer = p->PlugInWndExecutionCheckOfPluginApplication(n, documents, pages, mode);
    return mode == 0 ? (answer == 1 ? 1 : 0) : (answer != 0 ? 1 : 0);
  });
}

NV_ENTRY int32_t ZelILExecPluginAppByIdx(uint32_t n, ZelIdxInfo* list, ZelIdxInfo** undo, int32_t takeBack,
                                         ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_PLUGIN_FAILED, [&]() -> int32_t {
    std::vector<ZelPageImg*> pages;
    if (list && pagesOfList(list, pages) != 0) pages.clear();
    ZelImgHandle* image = pages.empty() || !pages.front() ? nullptr : zel::page::imageOf(pages.front());
    return run(n, image, pages, undo, takeBack, progress, false);
  });
}

NV_ENTRY int32_t ZelILExecPluginAppByImg(uint32_t n, ZelImgHandle* image, ZelIdxInfo** undo, int32_t takeBack,
                                         ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_PLUGIN_FAILED, [&]() -> int32_t {
    if (!image) return ZEL_IMG_NONE;
    std::vector<ZelPageImg*> pages;
    if (int32_t r = pagesOf(image, 0, 0, pages)) return r;
    return run(n, image, pages, undo, takeBack, progress, true);
  });
}
