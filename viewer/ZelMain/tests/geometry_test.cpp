// The page view's numbers: the worked cases of the zoom factors, the
// rounding, the single-page layout, the fit modes, the anchors, the
// visible area and the continuous bar, run through the exports over
// stand-in pages.
#include <plat/ui/metrics.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/scroll_bar.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include "geometry.h"
#include "page_scroll_wnd.h"
#include "zelmain_test_support.h"

namespace geometry_test {

using zelmaintest::FakeLibrary;
using zelmaintest::FakePage;
using zelmaintest::Host;
using zelmaintest::makePageScroll;
using zelmaintest::shellDefaults;
using zelmain::CZelPageScrollWnd;

TEST(Rounding, HalvesAwayFromZeroInSixtyFourBits) {
  EXPECT_EQ(zelmain::zoomed(15, 5000), 8);
  EXPECT_EQ(zelmain::zoomed(-15, 5000), -8);
  EXPECT_EQ(zelmain::zoomed(14, 5000), 7);
  // A 100000-pixel side at 1600 percent passes 32 bits in the product.
  EXPECT_EQ(zelmain::zoomed(100000, 160000), 1600000);
  EXPECT_EQ(zelmain::zoomed(int64_t(1) << 40, 160000), INT32_MAX);
  const zelmain::ZoomFactors f = zelmain::zoomFactors(5000, 200, 100);
  EXPECT_EQ(std::pair(f.x, f.y), std::pair(5000, 10000));
  const zelmain::ZoomFactors g = zelmain::zoomFactors(10000, 0, 100);
  EXPECT_EQ(std::pair(g.x, g.y), std::pair(10000, 10000));
}

}  // namespace geometry_test

