// Printing and plug-in applications through the common sub-routine
// library: the calls, kind bytes, progress and failures against a recording
// table in place of the library's, and jobs printed for real by Adjunct
// onto a raw queue of the private cupsd, read back with pdfinfo.
#include <gtest/gtest.h>
#include <adjunct/send.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/script.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/printed.h>
#include <testkit/qt_app.h>
#include <testkit/raw_queue.h>
#include <testkit/tools.h>
#include <testkit/wait.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_bundle.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/print_plugin.h>
#include <zelcmn/save.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "records/ann_convert.h"
#include "base/gen.h"
#include "bridges/cmnsub_bridge.h"
#include "doc_test_support.h"
#include "draw_test_support.h"
#include "bridge_test_support.h"
#include "document/page_store.h"
#include "document/pgmem.h"

namespace {

using zeltest::Image;

// What the recording table saw.
struct Seen {
  struct Page {
    uint8_t kind;
    std::string job, title;
    uint32_t pages;
    uint32_t width, height;
  };
  std::vector<Page> printed;
  int refuseAt = 0;  // the n-th page is refused
  int aborts = 0;
  std::vector<std::pair<int32_t, int32_t>> progress;
  uint8_t pluginAnswer = 1;
  std::vector<uint32_t> pluginPages;  // the page count each run handed over
  bool replacePage2 = false;
  int32_t page2Scale = 1;                               // page 2 comes back this many times wider and higher
  std::function<void(ImageInformation&)> whileRunning;  // after page 2 is replaced
  uint8_t checkAnswer = 1;
  uint8_t updateFlag = 0;
};
Seen* seen = nullptr;

int32_t recordPrint(uint8_t kind, uint8_t, const char* job, const char* title, uint32_t pages, II_PGINFO** bundle) {
  const auto* head = zel::pgmem::pageHead((*bundle)->PgImg);
  seen->printed.push_back({kind, job, title, pages, head ? head->dwNumHPxl : 0, head ? head->dwNumVPxl : 0});
  if (int(seen->printed.size()) == seen->refuseAt) return 0;
  ZelFLib5FreePgInfo(*bundle, 1);  // taken over, with the page files of its blocks
  *bundle = nullptr;
  return 1;
}
int32_t recordAbort() {
  ++seen->aborts;
  return 1;
}
uint8_t recordRun(uint32_t, uint32_t documents, ImageInformation** info) {
  seen->pluginPages.push_back(documents && info && *info ? (*info)->dwNumPages : 0);
  if (seen->replacePage2 && info && *info && (*info)->dwNumPages >= 2) {
    auto* bundle = static_cast<II_PGINFO*>(zel::anncv::childOf((*info)->PgInfo[2]));
    // Read without mapping: a data pointer marks a block the plug-in left.
    const auto* old = static_cast<const II_PGIMGINFO*>(zel::anncv::childOf(bundle->PgImg));
    const int32_t scale = seen->page2Scale;
    zel::pgmem::Layout l{0, int32_t(old->dwNumHPxl) * scale, int32_t(old->dwNumVPxl) * scale, int32_t(old->dwXRes),
                         int32_t(old->dwYRes)};
    II_MEMBLK black{};
    EXPECT_EQ(zel::pgmem::createPage(black, l, nullptr, false, ""), 0);
    auto* h = static_cast<II_PGIMGINFO*>(black.lpData);
    std::memset(iiPageBits(h), 0, h->dwImgSize);  // index 0: black
    zel::pgmem::release(bundle->PgImg);
    bundle->PgImg = black;
  }
  if (seen->whileRunning && info && *info) seen->whileRunning(**info);
  return seen->pluginAnswer;
}
uint8_t recordCheck(uint32_t, uint32_t, const uint32_t*, int32_t) { return seen->checkAnswer; }
uint8_t recordUpdate(uint32_t) { return seen->updateFlag; }
void recordProgress(int32_t a, int32_t b) { seen->progress.emplace_back(a, b); }

class PrintAndPlugins : public zeltest::ZelDocument {
 protected:
  void SetUp() override {
    ZelDocument::SetUp();
    if (HasFatalFailure()) return;
    seen = &seen_;
    const zel::cmnsub::Procs* real = zel::cmnsub::procs();
    ASSERT_NE(real, nullptr);
    table_ = *real;
    table_.PrintRtnPageImagePrint = recordPrint;
    table_.PrintRtnAbortOfPageImagePrint = recordAbort;
    table_.PlugInWndExecutePluginApplicatoin = recordRun;
    table_.PlugInWndExecutionCheckOfPluginApplication = recordCheck;
    table_.PluginWndGetPluginApplicationImageUpdateFlag = recordUpdate;
    real_ = zel::cmnsub::exchangeProcs(&table_);
  }
  void TearDown() override {
    zel::cmnsub::exchangeProcs(real_);
    seen = nullptr;
    ZelDocument::TearDown();
  }
  // An image of `n` white pages of 160 x 120 at 200 dpi, each with a box.
  Image pages(uint32_t n, int32_t width = 160, int32_t height = 120) {
    ZelImgHandle* made = nullptr;
    EXPECT_EQ(ZelILCreateImgHandle(&made), 0);
    const std::vector<uint8_t> dib = zeltest::whiteDib(width, height, 1, 200, 200);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(ZelILAddPageImgFormDib(made, dib.data(), nullptr), 0);
    for (uint32_t i = 1; i <= n; ++i) {
      ZelAntInfo* info = nullptr;
      EXPECT_EQ(ZelILGetAntInfo(made, int32_t(i), &info), 0);
      ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_RECT, {10, 10, 40, 40}, 200, 200, width, height);
      ZelAntItem* item = nullptr;
      EXPECT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
    }
    return Image(made);
  }
  static bool black(ZelImgHandle* image, int32_t pageNo) {
    zeltest::HeldBlock copy;
    EXPECT_EQ(ZelILGetPgImgInfoMemInRect(image, pageNo, nullptr, 0, &copy.b), 0);
    return zeltest::pictureOf(copy.b).black(100, 100);
  }
  static bool wholeBlack(ZelImgHandle* image, int32_t pageNo) {
    zeltest::HeldBlock copy;
    const int32_t r = ZelILGetPgImgInfoMemInRect(image, pageNo, nullptr, 0, &copy.b);
    EXPECT_EQ(r, 0) << "page " << pageNo;
    if (r) return false;
    const testkit::Page p = zeltest::pictureOf(copy.b);
    bool all = p.width > 0;
    for (int y = 0; all && y < p.height; ++y)
      for (int x = 0; all && x < p.width; ++x) all = p.black(x, y);
    return all;
  }

