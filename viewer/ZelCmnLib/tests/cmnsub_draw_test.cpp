// The common sub-routine library's binding and the annotation drawing
// through the real Adjunct: the entry table's required and optional
// entries, the placement, clip and visibility steps as tables, and items
// of every kind drawn onto drawing contexts and burnt into pages at three
// resolutions, compared with golden pictures; bitmap handles drawn as page
// blocks are, and a bookmark's title box in its two colourings.
#include <gtest/gtest.h>
#include <plat/gfx.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>

#include <string>
#include <vector>

#include "api/ant_render.h"
#include "bk_doc_support.h"
#include "bridge_test_support.h"
#include "bridges/cmnsub_bridge.h"
#include "doc_test_support.h"
#include "draw_test_support.h"

namespace {

using zeltest::HeldBlock;
using zeltest::Image;

class CmnSubBridge : public zeltest::ZelDocument {
 protected:
  std::string adjunct() const { return plat::path::join(bin_, "Adjunct.so"); }
  std::string config() const { return plat::path::join(bin_, "Adjunct.cfg"); }
};

TEST_F(CmnSubBridge, BindsItsEntriesWholeAndStartsTheLibrary) {
  ASSERT_NE(zel::cmnsub::procs(), nullptr);  // bound by the library's start
  // An optional entry may be missing (the other, the print status, the
  // library calls itself, so a copy without it does not load); any other
  // refuses the binding.
  struct Case {
    const char* entry;
    int32_t result;
  };
  const std::vector<Case> cases = {{"PlugInWndExecutionCheckOfPluginApplication", 0},
                                   {"AnnotationItemDraw", 1503},
                                   {"TWAPProcMessage", 1503},
                                   {"PluginWndGetPluginApplicatoinName", 1503}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string copy =
        zeltest::libraryWithout(adjunct(), c.entry, rootPath(std::string("Adjunct-") + c.entry + ".so"));
    EXPECT_EQ(ZelCmmLibInitCmnSub(copy.c_str(), config().c_str()), c.result);
    const zel::cmnsub::Procs* p = zel::cmnsub::procs();
    if (c.result != 0) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PlugInWndExecutionCheckOfPluginApplication, nullptr);
    EXPECT_NE(p->AnnotationItemDraw, nullptr);
    ZelCmmLibExitCmnSub();
  }
  EXPECT_EQ(ZelCmmLibInitCmnSub(rootPath("none.so").c_str(), config().c_str()), 1502);
  // A configuration the library refuses: unbound again, and the end does
  // nothing, twice.
  EXPECT_EQ(ZelCmmLibInitCmnSub(adjunct().c_str(), rootPath("missing.cfg").c_str()), 1504);
  EXPECT_EQ(zel::cmnsub::procs(), nullptr);
  ZelCmmLibExitCmnSub();
  ZelCmmLibExitCmnSub();
  // Unbound, the drawing and the forwarders answer without the library.
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(AntBuildInfo(&info, nullptr, 0, "", 0, 0, 100, 100, 200, 200, 10000), 0);
  ZelCreateAntInfo record = zeltest::kindRecord(3, {2, 2, 20, 20}, 200, 200, 100, 100);
  ZelAntItem* item = nullptr;
  ASSERT_EQ(ZelILCreateAntItem(info, &item, &record), 0);
  HeldBlock block{zeltest::blockOf(0, 64, 64, false, [](uint32_t) { return 0xFF; })};
  const RECT whole{0, 0, 64, 64};
  RECT clip = whole;
  EXPECT_EQ(ZelILDrawAnnotationToPgImgInfoMem(&block.b, info, &whole, &whole, &clip, 200, 200, 64, 64, 10000, 1),
            1502);
  EXPECT_EQ(ZelCmmLibGetUpdateMode(1), 0);
  EXPECT_EQ(ZelCmmLibTWAPProcMessage(nullptr, 0), 0);
  AntFreeInfo(info);
  ASSERT_EQ(ZelCmmLibInitCmnSub(adjunct().c_str(), config().c_str()), 0);
}

