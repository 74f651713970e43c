// Scroll bars and trackbars with the Win32 controls' semantics, worked with
// real clicks, drags and keys.
#include <gtest/gtest.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/scroll_bar.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>
#include <vector>

namespace scroll_bar_test {

using plat::ui::ScrollBar;
using plat::ui::ScrollInfo;
using plat::ui::Trackbar;
namespace sb = plat::ui::sb;
namespace tb = plat::ui::tb;
namespace script = plat::ui::script;
using Requests = std::vector<std::pair<int, int32_t>>;

// The two setters answer differently: setScrollInfo returns the position the bar ends up with,
// setScrollPos the one it has just replaced. The assertions depend on that difference, so their
// return values can't be compared with each other.
TEST(ScrollBar, RangePageAndPositionAsSetScrollInfoKeepsThem) {
  testkit::qtApp();
  ScrollBar bar(Qt::Vertical);
  ScrollInfo i;
  i.mask = plat::ui::sif::Range | plat::ui::sif::Page | plat::ui::sif::Pos;
  i.min = 0, i.max = 100, i.page = 21, i.pos = 95;
  // The last position is maximum - (page - 1).
  EXPECT_EQ(bar.setScrollInfo(i), 80);
  EXPECT_EQ(bar.maxPos(), 80);
  // The struct still asks for 95, and with a page of 0 nothing is taken off the maximum, so the
  // whole 95 is kept. The earlier 80 has no influence.
  i.page = 0;
  EXPECT_EQ(bar.setScrollInfo(i), 95);
  // The 95 is the old position. The new one is pulled up from -5 to the minimum, as the next check
  // shows.
  EXPECT_EQ(bar.setScrollPos(-5), 95);
  EXPECT_EQ(bar.scrollPos(), 0);
  const ScrollInfo got = bar.scrollInfo();
  EXPECT_EQ(std::vector<int32_t>({got.min, got.max, int32_t(got.page), got.pos, got.trackPos}),
            std::vector<int32_t>({0, 100, 0, 0, 0}));
}

// The bar turns clicks and drags into requests and leaves its own position alone. Moving it is up
// to the callback, which does so once `follow` is set.
TEST(ScrollBar, RequestsReachTheOwnerAndOnlyTheOwnerMovesIt) {
  testkit::qtApp();
  QWidget host;
  host.resize(40, 300);
  auto* bar = new ScrollBar(Qt::Vertical, &host);
  bar->setGeometry(0, 0, 17, 300);
  host.show();
  ScrollInfo i;
  i.mask = plat::ui::sif::Range | plat::ui::sif::Page;
  i.max = 999, i.page = 100;
  bar->setScrollInfo(i);
  Requests seen;
  bool follow = false;
  // `seen` and `follow` are captured by reference, so the test can clear the one and switch the
  // other without registering the callback again.
  bar->onScroll([&](int code, int32_t p) {
    seen.push_back({code, p});
    if (follow && code == sb::ThumbTrack) bar->setScrollPos(p);
    if (follow && code == sb::LineDown) bar->setScrollPos(bar->scrollPos() + 10);
  });
  ASSERT_TRUE(script::clickScrollPart(bar, script::ScrollPart::LineDown));
  ASSERT_TRUE(script::clickScrollPart(bar, script::ScrollPart::PageDown));
  // A click gives two calls, the request and then EndScroll. The number beside a line or page
  // request is the current position, still 0 because nobody moved the bar.
  EXPECT_EQ(seen, (Requests{{sb::LineDown, 0}, {sb::EndScroll, 0}, {sb::PageDown, 0}, {sb::EndScroll, 0}}));
  EXPECT_EQ(bar->value(), 0);
  // The thumb follows the pointer while the position stays the owner's.
  seen.clear();
  // Positions run from 0 to 999 - 99 = 900, so 450 is the middle of the travel.
  ASSERT_TRUE(script::dragThumb(bar, 450, 3));
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0].first, sb::ThumbTrack);
  EXPECT_EQ(seen[seen.size() - 2].first, sb::ThumbPosition);
  // The bar is 300 pixels long for 900 positions, so one pixel is worth at least three of them. A
  // drag can't hit 450 exactly, hence the margin of 10.
  EXPECT_NEAR(seen[seen.size() - 2].second, 450, 10);
  EXPECT_EQ(seen.back().first, sb::EndScroll);
  EXPECT_EQ(bar->scrollPos(), 0);
  EXPECT_EQ(bar->value(), 0);
  // An owner that follows sets the position.
  follow = true;
  seen.clear();
  ASSERT_TRUE(script::dragThumb(bar, 300, 2));
  EXPECT_NEAR(bar->scrollPos(), 300, 10);
  ASSERT_TRUE(script::clickScrollPart(bar, script::ScrollPart::LineDown));
  // The drag may have ended anywhere from 290 to 310. The callback adds 10 to that, which gives
  // 300 to 320.
  EXPECT_NEAR(bar->scrollPos(), 310, 10);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  // The callback has no answer to Top, so the bar stays where it was and the request carries that
  // unchanged position.
  EXPECT_EQ(seen.back(), (std::pair<int, int32_t>{sb::Top, bar->scrollPos()}));
}