  Seen seen_;
  zel::cmnsub::Procs table_{};
  zel::cmnsub::Procs* real_ = nullptr;
};

TEST_F(PrintAndPlugins, PagesGoToThePrintRoutineAsOneJob) {
  Image image = pages(5);
  ASSERT_EQ(ZelILSetCurrentPageNo(image.get(), 4), 0);
  ASSERT_EQ(ZelILSetImgTitle(image.get(), "Letters"), 0);
  ASSERT_EQ(ZelILPrintImage(image.get(), "Job", 3, 5, 0, recordProgress), 0);
  ASSERT_EQ(seen_.printed.size(), 3u);
  std::vector<uint8_t> kinds;
  for (const Seen::Page& p : seen_.printed) {
    kinds.push_back(p.kind);
    EXPECT_EQ(std::tuple(p.job, p.title, p.pages), std::tuple(std::string("Job"), std::string("Letters"), 3u));
  }
  EXPECT_EQ(kinds, (std::vector<uint8_t>{1, 2, 4}));
  ASSERT_EQ(seen_.progress.size(), 10u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(seen_.progress[size_t(i)], std::pair(i + 2, 9));
  EXPECT_EQ(seen_.progress.back(), std::pair(0, 0));
  uint32_t current = 0;
  ZelILGetCurrentPageNo(image.get(), &current);
  EXPECT_EQ(current, 4u);
  // A one-page job, by list, rectangle and whole image.
  seen_.printed.clear();
  Image one = pages(1);
  ASSERT_EQ(ZelILPrintImage(one.get(), "Job", 0, 0, 0, nullptr), 0);
  ZelIdxInfo* list = nullptr;
  ASSERT_EQ(ZelILCreatePageImgIdx(&list), 0);
  ZelPageImg* page = nullptr;
  ASSERT_EQ(ZelILGetPageImg(image.get(), 2, &page, nullptr), 0);
  ASSERT_EQ(ZelILAddPageImgToIdx(list, page), 0);
  ASSERT_EQ(ZelILPrintPageList(list, "List", 0, nullptr), 0);
  const RECT area{10, 20, 110, 80};
  ASSERT_EQ(ZelILPrintSelectArea(image.get(), 3, &area, 0, "Area", nullptr), 0);
  ASSERT_EQ(seen_.printed.size(), 3u);
  for (const Seen::Page& p : seen_.printed) EXPECT_EQ(std::pair(p.kind, p.pages), std::pair(uint8_t(5), 1u));
  EXPECT_EQ(std::pair(seen_.printed[2].width, seen_.printed[2].height), std::pair(100u, 60u));
  ZelILDeletePageImgIdx(list);
}

TEST_F(PrintAndPlugins, ARefusedPageAbortsTheJob) {
  Image image = pages(3);
  ASSERT_EQ(ZelILSetCurrentPageNo(image.get(), 1), 0);
  seen_.refuseAt = 2;
  EXPECT_EQ(ZelILPrintImage(image.get(), "Job", 0, 0, 0, recordProgress), ZEL_DOC_PRINT_REFUSED);
  EXPECT_EQ(seen_.printed.size(), 2u);
  EXPECT_EQ(seen_.aborts, 1);
  EXPECT_EQ(seen_.progress.back(), std::pair(0, 0));
  uint32_t current = 0;
  ZelILGetCurrentPageNo(image.get(), &current);
  EXPECT_EQ(current, 1u);
}

TEST_F(PrintAndPlugins, APageNearAStandardPaperIsPrintedAtItsSize) {
  // Within 5 mm of A4 at 200 dpi, and a page of no standard size.
  Image a4 = pages(1, 1650, 2335);
  Image odd = pages(1, 600, 300);
  for (int32_t paper : {0, 1}) {
    ASSERT_EQ(ZelILPrintImage(a4.get(), "Job", 0, 0, paper, nullptr), 0);
    ASSERT_EQ(ZelILPrintImage(odd.get(), "Job", 0, 0, paper, nullptr), 0);
  }
  ASSERT_EQ(seen_.printed.size(), 4u);
  auto size = [&](size_t i) { return std::pair(seen_.printed[i].width, seen_.printed[i].height); };
  EXPECT_EQ(size(0), std::pair(1650u, 2335u));
  EXPECT_EQ(size(1), std::pair(600u, 300u));
  EXPECT_EQ(size(2), std::pair(1654u, 2339u));
  EXPECT_EQ(size(3), std::pair(600u, 300u));
  // Refused, a resampled page and a cut-out go with their page files.
  const std::vector<std::string> before = zeltest::entries(zel::gen::userTempFolder());
  const RECT area{10, 20, 110, 80};
  seen_.refuseAt = 5;
  EXPECT_EQ(ZelILPrintImage(a4.get(), "Job", 0, 0, 1, nullptr), ZEL_DOC_PRINT_REFUSED);
  seen_.refuseAt = 6;
  EXPECT_EQ(ZelILPrintSelectArea(a4.get(), 1, &area, 0, "Area", nullptr), ZEL_DOC_PRINT_REFUSED);
  EXPECT_EQ(seen_.printed.size(), 6u);
  EXPECT_EQ(zeltest::entries(zel::gen::userTempFolder()), before);
}

TEST_F(PrintAndPlugins, APluginsChangedPagesComeBackWithUndo) {
  Image image = pages(3);
  ZelIdxInfo* list = nullptr;
  ASSERT_EQ(ZelILCreatePageImgIdx(&list), 0);
  for (int32_t n = 1; n <= 3; ++n) {
    ZelPageImg* page = nullptr;
    ASSERT_EQ(ZelILGetPageImg(image.get(), n, &page, nullptr), 0);
    ASSERT_EQ(ZelILAddPageImgToIdx(list, page), 0);
  }
  // Without the take-back flag nothing changes, whatever it answers.
  seen_.replacePage2 = true;
  ZelIdxInfo* undo = nullptr;
  ASSERT_EQ(ZelILExecPluginAppByIdx(1, list, &undo, 0, nullptr), 0);
  EXPECT_FALSE(black(image.get(), 2));
  ZelILCancelUndoList(undo);
  undo = nullptr;
  // With it, only page 2 changes; undone, its image and annotations are back.
  ASSERT_EQ(ZelILExecPluginAppByIdx(1, list, &undo, 1, recordProgress), 0);
  EXPECT_EQ(seen_.pluginPages.back(), 3u);
  EXPECT_FALSE(black(image.get(), 1));
  EXPECT_TRUE(black(image.get(), 2));
  EXPECT_FALSE(black(image.get(), 3));
  EXPECT_EQ(seen_.progress.back(), std::pair(5, 3));
  ASSERT_EQ(ZelILUndoList(image.get(), undo), 0);
  EXPECT_FALSE(black(image.get(), 2));
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(ZelILGetAntInfo(image.get(), 2, &info), 0);
  int32_t items = 0;
  ZelILGetAntItemCount(info, &items);
  EXPECT_EQ(items, 1);
  // A plug-in that fails, with pages and without.
  seen_.replacePage2 = false;
  seen_.pluginAnswer = 255;
  EXPECT_EQ(ZelILExecPluginAppByIdx(1, list, nullptr, 1, nullptr), ZEL_DOC_PLUGIN_FAILED);
  EXPECT_EQ(ZelILExecPluginAppByIdx(1, nullptr, nullptr, 1, nullptr), ZEL_DOC_PLUGIN_FAILED);
  EXPECT_EQ(seen_.pluginPages.back(), 0u);
  seen_.pluginAnswer = 0;
  EXPECT_EQ(ZelILExecPluginAppByImg(1, image.get(), nullptr, 1, nullptr), 0);
  EXPECT_EQ(seen_.pluginPages.back(), 3u);
  ZelILDeletePageImgIdx(list);
}

// A page the plug-in hands back in memory becomes the page's own: saved
// to the document, undone and let go with the image, each once; the
// document read again holds it.
TEST_F(PrintAndPlugins, APageHandedBackInMemoryIsSavedUndoneAndLetGoOnce) {
  const std::string path = rootPath("three.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 3, 0, 160, 120);
  const auto opened = [&] {
    ZelImgHandle* made = nullptr;
    EXPECT_EQ(ZelILCreateImgHandleEx(&made, path.c_str(), 0, "", "", nullptr), 0);
    return Image(made);
  };
  const auto allBlack = [](ZelImgHandle* image) {
    std::vector<bool> out;
    for (int32_t n = 1; n <= 3; ++n) out.push_back(wholeBlack(image, n));
    return out;
  };
  seen_.replacePage2 = true;
  {
    Image image = opened();
    ZelIdxInfo* undo = nullptr;
    ASSERT_EQ(ZelILExecPluginAppByImg(1, image.get(), &undo, 1, nullptr), 0);
    ASSERT_EQ(ZelILSaveImgInfo(image.get(), 0, 0, nullptr), 0);
    EXPECT_EQ(allBlack(image.get()), std::vector<bool>({false, true, false}));
    ASSERT_EQ(ZelILUndoList(image.get(), undo), 0);
    EXPECT_EQ(allBlack(image.get()), std::vector<bool>({false, false, false}));
  }
  Image again = opened();
  EXPECT_EQ(allBlack(again.get()), std::vector<bool>({false, true, false}));
}

// A page file that cannot be moved into the page's place (here a folder
// sits at the thumbnail's name) fails nothing once the image handed back
// is in the page's file: the page shows it, saves it, and undo brings the
// old one.
TEST_F(PrintAndPlugins, APageWhoseThumbnailCannotBeMovedKeepsTheImageHandedBack) {
  const std::string path = rootPath("three.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 3, 0, 160, 120);
  ZelImgHandle* made = nullptr;
  ASSERT_EQ(ZelILCreateImgHandleEx(&made, path.c_str(), 0, "", "", nullptr), 0);
  Image image(made);
  EXPECT_FALSE(wholeBlack(image.get(), 2));
  ZelPageImg* page = nullptr;
  ASSERT_EQ(ZelILGetPageImg(image.get(), 2, &page, nullptr), 0);
  const std::string thumbName = zel::page::fileName(page, 0x04);
  seen_.replacePage2 = true;
  seen_.whileRunning = [&](ImageInformation&) {
    // The page held without a thumbnail, as one loaded without it.
    zel::pgmem::release(page->thumb);
    page->flags &= ~zel::page::kThumbLoaded;
    ASSERT_TRUE(std::filesystem::create_directories(thumbName + "/in-the-way"));
  };
  ZelIdxInfo* undo = nullptr;
  ASSERT_EQ(ZelILExecPluginAppByImg(1, image.get(), &undo, 1, nullptr), 0);
  EXPECT_TRUE(wholeBlack(image.get(), 2));
  ASSERT_EQ(ZelILSaveImgInfo(image.get(), 0, 0, nullptr), 0);
  ASSERT_EQ(ZelILUndoList(image.get(), undo), 0);
  EXPECT_FALSE(wholeBlack(image.get(), 2));
  std::filesystem::remove_all(thumbName);
}

// A page whose image handed back cannot be copied to a file (files grow
// no further than the page's old one) keeps its old image and the
// annotations that go with it, while the other pages take theirs.
TEST_F(PrintAndPlugins, APageWhoseImageIsNotTakenKeepsItsAnnotations) {
  Image image = pages(3);
  const auto items = [&](int32_t n) {
    ZelAntInfo* info = nullptr;
    EXPECT_EQ(ZelILGetAntInfo(image.get(), n, &info), 0);
    int32_t count = -1;
    ZelILGetAntItemCount(info, &count);
    return count;
  };
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  seen_.replacePage2 = true;
  seen_.page2Scale = 10;
  seen_.whileRunning = [&](ImageInformation& info) {
    // Every page's annotations go; page 2's copy then fails.
    for (uint32_t k = 1; k <= info.dwNumPages; ++k) {
      auto* bundle = static_cast<II_PGINFO*>(zel::anncv::childOf(info.PgInfo[k]));
      auto* anno = bundle ? static_cast<II_ANNOINFO*>(zel::anncv::childOf(bundle->Anno)) : nullptr;
      for (uint32_t g = 0; anno && g < anno->dwNumAreas; ++g) {
        auto* area = static_cast<II_ANNOAREA*>(zel::anncv::childOf(anno->Area[g]));
        for (uint32_t i = 0; area && i < area->dwNumItems; ++i) {
          ZelFLib5FreeAnnItemInfo(static_cast<II_ANNOITEM*>(zel::anncv::childOf(area->Item[i])));
          zel::anncv::hang(area->Item[i], nullptr);
        }
        if (area) area->dwNumItems = 0;
      }
    }
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  };
  ZelIdxInfo* undo = nullptr;
  const int32_t r = ZelILExecPluginAppByImg(1, image.get(), &undo, 1, nullptr);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldSignal);
  ASSERT_EQ(r, 0);
  EXPECT_FALSE(black(image.get(), 2));
  EXPECT_EQ(items(1), 0);
  EXPECT_EQ(items(2), 1);
  EXPECT_EQ(items(3), 0);
  ASSERT_EQ(ZelILUndoList(image.get(), undo), 0);
  for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(items(n), 1) << n;
}

TEST_F(PrintAndPlugins, TheExecutionCheckAndUpdateModeAnswerZeroOrOne) {
  uint32_t pages = 3;
  struct Case {
    uint8_t answer;
    int32_t mode;
    int32_t result;
  };
  for (const Case& c : std::vector<Case>{{1, 0, 1}, {2, 0, 0}, {2, 1, 1}, {0, 1, 0}, {255, 0, 0}}) {
    seen_.checkAnswer = c.answer;
    EXPECT_EQ(ZelILExectionCheckPluginApp(1, 1, &pages, c.mode), c.result) << int(c.answer) << " " << c.mode;
  }
  // A library without the check lets the plug-in run.
  table_.PlugInWndExecutionCheckOfPluginApplication = nullptr;
  EXPECT_EQ(ZelILExectionCheckPluginApp(1, 1, &pages, 0), 1);
  for (uint8_t flag : {uint8_t(0), uint8_t(1), uint8_t(0x80)}) {
    seen_.updateFlag = flag;
    EXPECT_EQ(ZelCmmLibGetUpdateMode(1), flag ? 1 : 0);
  }
  table_.PrintRtnGetStatusOfPageImagePrint = nullptr;
  EXPECT_EQ(ZelILGetPrintStatus(), 0);
}

// A plug-in application run for real: the common sub-routine library's
// sending place 0 is a test program that inverts the black-and-white TIFF
// pages it is given; the pages come back into the image with undo.
class RealPlugin : public zeltest::ZelDocument {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ZelDocument::SetUp();
    if (HasFatalFailure()) return;
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                          "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines", key),
              plat::registry::Result::Ok);
    const std::string app = plat::path::join(bin_, "../tests/plugin_test_app");
    key.setDword("Number of plug-in application", 1);
    key.setString("Plug-in application name 0", "Inverter");
    key.setString("Plug-in application file 0", app);
    key.setDword("Plug-in application type 0", 1);
    key.setDword("Plug-in application file format 0", CFILEFRM_TIFF);
    key.setDword("Plug-in application file compression format 0", 0);
    key.setDword("Plug-in applicatoin file quality factor 0", 0);
    key.setDword("Plug-in application horizontal resolution 0", 0);
    key.setDword("Plug-in application vertical resolution 0", 0);
    key.setDword("Plug-in applicatoin update 0", 1);
    key.setDword("Plug-in application transmission check message 0", 0);
    ::setenv("PLUGIN_APP_ACTION", "invert", 1);
    // Started again, the library reads the sending places.
    ASSERT_EQ(ZelCmmLibInitCmnSub(plat::path::join(program_, "Adjunct.so").c_str(),
                                  plat::path::join(program_, "Adjunct.cfg").c_str()),
              0);
  }
  void TearDown() override {
    ::unsetenv("PLUGIN_APP_ACTION");
    ZelDocument::TearDown();
  }
};