TEST(AnnotationPlacement, ItemsArePlacedByOrientationInTheArea) {
  const RECT area{0, 0, 500, 700};
  struct Case {
    uint32_t rotation;
    zel::antdraw::Placement expected;
  };
  // a = 10, b = 20, c = 30, d = 40; codes beyond 3 place as 0.
  const std::vector<Case> cases = {
      {0, {10, 20, 30, 40}}, {1, {440, 10, 40, 30}}, {2, {460, 640, 30, 40}}, {3, {20, 660, 40, 30}}, {7, {10, 20, 30, 40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    EXPECT_EQ(zel::antdraw::place(c.rotation, 10, 20, 30, 40, area), c.expected);
  }
  // The offsets inside the clip, in the item's own frame.
  const RECT clip{100, 100, 300, 300};
  const zel::antdraw::Placement p{120, 150, 40, 30};
  struct Offset {
    uint32_t rotation;
    int32_t x, y;
  };
  for (const Offset& o : std::vector<Offset>{{0, 20, 50}, {1, 50, 140}, {2, 140, 120}, {3, 120, 20}}) {
    int32_t x = 0, y = 0;
    zel::antdraw::offsets(o.rotation, p, clip, x, y);
    EXPECT_EQ(std::pair(x, y), std::pair(o.x, o.y)) << o.rotation;
  }
}

TEST(AnnotationPlacement, TheClipIsCutToTheAreaAndItemsOutsideItAreSkipped) {
  struct Cut {
    RECT area;
    bool overlaps;
    RECT clip;
  };
  const RECT start{0, 0, 100, 100};
  const std::vector<Cut> cuts = {{{50, 50, 300, 300}, true, {50, 50, 100, 100}},
                                 {{100, 0, 200, 100}, false, start},  // the area's left is the clip's right
                                 {{-50, 0, 0, 100}, false, start},
                                 {{0, 100, 100, 200}, false, start},
                                 {{10, 10, 20, 20}, true, {10, 10, 20, 20}}};
  for (const Cut& c : cuts) {
    RECT clip = start;
    EXPECT_EQ(zel::antdraw::cutToArea(clip, c.area), c.overlaps);
    EXPECT_EQ(std::vector<int32_t>({clip.left, clip.top, clip.right, clip.bottom}),
              std::vector<int32_t>({c.clip.left, c.clip.top, c.clip.right, c.clip.bottom}));
  }
  struct Visible {
    zel::antdraw::Placement item;
    bool visible;
  };
  const RECT clip{100, 100, 200, 200};
  const std::vector<Visible> items = {{{150, 150, 10, 10}, true},
                                      {{200, 150, 10, 10}, true},  // touches the right edge
                                      {{90, 90, 10, 10}, true},    // touches the top-left corner
                                      {{201, 150, 10, 10}, false},
                                      {{150, 89, 10, 10}, false},
                                      {{250, 150, -60, 10}, true},  // a line running back into the clip
                                      {{150, 250, 10, -49}, false}};
  for (const Visible& v : items) EXPECT_EQ(zel::antdraw::visible(v.item, clip), v.visible) << v.item.left;
}

class AnnotationDrawing : public zeltest::ZelDocument {
 protected:
  void SetUp() override {
    ZelDocument::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(plat::gfx::fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}));
    stamp_ = zeltest::stampBitmap();
    target_ = rootPath("linked.txt");
    testkit::writeFile(target_, "linked");
  }

  // Items of every kind but the bookmark label into the record, each in
  // its cell of the grid.
  void fill(ZelAntInfo* info, uint32_t xres, uint32_t yres, int32_t w, int32_t h) {
    const uint32_t m = std::max(xres, yres);
    for (int32_t kind = 1; kind <= 13; ++kind) {
      if (kind == ZEL_ANT_BOOKMARK) continue;
      ZelCreateAntInfo r = zeltest::kindRecord(kind, zeltest::cellOf(kind, m), xres, yres, w, h);
      r.bitmap = stamp_.get();
      r.linkTarget = target_.c_str();
      r.linkTitle = "link";
      ZelAntItem* item = nullptr;
      ASSERT_EQ(ZelILCreateAntItem(info, &item, &r), 0) << kind;
    }
  }
  // The bookmark label of the grid's cell 12.
  ZelAntItem* label(uint32_t xres, uint32_t yres, int32_t w, int32_t h) {
    const uint32_t m = std::max(xres, yres);
    ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_BOOKMARK, zeltest::cellOf(12, m), xres, yres, w, h);
    ZelAntItem* item = nullptr;
    EXPECT_EQ(ZelILCreateBkAntItem(&item, &r), 0);
    return item;
  }

  zeltest::Handle stamp_;
  std::string target_;
};

