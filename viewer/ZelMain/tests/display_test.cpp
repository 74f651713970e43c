// The page display's roads over stand-in pages: which library call builds
// the bitmap in each mode, when a bitmap is reused and when rebuilt, the
// preview arguments, colour management, the high-resolution rescale, the
// frozen picture and the refusals of bad input.
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/scroll_bar.h>

#include <QApplication>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include "page_display.h"
#include "page_scroll_wnd.h"
#include "zelmain_test_support.h"

namespace display_test {

using zelmain::CZelPageDisplay;
using zelmaintest::FakeLibrary;
using zelmaintest::Host;
using zelmaintest::makePageScroll;
using zelmaintest::pageOf;
using zelmaintest::shellDefaults;

// A display of the stand-in page at a zoom over a view of 640 x 480.
struct Display {
  FakeLibrary& fake;
  CZelPageDisplay d;
  Display(FakeLibrary& f, int32_t zoom, bool speed, bool gray, int32_t view = 640) : fake(f) {
    d.SetImage(f.image());
    d.SetPage(1);
    d.SetZoom(zoom);
    d.SetSpeedMode(speed);
    d.SetGrayMode(gray);
    d.SetViewRect(RECT{0, 0, view, view * 3 / 4});
  }
};

TEST(DisplayRoads, SpeedModeRoadsAndWhatAScrollRebuilds) {
  FakeLibrary fake;
  fake.pages = {{1728, 2287, 204, 196, 0}};
  struct Case {
    const char* what;
    int32_t zoom;
    bool speed, gray, tn;
    const char* entry;
    bool whole;
    int buildsAfterScroll;  // library calls of the entry after a scroll and a paint
    int32_t view = 640;     // the view's width (its height three quarters of it)
  };
  const Case cases[] = {
      {"gray reduction by 16 at 625, reused", 625, true, true, true, "grayFromBw", true, 0},
      {"visible part in gray at 700, rebuilt", 700, true, true, true, "bitmap", false, 1, 100},
      {"black and white reduced below 100 %, reused", 5000, true, false, true, "bwReduced", true, 0},
      {"the whole page from its file at 100 %", 10000, true, false, true, "directBitmap", true, 1},
      {"without the resolution library the page from its file", 625, true, true, false, "directBitmap", true, 1},
      {"without speed mode the visible part", 625, false, true, true, "bitmap", true, 0},
      {"without speed mode at 100 % the visible part", 10000, false, false, true, "bitmap", false, 1},
  };
  plat::gfx::Surface s = plat::gfx::Surface::create(640, 480, plat::gfx::PixelFormat::Bgr24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.tnLoaded = c.tn;
    fake.resetCounts();
    Display x(fake, c.zoom, c.speed, c.gray, c.view);
    ASSERT_EQ(x.d.Paint(RECT{0, 0, 640, 480}, s), 1);
    EXPECT_EQ(fake.count(c.entry), 1);
    EXPECT_EQ(x.d.WholePage(), c.whole);
    if (std::string(c.entry) == "grayFromBw") {
      EXPECT_EQ(fake.lastFactor, 16);
    }
    if (std::string(c.entry) == "bitmap") {
      EXPECT_EQ(fake.lastGray, c.gray && c.zoom < 10000 ? 1 : 0);
    }
    fake.resetCounts();
    x.d.SetViewRect(RECT{0, 30, c.view, c.view * 3 / 4 + 30});
    ASSERT_EQ(x.d.Paint(RECT{0, 0, 640, 480}, s), 1);
    EXPECT_EQ(fake.count(c.entry), c.buildsAfterScroll);
  }
}

TEST(DisplayRoads, PreviewsPassTheirValuesAndKindZeroRestoresTheDefaults) {
  FakeLibrary fake;
  fake.pages = {{400, 300, 200, 200, 0}};
  Display x(fake, 10000, false, false);
  x.d.SetHighResolution(1);
  ZelPreviewInfo p = zelmain::defaultPreview();
  p.kind = 1;
  for (int i = 0; i < 10; ++i) p.tone[i] = i + 1;
  x.d.SetPreview(p);
  ASSERT_EQ(x.d.BuildBitmap(), 1);
  // The pairs go as (b, a).
  EXPECT_EQ(fake.lastFractions, (std::array<int32_t, 10>{2, 1, 4, 3, 6, 5, 8, 7, 10, 9}));
  p.kind = 4;
  p.noise = 5;
  x.d.SetPreview(p);
  ASSERT_EQ(x.d.BuildBitmap(), 1);
  // 20 - the value; the gray flag follows the gray mode, not the full-resolution selector.
  EXPECT_EQ(std::pair(fake.lastParameter, fake.lastGray), std::pair(15, 0));
  x.d.SetGrayMode(1);
  x.d.SetZoom(5000);
  ASSERT_EQ(x.d.BuildBitmap(), 1);
  EXPECT_EQ(fake.lastGray, 1);
  x.d.SetZoom(10000);
  p.kind = 5;
  p.rotation = 125;
  x.d.SetPreview(p);
  ASSERT_EQ(x.d.BuildBitmap(), 1);
  EXPECT_DOUBLE_EQ(fake.lastAngle, 12.5);
  p.kind = 6;
  p.bw[0] = 2, p.bw[1] = 3, p.bw[2] = 1, p.bw[3] = 77, p.bw[4] = 60;
  x.d.SetPreview(p);
  ASSERT_EQ(x.d.BuildBitmap(), 1);
  EXPECT_EQ(std::vector<int32_t>({int32_t(fake.lastMethod.method), int32_t(fake.lastMethod.ditherPattern),
                                  int32_t(fake.lastMethod.random), int32_t(fake.lastMethod.thresholdScale),
                                  fake.lastMethod.thresholdLevel}),
            std::vector<int32_t>({2, 3, 1, 100, 10}));
  ZelPreviewInfo none{};
  x.d.SetPreview(none);
  EXPECT_EQ(x.d.Preview().noise, 1);
  EXPECT_EQ(std::vector<int32_t>(x.d.Preview().bw, x.d.Preview().bw + 5), std::vector<int32_t>({0, 0, 0, 100, 50}));
  EXPECT_EQ(x.d.Preview().tone[0], 100);
  // A failing preview keeps the old bitmap and the mark, so the next paint tries again.
  p.kind = 3;
  x.d.SetPreview(p);
  fake.failNext = "mtfPreview";
  const BITMAPINFOHEADER* before = x.d.Bitmap();
  EXPECT_EQ(x.d.BuildBitmap(), 0);
  EXPECT_EQ(x.d.Bitmap(), before);
  EXPECT_TRUE(x.d.RebuildNeeded());
  EXPECT_EQ(x.d.BuildBitmap(), 1);
}

TEST(DisplayRoads, ColourPagesGoThroughTheTransformOnEveryBuildWhenEnabled) {
  FakeLibrary fake;
  fake.pages = {{300, 200, 300, 300, 6}, {300, 200, 300, 300, 2}};
  for (int32_t enabled : {1, 0}) {
    SCOPED_TRACE(enabled);
    Display x(fake, 10000, false, false);
    ZelCmmInfo cmm{};
    cmm.enabled = uint32_t(enabled);
    x.d.SetCmm(cmm);
    fake.resetCounts();
    ASSERT_EQ(x.d.BuildBitmap(), 1);
    ASSERT_EQ(x.d.Rebuild(), 1);
    EXPECT_EQ(fake.count("colourTransfer"), enabled ? 2 : 0);
    // A grey page is never transformed.
    x.d.SetPage(2);
    ASSERT_EQ(x.d.BuildBitmap(), 1);
    EXPECT_EQ(fake.count("colourTransfer"), enabled ? 2 : 0);
  }
  // A failing transform leaves the page untransformed.
  Display x(fake, 10000, true, false);
  ZelCmmInfo cmm{};
  cmm.enabled = 1;
  x.d.SetCmm(cmm);
  fake.failNext = "colourTransfer";
  EXPECT_EQ(x.d.BuildBitmap(), 1);
  EXPECT_TRUE(x.d.HasBitmap());
}

TEST(DisplayRoads, NothingVisibleFreesTheBitmap) {
  FakeLibrary fake;
  fake.pages = {{2000, 1000, 200, 200, 0}};
  Display x(fake, 10000, false, false);
  ASSERT_EQ(x.d.BuildBitmap(), 1);
  EXPECT_FALSE(x.d.WholePage());
  x.d.SetViewRect(RECT{3000, 3000, 3640, 3480});
  EXPECT_EQ(x.d.BuildBitmap(), 0);
  EXPECT_FALSE(x.d.HasBitmap());
  // A page the library does not know gives 0 and no bitmap.
  x.d.SetPage(7);
  x.d.SetViewRect(RECT{0, 0, 640, 480});
  EXPECT_EQ(x.d.BuildBitmap(), 0);
}

class PageScrollWindow : public ::testing::Test {
 protected:
  void SetUp() override { host = std::make_unique<Host>(700, 560); }
  void TearDown() override {
    delete window;
    host.reset();
  }
  zelmain::CZelPageScrollWnd* open(const ZelPageScrollInfo& extra = {}) {
    ZelPageScrollInfo i = shellDefaults();
    i.flags |= zelpsi::Image | extra.flags;
    i.image = fake.image();
    if (extra.flags & zelpsi::SpeedMode) i.speedMode = extra.speedMode;
    window = makePageScroll(*host, 640, 480, i);
    return zelmain::pageScrollOf(window);
  }
  FakeLibrary fake;
  std::unique_ptr<Host> host;
  QWidget* window = nullptr;
};

TEST_F(PageScrollWindow, FrozenPictureSurvivesAnyNumberOfSetInfoCalls) {
  fake.pages = {{600, 400, 200, 200, 0}, {300, 900, 200, 200, 6}};
  zelmain::CZelPageScrollWnd* w = open();
  const plat::gfx::Surface& shown = w->Picture();
  const testkit::Page before = pageOf(shown);
  ASSERT_EQ(ZelPageScrollEnableDraw(window, 0), 0);
  host->clear();
  for (int32_t zoom : {5000, 20000, 7000}) {
    ZelPageScrollInfo i{};
    i.flags = zelpsi::Page | zelpsi::Zoom;
    i.page = 2, i.zoom = zoom, i.zoomAnchor = zelzoom::Centre;
    ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
    window->repaint();
  }
  EXPECT_TRUE(pageOf(w->Picture()).samePixels(before));
  EXPECT_TRUE(host->of(zelmsg::Painted).empty());
  ASSERT_EQ(ZelPageScrollEnableDraw(window, 1), 0);
  window->repaint();
  EXPECT_FALSE(pageOf(w->Picture()).samePixels(before));
  EXPECT_FALSE(host->of(zelmsg::Painted).empty());
}

TEST_F(PageScrollWindow, HighResolutionChangeKeepsThePageSizeOnTheScreen) {
  fake.pages = {{1600, 1200, 400, 400, 0, true, 100}};
  zelmain::CZelPageScrollWnd* w = open();
  ZelPageScrollInfo i{};
  i.flags = zelpsi::HighResolution;
  i.highResolution = 0;
  host->clear();
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  // 400 dpi to 100 dpi: four times the zoom.
  const auto zooms = host->of(zelmsg::DisplayInfo);
  ASSERT_EQ(zooms.size(), 1u);
  EXPECT_EQ(zooms[0].words, (std::array<int32_t, 5>{0, 40000, 0, 0, 0}));
  EXPECT_EQ(w->Display()->Zoom(), 40000);
  // A page without a display image only takes the value.
  fake.pages[0].highRes = false;
  i.highResolution = 1;
  host->clear();
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  EXPECT_TRUE(host->of(zelmsg::DisplayInfo).empty());
  EXPECT_EQ(ZelPageScrollGetHighResolution(window), 1);
}

TEST_F(PageScrollWindow, BadInputGetsTheFailureValues) {
  ZelPageScrollInfo i = shellDefaults();
  QWidget* out = reinterpret_cast<QWidget*>(1);
  const RECT r{0, 0, 100, 100};
  EXPECT_EQ(ZelPageScrollCreateWnd(nullptr, &r, 0, &i, &out), -1);
  EXPECT_EQ(out, nullptr);
  int32_t mode = 7, zoom = 7;
  RECT rect{1, 1, 1, 1};
  EXPECT_EQ(ZelPageScrollGetZoomMode(nullptr, &mode, &zoom), 0);
  EXPECT_EQ(ZelPageScrollGetImageRect(nullptr, &rect), 0);
  EXPECT_EQ(ZelPageScrollRedraw(nullptr), 0);
  EXPECT_EQ(ZelPageScrollRedrawForAnt(nullptr), 0);
  EXPECT_EQ(ZelPageScrollGetHighResolution(nullptr), 0);
  EXPECT_EQ(ZelPageScrollGetSpeedMode(nullptr), 0);
  EXPECT_EQ(ZelPageScrollIsGrayMode(nullptr), 0);
  EXPECT_EQ(ZelPageScrollSetInfo(nullptr, &i), 0);
  EXPECT_EQ(ZelPageScrollGetInfo(nullptr, &i), 0);
  EXPECT_EQ(ZelPageScrollEnableDraw(nullptr, 1), -1);
  EXPECT_EQ(ZelPageScrollEnable(nullptr, 1), -1);
  ZelPageScrollResize(nullptr, &r);
  // Another kind of widget is no page scroll window.
  EXPECT_EQ(ZelPageScrollRedraw(host.get()), 0);

  // A page without size: no bars, only the background; members of the
  // annotation editor refuse a missing record and an edit mode outside 0
  // to 3; unknown flags are ignored.
  fake.pages = {{0, 0, 200, 200, 0}};
  zelmain::CZelPageScrollWnd* w = open();
  EXPECT_TRUE(w->VerticalBar()->isHidden() && w->HorizontalBar()->isHidden());
  EXPECT_EQ(ZelPageScrollRedraw(window), 0);
  ZelPageScrollInfo set{};
  set.flags = zelpsi::DefaultAntInfo;
  EXPECT_EQ(ZelPageScrollSetInfo(window, &set), 0);
  set.flags = zelpsi::AntEditMode;
  set.antEditMode = 4;
  EXPECT_EQ(ZelPageScrollSetInfo(window, &set), 0);
  EXPECT_EQ(ZelPageScrollGetInfo(window, &set), 1);
  EXPECT_EQ(set.antEditMode, 1);
  set.flags = 0x40000000 | zelpsi::GrayZoomLimit;
  set.grayZoomLimit = 3000;
  EXPECT_EQ(ZelPageScrollSetInfo(window, &set), 1);
  EXPECT_EQ(w->Display()->GrayZoomLimit(), 3000);
  // Fit modes of a page without size keep the zoom.
  set.flags = zelpsi::Zoom;
  set.zoomMode = zelzoom::FitPage;
  EXPECT_EQ(ZelPageScrollSetInfo(window, &set), 1);
  EXPECT_EQ(w->Display()->Zoom(), 10000);
}

}  // namespace display_test