namespace geometry_test {

namespace sb = plat::ui::sb;

class PageScroll : public ::testing::Test {
 protected:
  void SetUp() override { host = std::make_unique<Host>(700, 560); }
  void TearDown() override {
    delete window;
    host.reset();
  }
  // The window over the stand-in document, at the zoom and mode given.
  CZelPageScrollWnd* open(int width, int height, int32_t zoom = 10000, int32_t mode = 0, bool continuous = false) {
    ZelPageScrollInfo i = shellDefaults();
    i.flags |= zelpsi::Image | (continuous ? zelpsi::Continuous : 0);
    i.image = fake.image();
    i.zoom = zoom;
    i.zoomMode = mode;
    i.continuous = continuous;
    window = makePageScroll(*host, width, height, i);
    return zelmain::pageScrollOf(window);
  }
  RECT imageRect() {
    RECT r{};
    EXPECT_EQ(ZelPageScrollGetImageRect(window, &r), 1);
    return r;
  }
  int32_t zoom() {
    int32_t m = -1, z = 0;
    ZelPageScrollGetZoomMode(window, &m, &z);
    return z;
  }
  FakeLibrary fake;
  std::unique_ptr<Host> host;
  QWidget* window = nullptr;
};

TEST_F(PageScroll, WorkedCasesOfLayoutAndZoom) {
  struct Case {
    const char* what;
    FakePage page;
    int32_t zoom, mode;
    RECT wantRect;       // the page in window pixels; right/bottom -1: only the size counts
    int32_t wantZoom;
    bool bars;
  };
  const Case cases[] = {
      {"a small page is centred", {200, 100, 200, 200}, 10000, 0, {220, 190, 420, 290}, 10000, false},
      {"the lower resolution is stretched", {1728, 2200, 200, 100}, 5000, 0, {0, 0, 864, 2200}, 5000, true},
      {"fit width takes the width as it is (Rx > Ry) and the height for the bar",
       {1728, 2200, 200, 100}, 10000, 1, {0, 0, 0, 0}, (635 * 10000 - 17 * 10000) / 1728, true},
      {"fit width stretches the width (Rx < Ry)", {1728, 2200, 100, 200}, 10000, 1, {0, 0, 0, 0}, 635 * 10000 / 3456,
       false},
      {"fit page", {1728, 2287, 204, 196}, 10000, 3, {0, 0, 0, 0}, 475 * 10000 / 2380, false},
      {"actual size at 96 dpi", {1728, 2287, 200, 200}, 10000, 4, {0, 0, 0, 0}, 96 * 10000 / 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.pages = {c.page};
    host->clear();
    CZelPageScrollWnd* w = open(640, 480, c.zoom, c.mode);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(zoom(), c.wantZoom);
    const RECT r = imageRect();
    if (c.wantRect.right) {
      if (c.wantRect.left || c.wantRect.top) {
        EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
                  std::vector<int32_t>({c.wantRect.left, c.wantRect.top, c.wantRect.right, c.wantRect.bottom}));
      } else {
        EXPECT_EQ(std::pair(r.right - r.left, r.bottom - r.top), std::pair(c.wantRect.right, c.wantRect.bottom));
      }
    }
    EXPECT_EQ(!w->VerticalBar()->isHidden() || !w->HorizontalBar()->isHidden(), c.bars);
    // A fit mode reports the zoom it computed; a fixed zoom reports nothing.
    const auto zooms = host->of(zelmsg::DisplayInfo);
    if (c.mode) {
      ASSERT_FALSE(zooms.empty());
      EXPECT_EQ(zooms.front().wParam, zelmsg::FromPageScroll);
      EXPECT_EQ(zooms.front().words, (std::array<int32_t, 5>{c.mode, c.wantZoom, 0, 0, 0}));
    } else {
      EXPECT_TRUE(zooms.empty());
    }
    EXPECT_FALSE(host->of(zelmsg::Painted).empty());
    delete window;
    window = nullptr;
  }
}

TEST_F(PageScroll, FixedZoomsKeepTheirAnchorAndRefuseBadRequests) {
  fake.pages = {{2000, 2000, 200, 200}};
  CZelPageScrollWnd* w = open(640, 480);
  ZelPageScrollInfo i{};
  i.flags = zelpsi::Zoom;
  // The centre stays: the point at the client centre before is there after.
  ZelPageScrollInfo at{};
  at.flags = zelpsi::Visible;
  ASSERT_EQ(ZelPageScrollGetInfo(window, &at), 1);
  const int32_t cx = (at.visibleLeft + at.visibleRight) / 2, cy = (at.visibleTop + at.visibleBottom) / 2;
  i.zoom = 20000, i.zoomMode = 0, i.zoomAnchor = zelzoom::Centre;
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  ASSERT_EQ(ZelPageScrollGetInfo(window, &at), 1);
  EXPECT_NEAR((at.visibleLeft + at.visibleRight) / 2, cx, 2);
  EXPECT_NEAR((at.visibleTop + at.visibleBottom) / 2, cy, 2);
  // An unknown anchor and a zoom of 0 keep the zoom; the mode is stored.
  for (int32_t bad : {0, 6}) {
    i.zoom = 5000, i.zoomAnchor = bad;
    EXPECT_EQ(ZelPageScrollSetInfo(window, &i), 1);
    EXPECT_EQ(zoom(), 20000);
  }
  i.zoom = 0, i.zoomAnchor = zelzoom::TopLeft;
  EXPECT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  EXPECT_EQ(zoom(), 20000);
  EXPECT_TRUE(host->of(zelmsg::DisplayInfo).empty());
  // A fit mode asked again with its own zoom changes nothing and reports nothing.
  i.zoomMode = zelzoom::FitPage, i.zoom = 0;
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  ASSERT_EQ(host->of(zelmsg::DisplayInfo).size(), 1u);
  i.zoom = zoom();
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  EXPECT_EQ(host->of(zelmsg::DisplayInfo).size(), 1u);
  (void)w;
}

TEST_F(PageScroll, LargePagesAtSixteenHundredPercent) {
  // 20000 pixels x 160000 passes 32 bits; the page is painted with its
  // coordinates held in range.
  fake.pages = {{20000, 15000, 400, 400, 6}};
  CZelPageScrollWnd* w = open(320, 240, 160000);
  RECT r = imageRect();
  EXPECT_EQ(std::pair(r.right - r.left, r.bottom - r.top), std::pair(320000, 240000));
  ZelPageScrollInfo i{};
  i.flags = zelpsi::Visible;
  i.visibleLeft = 19990, i.visibleTop = 14990;
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  window->repaint();
  r = imageRect();
  EXPECT_LT(r.left, -16379);
  EXPECT_GT(w->Picture().width(), 0);
}

TEST_F(PageScroll, ResizingFitsAgainAndReportsTheVisibleArea) {
  fake.pages = {{1728, 2200, 200, 200}};
  open(640, 480, 10000, zelzoom::FitWidth);
  const int32_t before = zoom();
  host->clear();
  const RECT smaller{0, 0, 400, 480};
  ZelPageScrollResize(window, &smaller);
  EXPECT_EQ(window->width(), 400);
  EXPECT_LT(zoom(), before);
  const auto zooms = host->of(zelmsg::DisplayInfo);
  ASSERT_FALSE(zooms.empty());
  EXPECT_EQ(zooms.back().words[1], zoom());
  const auto moved = host->of(zelmsg::VisibleAreaChanged);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.back().lParam, 1);
}