TEST_F(RealPlugin, TheProgramsChangesComeBackWithUndo) {
  EXPECT_EQ(ZelILGetPluginAppCount(), 1);
  char name[64] = {};
  ASSERT_EQ(ZelILGetPlugInAppName(0, name, sizeof name), 0);
  EXPECT_STREQ(name, "Inverter");
  EXPECT_EQ(ZelCmmLibGetUpdateMode(0), 1);
  ZelImgHandle* made = nullptr;
  ASSERT_EQ(ZelILCreateImgHandle(&made), 0);
  Image image(made);
  const std::vector<uint8_t> dib = zeltest::whiteDib(160, 120, 1, 200, 200);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(ZelILAddPageImgFormDib(image.get(), dib.data(), nullptr), 0);
  ZelIdxInfo* list = nullptr;
  ASSERT_EQ(ZelILCreatePageImgIdx(&list), 0);
  ZelPageImg* page = nullptr;
  ASSERT_EQ(ZelILGetPageImg(image.get(), 2, &page, nullptr), 0);
  ASSERT_EQ(ZelILAddPageImgToIdx(list, page), 0);
  ZelIdxInfo* undo = nullptr;
  ASSERT_EQ(ZelILExecPluginAppByIdx(0, list, &undo, 1, nullptr), 0);
  auto blackAt = [&](int32_t n) {
    zeltest::HeldBlock copy;
    EXPECT_EQ(ZelILGetPgImgInfoMemInRect(image.get(), n, nullptr, 0, &copy.b), 0);
    return zeltest::pictureOf(copy.b).black(80, 60);
  };
  EXPECT_FALSE(blackAt(1));
  EXPECT_TRUE(blackAt(2));
  ASSERT_EQ(ZelILUndoList(image.get(), undo), 0);
  EXPECT_FALSE(blackAt(2));
  // A program that leaves no output for a page: nothing can be matched to
  // the pages sent, and the image stays as it was.
  ZelPageImg* first = nullptr;
  ASSERT_EQ(ZelILGetPageImg(image.get(), 1, &first, nullptr), 0);
  ZelIdxInfo* both = nullptr;
  ASSERT_EQ(ZelILCreatePageImgIdx(&both), 0);
  ASSERT_EQ(ZelILAddPageImgToIdx(both, first), 0);
  ASSERT_EQ(ZelILAddPageImgToIdx(both, page), 0);
  ::setenv("PLUGIN_APP_ACTION", "delete:_1.", 1);
  undo = nullptr;
  EXPECT_EQ(ZelILExecPluginAppByIdx(0, both, &undo, 1, nullptr), ZEL_DOC_PLUGIN_FAILED);
  EXPECT_FALSE(blackAt(1));
  EXPECT_FALSE(blackAt(2));
  ZelILCancelUndoList(undo);
  ZelILDeletePageImgIdx(both);
  // A number that names no plug-in.
  EXPECT_EQ(ZelILExecPluginAppByIdx(5, list, nullptr, 1, nullptr), ZEL_DOC_PLUGIN_FAILED);
  ZelILDeletePageImgIdx(list);
}