TEST_F(AnnotationDrawing, EveryKindDrawnOntoADrawingContext) {
  const int32_t w = 260, h = 160;
  auto surface = plat::gfx::Surface::create(w, h, plat::gfx::PixelFormat::Bgr24);
  ASSERT_TRUE(surface.valid());
  plat::gfx::DeviceContext dc(surface);
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(AntBuildInfo(&info, nullptr, 0, "", 0, 0, w, h, 200, 200, 10000), 0);
  fill(info, 200, 200, w, h);
  ZelAntItem* bookmark = label(200, 200, w, h);
  const RECT page{0, 0, w, h};
  RECT clip = page;
  EXPECT_EQ(ZelILDrawAnnotation(&dc, info, &page, &page, &clip, 200, 200, w, h, 10000, 1), 0);
  clip = page;
  EXPECT_EQ(ZelILDrawAnnotationItem(&dc, bookmark, &page, &page, &page, &clip, 200, 200, w, h, 10000, 1), 0);
  EXPECT_TRUE(zeltest::matchesGolden(zeltest::pictureOf(surface), "kinds_dc"));
  AntFreeItem(bookmark);
  AntFreeInfo(info);
}

TEST_F(AnnotationDrawing, EveryKindBurntIntoPagesAtTheirResolutions) {
  // A page of 1.3 by 1 inch at each pair of resolutions; the copy with the
  // annotations burnt in has square pixels at the larger one.
  struct Case {
    const char* golden;
    uint16_t bits;
    uint32_t xres, yres;
  };
  for (const Case& c : std::vector<Case>{{"kinds_200x100", 24, 200, 100},
                                         {"kinds_204x196", 8, 204, 196},
                                         {"kinds_400", 1, 400, 400}}) {
    SCOPED_TRACE(c.golden);
    const int32_t w = int32_t(c.xres * 13 / 10), h = int32_t(c.yres);
    ZelImgHandle* made = nullptr;
    ASSERT_EQ(ZelILCreateImgHandle(&made), 0);
    Image image(made);
    const std::vector<uint8_t> dib = zeltest::whiteDib(w, h, c.bits, c.xres, c.yres);
    ASSERT_EQ(ZelILAddPageImgFormDib(image.get(), dib.data(), nullptr), 0);
    ZelAntInfo* info = nullptr;
    ASSERT_EQ(ZelILGetAntInfo(image.get(), 1, &info), 0);
    fill(info, c.xres, c.yres, w, h);
    HeldBlock burnt;
    ASSERT_EQ(ZelILGetPgImgInfoMemInRect(image.get(), 1, nullptr, 1, &burnt.b), 0);
    const uint32_t m = std::max(c.xres, c.yres);
    EXPECT_EQ(std::pair(burnt.head().dwXRes, burnt.head().dwYRes), std::pair(m, m));
    // The label into the square copy, as the page view draws it.
    ZelAntItem* bookmark = label(m, m, int32_t(burnt.head().dwNumHPxl), int32_t(burnt.head().dwNumVPxl));
    const RECT whole{0, 0, int32_t(burnt.head().dwNumHPxl), int32_t(burnt.head().dwNumVPxl)};
    RECT clip = whole;
    EXPECT_EQ(ZelILDrawAnnotationItemToPgImgInfoMem(&burnt.b, bookmark, &whole, &whole, &whole, &clip, m, m,
                                                    whole.right, whole.bottom, 10000, 1),
              0);
    AntFreeItem(bookmark);
    EXPECT_TRUE(zeltest::matchesGolden(zeltest::pictureOf(burnt.b), c.golden));
  }
}

TEST_F(AnnotationDrawing, ARectangleCopyHasTheBoxBurntInWhereItIsOnThePage) {
  // A page of 130 x 50 pixels at 200 x 100 dpi; the black box covers
  // (20, 20) to (60, 40) in square pixels, (20, 10) to (60, 20) on the page.
  Image image = zeltest::pageWithBlackBox(130, 50, 24, 200, 100, {20, 20, 60, 40});
  // The page's (10, 5) to (70, 30): square pixels (10, 10) to (70, 60).
  const RECT rect{10, 5, 70, 30};
  HeldBlock burnt;
  ASSERT_EQ(ZelILGetPgImgInfoMemInRect(image.get(), 1, &rect, 1, &burnt.b), 0);
  ASSERT_EQ(std::pair(burnt.head().dwNumHPxl, burnt.head().dwNumVPxl), std::pair(60u, 50u));
  const testkit::Page copy = zeltest::pictureOf(burnt.b);
  for (auto [x, y] : {std::pair(11, 11), std::pair(30, 20), std::pair(48, 28)})
    EXPECT_TRUE(copy.black(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair(5, 5), std::pair(55, 20), std::pair(30, 35)})
    EXPECT_FALSE(copy.black(x, y)) << x << "," << y;
}