TEST_F(PageScroll, PositioningAndTheVisibleArea) {
  fake.pages = {{3000, 3000, 200, 200}};
  CZelPageScrollWnd* w = open(640, 480);
  const int32_t cw = w->ClientWidth(), ch = w->ClientHeight();
  struct Case {
    int32_t mode, left, top;  // where the point (1000, 1200) lands in the view
  };
  for (const Case& c : {Case{1, cw / 2, ch / 2}, Case{2, cw, ch}, Case{3, 0, ch}, Case{5, cw, 0}, Case{4, 0, 0}}) {
    SCOPED_TRACE(c.mode);
    ZelPageScrollInfo i{};
    i.flags = zelpsi::Visible;
    i.visibleLeft = 1000, i.visibleTop = 1200, i.positionMode = c.mode;
    ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
    int32_t ox, oy;
    w->Display()->ViewOrigin(ox, oy);
    EXPECT_NEAR(1000 - ox, c.left, 1);
    EXPECT_NEAR(1200 - oy, c.top, 1);
  }
  // At half the zoom the visible area counts image pixels.
  ZelPageScrollInfo z{};
  z.flags = zelpsi::Zoom | zelpsi::Visible;
  z.zoom = 5000, z.zoomAnchor = zelzoom::TopLeft, z.visibleLeft = 0, z.visibleTop = 0;
  ASSERT_EQ(ZelPageScrollSetInfo(window, &z), 1);
  ZelPageScrollInfo g{};
  g.flags = zelpsi::Visible;
  ASSERT_EQ(ZelPageScrollGetInfo(window, &g), 1);
  EXPECT_EQ(std::vector<int32_t>({g.visibleLeft, g.visibleTop, g.visibleRight, g.visibleBottom}),
            std::vector<int32_t>({0, 0, w->ClientWidth() * 2, w->ClientHeight() * 2}));
}

TEST_F(PageScroll, ScrollBarClicksMoveThePageAndReportTheVisibleArea) {
  fake.pages = {{400, 2000, 200, 200}};
  CZelPageScrollWnd* w = open(640, 480);
  ASSERT_FALSE(w->VerticalBar()->isHidden());
  EXPECT_TRUE(w->HorizontalBar()->isHidden());
  const RECT start = imageRect();
  host->clear();
  ASSERT_TRUE(plat::ui::script::clickScrollPart(w->VerticalBar(), plat::ui::script::ScrollPart::LineDown));
  EXPECT_EQ(imageRect().top, start.top - 40);
  EXPECT_EQ(w->VerticalBar()->scrollPos(), 40 + 0);
  const auto moved = host->of(zelmsg::VisibleAreaChanged);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(std::pair(moved[0].wParam, moved[0].lParam), std::pair(zelmsg::FromPageScroll, int64_t(1)));
  ASSERT_TRUE(plat::ui::script::clickScrollPart(w->VerticalBar(), plat::ui::script::ScrollPart::PageDown));
  EXPECT_EQ(imageRect().top, start.top - 40 - int32_t(w->VerticalBar()->scrollInfo().page));
  // Up by more than there is stops at the start.
  for (int k = 0; k < 2; ++k)
    ASSERT_TRUE(plat::ui::script::clickScrollPart(w->VerticalBar(), plat::ui::script::ScrollPart::PageUp));
  EXPECT_EQ(imageRect().top, start.top);
  EXPECT_EQ(w->VerticalBar()->scrollPos(), 0);
  // A thumb drag follows the track position.
  ASSERT_TRUE(plat::ui::script::dragThumb(w->VerticalBar(), 700));
  const int32_t dragged = w->VerticalBar()->scrollPos();
  EXPECT_GT(dragged, 500);
  EXPECT_EQ(imageRect().top, start.top - dragged);
  // The start and the end of the bar (SB_TOP, SB_BOTTOM) move there.
  w->VerticalBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(w->VerticalBar()->scrollPos(), w->VerticalBar()->maxPos());
  w->VerticalBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(imageRect().top, start.top);
}

TEST_F(PageScroll, ContinuousBarCountsThousandthsOfAPage) {
  // Ten pages: the bar runs 0 to 10000 and starts at 0 with page 1's slot at the top.
  fake.pages.assign(10, FakePage{200, 1990, 200, 200});
  CZelPageScrollWnd* w = open(400, 257, 10000, 0, true);
  ASSERT_TRUE(w->ContinuousInForce());
  const plat::ui::ScrollInfo v = w->VerticalBar()->scrollInfo();
  EXPECT_EQ(std::pair(v.min, v.max), std::pair(0, 10000));
  EXPECT_EQ(v.pos, 0);
  EXPECT_EQ(w->SlotHeight(), 2000);
  EXPECT_EQ(v.page, 120u);
  // A line is a fifth of the page size, at least 50 thousandths.
  ASSERT_TRUE(plat::ui::script::clickScrollPart(w->VerticalBar(), plat::ui::script::ScrollPart::LineDown));
  EXPECT_EQ(w->VerticalBar()->scrollPos(), 50);
  delete window;
  window = nullptr;
  fake.pages.assign(10, FakePage{200, 390, 200, 200});
  w = open(400, 257, 10000, 0, true);
  EXPECT_EQ(w->VerticalBar()->scrollInfo().page, 600u);
  ASSERT_TRUE(plat::ui::script::clickScrollPart(w->VerticalBar(), plat::ui::script::ScrollPart::LineDown));
  EXPECT_EQ(w->VerticalBar()->scrollPos(), 120);
}

}  // namespace geometry_test
