// Continuous pages over stand-in documents: the current page follows the
// view, neighbours fill the view and are bounded, small pages sit centred
// in their slots, one page behaves as single-page mode, and the last
// screenful ends at the view's bottom.
#include <plat/ui/script_controls.h>
#include <plat/ui/scroll_bar.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include "page_scroll_wnd.h"
#include "zelmain_test_support.h"

namespace continuous_test {

using zelmaintest::FakeLibrary;
using zelmaintest::FakePage;
using zelmaintest::Host;
using zelmaintest::makePageScroll;
using zelmaintest::shellDefaults;
using zelmain::CZelPageScrollWnd;
namespace script = plat::ui::script;

class Continuous : public ::testing::Test {
 protected:
  void SetUp() override { host = std::make_unique<Host>(700, 560); }
  void TearDown() override {
    delete window;
    host.reset();
  }
  CZelPageScrollWnd* open(int w, int h, int32_t zoom = 10000, int32_t page = 1, bool continuous = true) {
    delete window;
    ZelPageScrollInfo i = shellDefaults();
    i.flags |= zelpsi::Image | zelpsi::Page | zelpsi::Continuous;
    i.image = fake.image();
    i.page = page;
    i.zoom = zoom;
    i.continuous = continuous;
    window = makePageScroll(*host, w, h, i);
    return zelmain::pageScrollOf(window);
  }
  FakeLibrary fake;
  std::unique_ptr<Host> host;
  QWidget* window = nullptr;
};

TEST_F(Continuous, ScrollingDownMakesTheFirstPageInViewCurrent) {
  fake.pages.assign(20, FakePage{300, 190, 200, 200});
  CZelPageScrollWnd* w = open(400, 417);
  ASSERT_TRUE(w->ContinuousInForce());
  EXPECT_EQ(w->SlotHeight(), 200);
  // Page 1 at the top and neighbours below filling the view of 400 pixels.
  EXPECT_EQ(w->NeighboursAbove(), 0);
  EXPECT_EQ(w->NeighboursBelow(), 1);
  host->clear();
  // Down by one and a half pages: page 2 is at the view's top.
  ASSERT_TRUE(script::dragThumb(w->VerticalBar(), 1500, 6));
  const int32_t pos = w->VerticalBar()->scrollPos();
  EXPECT_GE(pos, 1000);
  const int32_t expected = pos / 1000 + 1;
  EXPECT_EQ(w->Display()->Page(), expected);
  const auto moved = host->of(zelmsg::VisibleAreaChanged);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.back().lParam, expected);
  // The neighbours are the pages next to it, laid out one slot apart.
  ASSERT_GT(w->NeighboursBelow(), 0);
  EXPECT_EQ(w->NeighbourBelow(0)->Page(), expected + 1);
  EXPECT_EQ(w->NeighbourBelow(0)->PageRect().top - w->Display()->PageRect().top, 200);
  ZelPageScrollInfo got{};
  got.flags = zelpsi::Page;
  ASSERT_EQ(ZelPageScrollGetInfo(window, &got), 1);
  EXPECT_EQ(got.page, expected);
}

TEST_F(Continuous, ASmallPageSitsCentredInItsSlot) {
  fake.pages = {{300, 190, 200, 200}, {100, 90, 200, 200}, {300, 190, 200, 200}};
  CZelPageScrollWnd* w = open(400, 657);
  ASSERT_EQ(w->NeighboursBelow(), 2);
  const RECT big = w->Display()->PageRect(), small = w->NeighbourBelow(0)->PageRect();
  EXPECT_EQ(small.top - big.top, 200 + (190 - 90) / 2);
  EXPECT_EQ((small.left + small.right) / 2, (big.left + big.right) / 2);
}

TEST_F(Continuous, OnePageIsSinglePageMode) {
  fake.pages = {{200, 100, 200, 200}};
  CZelPageScrollWnd* w = open(640, 480);
  EXPECT_FALSE(w->ContinuousInForce());
  RECT r{};
  ASSERT_EQ(ZelPageScrollGetImageRect(window, &r), 1);
  EXPECT_EQ(std::pair(r.left, r.top), std::pair(220, 190));
  EXPECT_TRUE(w->VerticalBar()->isHidden());
}

TEST_F(Continuous, TheLastScreenfulEndsAtTheViewsBottom) {
  fake.pages.assign(10, FakePage{300, 190, 200, 200});
  CZelPageScrollWnd* w = open(400, 417, 10000, 10);
  const plat::ui::ScrollInfo v = w->VerticalBar()->scrollInfo();
  // The last slot's bottom meets the view's bottom: the bar is at its end exactly.
  EXPECT_EQ(v.pos, v.max - int32_t(v.page));
  const RECT last = w->Display()->PageRect();
  EXPECT_EQ(last.bottom + 5, w->ClientHeight());
}

TEST_F(Continuous, NeighboursStayWithinTheirTables) {
  // Tiny pages at a tiny zoom: far more than 100 slots fit in the view.
  fake.pages.assign(1000, FakePage{20, 20, 200, 200});
  CZelPageScrollWnd* w = open(300, 3000, 1000, 500);
  EXPECT_EQ(w->SlotHeight(), 12);
  EXPECT_EQ(w->NeighboursAbove(), zelmain::kNeighbourSlots);
  EXPECT_EQ(w->NeighboursBelow(), zelmain::kNeighbourSlots);
  window->repaint();
}

}  // namespace continuous_test