// Unlike the scroll bar, a trackbar has already moved when the callback runs, so the number passed
// is the new position.
TEST(Trackbar, MovesItselfThenTellsAndEndsEachRequest) {
  testkit::qtApp();
  QWidget host;
  host.resize(240, 40);
  auto* bar = new Trackbar(Qt::Horizontal, &host);
  bar->setGeometry(0, 0, 220, 30);
  host.show();
  bar->setTrackRange(0, 1000);
  bar->setPageSize(100);
  bar->setLineSize(10);
  bar->setPos(500);
  Requests seen;
  bar->onScroll([&](int code, int32_t p) {
    seen.push_back({code, p});
    // The owner may hold the position where it wants it.
    if (code == tb::PageUp && p < 450) bar->setPos(450);
  });
  // The events go straight to the bar, so the test needs neither an active window nor keyboard
  // focus.
  auto key = [&](int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier), release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QApplication::sendEvent(bar, &release);
  };
  key(Qt::Key_Left);
  key(Qt::Key_Down);
  key(Qt::Key_PageUp);
  key(Qt::Key_End);
  // From 500, Left gives 490 and Down returns to 500. Page Up reports 400, the callback puts the
  // bar at 450, and the closing EndTrack reports the corrected value. End then jumps to the
  // maximum.
  EXPECT_EQ(seen, (Requests{{tb::LineUp, 490},
                            {tb::EndTrack, 490},
                            {tb::LineDown, 500},
                            {tb::EndTrack, 500},
                            {tb::PageUp, 400},
                            {tb::EndTrack, 450},
                            {tb::Bottom, 1000},
                            {tb::EndTrack, 1000}}));
  seen.clear();
  ASSERT_TRUE(script::clickScrollPart(bar, script::ScrollPart::PageUp));
  // The End key left the bar at 1000, so a page up lands on 900. That is above 450 and the
  // callback doesn't step in.
  EXPECT_EQ(seen, (Requests{{tb::PageUp, 900}, {tb::EndTrack, 900}}));
  seen.clear();
  ASSERT_TRUE(script::dragThumb(bar, 200, 3));
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0].first, tb::ThumbTrack);
  EXPECT_EQ(seen[seen.size() - 2].first, tb::ThumbPosition);
  EXPECT_EQ(seen.back().first, tb::EndTrack);
  // 1000 positions share at most 220 pixels, more than four to a pixel, so the margin is wider
  // than for the scroll bar.
  EXPECT_NEAR(bar->pos(), 200, 20);
}

}  // namespace scroll_bar_test