TEST_F(AnnotationDrawing, ARecordIsDrawnBottomUpAndNothingOutsideItsArea) {
  const int32_t w = 60, h = 40;
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(AntBuildInfo(&info, nullptr, 0, "", 0, 0, w, h, 200, 200, 10000), 0);
  HeldBlock block{zeltest::blockOf(6, w, h, false, [](uint32_t) { return 0xFF; })};
  const RECT page{0, 0, w, h};
  RECT clip = page;
  // No items: nothing drawn, no error.
  EXPECT_EQ(ZelILDrawAnnotationToPgImgInfoMem(&block.b, info, &page, &page, &clip, 200, 200, w, h, 10000, 1), 0);
  // A black box, then a white one over it: the white one is at position 1
  // and ends on top.
  for (int32_t kind : {ZEL_ANT_BLACK, ZEL_ANT_WHITE}) {
    ZelCreateAntInfo r = zeltest::kindRecord(kind, kind == ZEL_ANT_BLACK ? RECT{0, 0, 40, 30} : RECT{10, 10, 30, 20},
                                             200, 200, w, h);
    ZelAntItem* item = nullptr;
    ASSERT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
  }
  EXPECT_EQ(ZelILDrawAnnotationToPgImgInfoMem(&block.b, info, &page, &page, &clip, 200, 200, w, h, 10000, 1), 0);
  testkit::Page picture = zeltest::pictureOf(block.b);
  EXPECT_TRUE(picture.black(5, 5));
  EXPECT_FALSE(picture.black(20, 15));
  EXPECT_FALSE(picture.black(50, 35));
  // A header band far below the page's top keeps everything out of it.
  ZelAntInfo* header = nullptr;
  ASSERT_EQ(AntBuildInfo(&header, nullptr, 1, "", 0, 30, w, 10, 200, 200, 10000), 0);
  ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_BLACK, {0, 0, 10, 10}, 200, 200, w, h);
  ZelAntItem* item = nullptr;
  ASSERT_EQ(ZelILCreateAntItem(header, &item, &r), 0);
  HeldBlock fresh{zeltest::blockOf(6, w, h, false, [](uint32_t) { return 0xFF; })};
  clip = RECT{0, 0, w, 20};
  EXPECT_EQ(ZelILDrawAnnotationToPgImgInfoMem(&fresh.b, header, &page, &page, &clip, 200, 200, w, h, 10000, 1), 0);
  EXPECT_EQ(zeltest::pictureOf(fresh.b).bits, testkit::blankPage(w, h, 1).bits);
  AntFreeInfo(header);
  AntFreeInfo(info);
}

TEST_F(AnnotationDrawing, ABlockWithoutAViewIsMappedForTheCall) {
  HeldBlock inMemory{zeltest::blockOf(0, 32, 32, false, [](uint32_t) { return 0xFF; })};
  void* data = inMemory.b.lpData;
  inMemory.b.lpData = nullptr;
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(AntBuildInfo(&info, nullptr, 0, "", 0, 0, 32, 32, 200, 200, 10000), 0);
  const RECT page{0, 0, 32, 32};
  RECT clip = page;
  EXPECT_EQ(ZelILDrawAnnotationToPgImgInfoMem(&inMemory.b, info, &page, &page, &clip, 200, 200, 32, 32, 10000, 1),
            1433);
  inMemory.b.lpData = data;
  HeldBlock onFile{zeltest::blockOf(0, 32, 32, true, [](uint32_t) { return 0xFF; })};
  ASSERT_EQ(onFile.b.lpData, nullptr);
  ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_BLACK, {4, 4, 12, 12}, 200, 200, 32, 32);
  ZelAntItem* item = nullptr;
  ASSERT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
  EXPECT_EQ(ZelILDrawAnnotationToPgImgInfoMem(&onFile.b, info, &page, &page, &clip, 200, 200, 32, 32, 10000, 1), 0);
  EXPECT_EQ(onFile.b.lpData, nullptr);  // the view it made is gone again
  ASSERT_EQ(zel::pgmem::reopen(onFile.b), 0);
  EXPECT_TRUE(zeltest::pictureOf(onFile.b).black(8, 8));
  AntFreeInfo(info);
}