// Jobs printed by the real print routine onto a raw queue of the private
// cupsd: the PDF each job becomes, and the print dialog answered by script.
class PrintedJobs : public zeltest::ZelDocument {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ZelDocument::SetUp();
    if (HasFatalFailure()) return;
    cupsd_ = std::make_unique<testkit::Cupsd>(std::vector<std::pair<std::string, std::string>>{}, root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    peer_ = std::make_unique<testkit::RawQueuePeer>("viewq");
    ASSERT_TRUE(peer_->ready()) << peer_->failure();
    ASSERT_EQ(plat::spool::setDefaultPrinter("viewq"), 0u);
  }
  void TearDown() override {
    peer_.reset();
    cupsd_.reset();
    ZelDocument::TearDown();
  }
  // The PDF of job `n` (from 1) once the queue has sent it.
  int jobPages(int n) {
    testkit::waitUntil([] { return ZelILGetPrintStatus() == 0; }, std::chrono::seconds(60));
    if (!peer_->waitForConnections(n, 60)) return -2;
    const std::string all = peer_->bytes();
    // Each job's PDF ends with its own end-of-file marker.
    size_t start = 0;
    for (int i = 1; i < n; ++i) start = all.find("%%EOF", start) + 5;
    const size_t end = all.find("%%EOF", start);
    const std::string file = rootPath("job" + std::to_string(n) + ".pdf");
    testkit::writeFile(file, all.substr(start, end == std::string::npos ? std::string::npos : end + 5 - start));
    return testkit::pdfPageCount(file);
  }
  Image document(uint32_t n) {
    ZelImgHandle* made = nullptr;
    EXPECT_EQ(ZelILCreateImgHandle(&made), 0);
    const std::vector<uint8_t> dib = zeltest::whiteDib(400, 300, 1, 100, 100);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(ZelILAddPageImgFormDib(made, dib.data(), nullptr), 0);
    return Image(made);
  }
  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::unique_ptr<testkit::RawQueuePeer> peer_;
};