namespace display_test {

// Fit Width keeps the part of the page that was in view: from the top it
// stays at the top, from further down at the same place of the page.
TEST_F(PageScrollWindow, FitWidthKeepsThePartOfThePageInView) {
  fake.pages = {{1728, 2287, 200, 200, 0}};
  for (const int pagesDown : {0, 1}) {
    SCOPED_TRACE(pagesDown);
    zelmain::CZelPageScrollWnd* w = open();
    ASSERT_FALSE(w->VerticalBar()->isHidden());
    for (int i = 0; i < pagesDown; ++i)
      plat::ui::script::clickScrollPart(w->VerticalBar(), plat::ui::script::ScrollPart::PageDown);
    QApplication::processEvents();
    const int32_t before = w->VerticalBar()->scrollPos(), z0 = w->Display()->Zoom();
    ASSERT_EQ(before > 0, pagesDown > 0);
    ZelPageScrollInfo fit{};
    fit.flags = zelpsi::Zoom;
    fit.zoomMode = zelzoom::FitWidth;
    ASSERT_EQ(ZelPageScrollSetInfo(window, &fit), 1);
    QApplication::processEvents();
    const int32_t zoom = w->Display()->Zoom();
    ASSERT_NE(zoom, z0);
    // The same place of the page, within the view's margin.
    EXPECT_NEAR(w->VerticalBar()->scrollPos(), int64_t(before) * zoom / z0, 4) << w->VerticalBar()->maxPos();
    EXPECT_LT(w->VerticalBar()->scrollPos(), w->VerticalBar()->maxPos());
    delete window;
    window = nullptr;
  }
}

}  // namespace display_test