TEST_F(AnnotationDrawing, ABitmapHandleIsDrawnAsAPageBlockIs) {
  const int32_t w = 260, h = 160;
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(AntBuildInfo(&info, nullptr, 0, "", 0, 0, w, h, 200, 200, 10000), 0);
  fill(info, 200, 200, w, h);
  ZelAntItem* bookmark = label(200, 200, w, h);
  const RECT page{0, 0, w, h};
  HeldBlock block{zeltest::blockOf(6, w, h, false, [](uint32_t) { return 0xFF; })};
  RECT clip = page;
  ASSERT_EQ(ZelILDrawAnnotationToPgImgInfoMem(&block.b, info, &page, &page, &clip, 200, 200, w, h, 10000, 1), 0);
  clip = page;
  ASSERT_EQ(ZelILDrawAnnotationItemToPgImgInfoMem(&block.b, bookmark, &page, &page, &page, &clip, 200, 200, w, h,
                                                  10000, 1),
            0);
  ZelBmpHandle* made = nullptr;
  ASSERT_EQ(ZelBmpCreateHandle(&made, "page", 6, w, h, 24, 0, nullptr, 200, 200, 0, nullptr), 0);
  zeltest::Handle bitmap(made);
  clip = page;
  EXPECT_EQ(ZelILDrawAnnotationToBmp(bitmap.get(), info, &page, &page, &clip, 200, 200, w, h, 10000, 1), 0);
  clip = page;
  EXPECT_EQ(ZelILDrawAnnotationItemToBmp(bitmap.get(), bookmark, &page, &page, &page, &clip, 200, 200, w, h, 10000, 1),
            0);
  int32_t rowSize = 0;
  uint32_t size = 0;
  uint8_t* bits = nullptr;
  ASSERT_EQ(ZelBmpGetBitmapMemory(bitmap.get(), &rowSize, &size, &bits), 0);
  testkit::Page drawn = testkit::blankPage(w, h, 1);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* c = bits + size_t(h - 1 - y) * size_t(rowSize) + 3 * size_t(x);  // bottom row first
      if ((uint32_t(c[0]) * 114 + c[1] * 587 + c[2] * 299) / 1000 < 128) drawn.setBlack(x, y);
    }
  EXPECT_NE(drawn.bits, testkit::blankPage(w, h, 1).bits);
  EXPECT_EQ(drawn.bits, zeltest::pictureOf(block.b).bits);
  // A handle whose pixels are not mapped is not drawn into.
  ASSERT_EQ(ZelBmpUnMapView(bitmap.get()), 0);
  clip = page;
  EXPECT_EQ(ZelILDrawAnnotationToBmp(bitmap.get(), info, &page, &page, &clip, 200, 200, w, h, 10000, 1),
            ZEL_BMP_NOT_MAPPED);
  AntFreeItem(bookmark);
  AntFreeInfo(info);
}

TEST_F(AnnotationDrawing, ABookmarksTitleBoxInTheWindowOrTheCaptionColours) {
  ZelBkItem* item = nullptr;
  ASSERT_EQ(ZelILCreateBkItem(&item, zeltest::bookmarkLabel(" ")), 0);
  // The label's box starts at (10, 10) on a page at 72 dpi; the box is as
  // wide as its title.
  const RECT page{0, 0, 80, 50};
  for (int32_t highlighted : {0, 1}) {
    SCOPED_TRACE(highlighted);
    auto surface = plat::gfx::Surface::create(80, 50, plat::gfx::PixelFormat::Bgr24);
    ASSERT_TRUE(surface.valid());
    surface.fill(plat::gfx::Rgb{0, 255, 0});
    plat::gfx::DeviceContext dc(surface);
    RECT clip = page;
    ASSERT_EQ(ZelILDrawBookmarkItem(&dc, item, &page, &page, &page, &clip, 72, 72, 612, 792, 10000, 1, highlighted),
              0);
    const plat::gfx::Rgb inside = surface.pixel(16, 20), outside = surface.pixel(40, 40);
    EXPECT_EQ(inside.colorRef(), highlighted ? 0x800000u : 0xFFFFFFu);
    EXPECT_EQ(outside.colorRef(), 0x00FF00u);
  }
  BkItemDestroy(item);
}

}  // namespace