TEST_F(PrintedJobs, PagesListsAndRectanglesArePrinted) {
  Image image = document(3);
  ASSERT_EQ(ZelILPrintImage(image.get(), "Viewer", 2, 3, 0, nullptr), 0);
  EXPECT_EQ(jobPages(1), 2);
  // The dialog chooses the printer and one page.
  plat::ui::script::Script s;
  plat::ui::PrintChoice choice;
  choice.printer = "viewq";
  choice.range = plat::ui::PrintRange::Pages;
  choice.fromPage = choice.toPage = 3;
  s.print(choice).print(std::nullopt);
  ASSERT_EQ(ZelILPrintImgInfoWithCmnDlg(0, image.get(), "Viewer", 0, nullptr), 0);
  EXPECT_EQ(jobPages(2), 1);
  // A cancelled dialog prints nothing.
  ASSERT_EQ(ZelILPrintImgInfoWithCmnDlg(0, image.get(), "Viewer", 0, nullptr), 0);
  const RECT area{0, 0, 200, 150};
  ASSERT_EQ(ZelILPrintSelectArea(image.get(), 1, &area, 0, "Viewer", nullptr), 0);
  EXPECT_EQ(jobPages(3), 1);
  EXPECT_EQ(peer_->finishedConnections(), 3);
}

TEST_F(PrintedJobs, TheSetupDialogStoresItsChoice) {
  // The set-up dialog answered by script: two pages a sheet, stored with
  // the library's settings.
  plat::ui::script::Script s;
  s.dialog("Print Setup", [](plat::ui::script::DialogDriver& d) {
    EXPECT_EQ(d.text(7061), "Printer :viewq");
    d.choose(7066, 1);
    d.click(7036);
  });
  ASSERT_EQ(ZelILOpenPrintSetDlg(0), 0);
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                      "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines", key),
            plat::registry::Result::Ok);
  uint32_t nUp = 0;
  ASSERT_EQ(key.queryDword("N up print", nUp), plat::registry::Result::Ok);
  EXPECT_EQ(nUp, 1u);
}

TEST_F(PrintedJobs, APrinterThatIsGoneRefusesThePagesAndNothingIsPrinted) {
  Image image = document(2);
  const testkit::ToolRun removed = testkit::runTool({"lpadmin", "-x", "viewq"});
  ASSERT_TRUE(removed.ok()) << removed.err;
  EXPECT_EQ(ZelILPrintImage(image.get(), "Viewer", 0, 0, 0, nullptr), ZEL_DOC_PRINT_REFUSED);
  EXPECT_TRUE(testkit::waitUntil([] { return ZelILGetPrintStatus() == 0; }, std::chrono::seconds(60)));
  EXPECT_EQ(peer_->finishedConnections(), 0);
  // The image is as it was: both pages print once the printer is back.
  peer_ = std::make_unique<testkit::RawQueuePeer>("viewq");
  ASSERT_TRUE(peer_->ready()) << peer_->failure();
  ASSERT_EQ(ZelILPrintImage(image.get(), "Viewer", 0, 0, 0, nullptr), 0);
  EXPECT_EQ(jobPages(1), 2);
}

}  // namespace
