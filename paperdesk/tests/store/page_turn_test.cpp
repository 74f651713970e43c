// The page-turn controls as a user works them, offscreen in a real frame:
// a click sends the control's message to its parent once; a press that
// leaves the control sends nothing unless it comes back before the
// release; a message of 0 sends nothing; the display's values and looks.
#include <gtest/gtest.h>
#include <paperdesk/page_turn_controls.h>
#include <plat/ui/frame.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/testing.h>
#include <plat/ui/window_handle.h>
#include <testkit/qt_app.h>

#include <QWidget>
#include <vector>

namespace {

using paperdesk::CPageDownCtrl;
using paperdesk::CPageNoCtrl;
using paperdesk::CPageUpCtrl;
using Driver = plat::ui::script::FrameDriver;

class PageTurn : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    frame_ = std::make_unique<plat::ui::Frame>();
    tile_ = new QWidget;
    tile_->setFixedSize(200, 120);
    frame_->setCentralWidget(tile_);
    plat::ui::attachWindowHandle(tile_, "Tile", [this](plat::message::HWND, uint32_t m, uint64_t, int64_t) {
      sent_.push_back(m);
      return int64_t(0);
    });
    ASSERT_EQ(down_.Create(QRect(10, 90, 20, 20), tile_, 50012), 1);
    ASSERT_EQ(number_.Create(QRect(30, 90, 60, 20), tile_, 40012), 1);
    ASSERT_EQ(up_.Create(QRect(90, 90, 20, 20), tile_, 60012), 1);
    down_.SetNotifyMessage(paperdesk::UM_PAGE_DOWN);
    number_.SetNotifyMessage(paperdesk::UM_PAGE_CHANGE);
    up_.SetNotifyMessage(paperdesk::UM_PAGE_UP);
    for (auto* c : {down_.window(), number_.window(), up_.window()}) EXPECT_FALSE(c->isVisible());
    for (auto* c : {down_.window(), number_.window(), up_.window()}) c->show();
    frame_->show();
  }
  void TearDown() override { frame_.reset(); }

  std::unique_ptr<plat::ui::Frame> frame_;
  QWidget* tile_ = nullptr;
  CPageDownCtrl down_;
  CPageNoCtrl number_;
  CPageUpCtrl up_;
  std::vector<uint32_t> sent_;
};

TEST_F(PageTurn, AClickSendsOnceAndAPressThatLeavesSendsOnlyWhenItComesBack) {
  Driver d(*frame_);
  QWidget& up = *up_.window();
  d.pointerPress(up, {10, 10}).pointerRelease(up, {10, 10});
  EXPECT_EQ(sent_, (std::vector<uint32_t>{paperdesk::UM_PAGE_UP}));
  sent_.clear();
  // Pressed, moved out, released: nothing.
  d.pointerPress(up, {10, 10});
  EXPECT_TRUE(up_.pressed());
  d.pointerMove(up, {40, 10});
  EXPECT_FALSE(up_.pressed());
  d.pointerRelease(up, {40, 10});
  EXPECT_TRUE(sent_.empty());
  // Out and back in with the button held: once.  The right border counts inside.
  d.pointerPress(up, {10, 10}).pointerMove(up, {-5, 10}).pointerMove(up, {20, 20});
  EXPECT_TRUE(up_.pressed());
  d.pointerRelease(up, {20, 20});
  EXPECT_EQ(sent_, (std::vector<uint32_t>{paperdesk::UM_PAGE_UP}));
  sent_.clear();
  d.pointerPress(*down_.window(), {5, 5}).pointerRelease(*down_.window(), {5, 5});
  d.pointerPress(*number_.window(), {5, 5}).pointerRelease(*number_.window(), {5, 5});
  EXPECT_EQ(sent_, (std::vector<uint32_t>{paperdesk::UM_PAGE_DOWN, paperdesk::UM_PAGE_CHANGE}));
}

TEST_F(PageTurn, AMessageOfZeroSendsNothingAndTheDisplayThenIgnoresTheMouse) {
  Driver d(*frame_);
  up_.SetNotifyMessage(0);
  number_.SetNotifyMessage(0);
  d.pointerPress(*up_.window(), {10, 10});
  EXPECT_TRUE(up_.pressed());  // the button still looks pressed
  d.pointerRelease(*up_.window(), {10, 10});
  d.pointerPress(*number_.window(), {10, 10});
  EXPECT_FALSE(number_.pressed());
  d.pointerRelease(*number_.window(), {10, 10});
  EXPECT_TRUE(sent_.empty());
}

TEST_F(PageTurn, TheDisplayKeepsItsPageWithinItsCount) {
  EXPECT_EQ(number_.text(), "0/0");
  EXPECT_EQ(number_.SetCurrentPage(1), 0);  // above the count of 0
  ASSERT_EQ(number_.SetNumberOfPages(5), 1);
  EXPECT_EQ(number_.SetCurrentPage(0), 0);
  EXPECT_EQ(number_.SetCurrentPage(6), 0);
  ASSERT_EQ(number_.SetCurrentPage(5), 1);
  EXPECT_EQ(number_.text(), "5/5");
  ASSERT_EQ(number_.SetNumberOfPages(3), 1);
  EXPECT_EQ(number_.text(), "3/3");
  EXPECT_EQ(number_.SetNumberOfPages(0x80000000u), 0);
  EXPECT_EQ(number_.text(), "3/3");
  ASSERT_EQ(number_.SetNumberOfPages(0), 1);
  EXPECT_EQ(number_.text(), "0/0");
  // The values live in the object, before and after its window.
  number_.DestroyWindow();
  EXPECT_EQ(number_.window(), nullptr);
  ASSERT_EQ(number_.SetNumberOfPages(4), 1);
  ASSERT_EQ(number_.SetCurrentPage(2), 1);
  ASSERT_EQ(number_.Create(QRect(30, 90, 60, 20), tile_, 40012), 1);
  EXPECT_EQ(number_.text(), "2/4");
}

TEST_F(PageTurn, ButtonsStandOutReleasedAndSinkInPressed) {
  Driver d(*frame_);
  QWidget& down = *down_.window();
  const QPalette& pal = down.palette();
  QImage shot = plat::ui::renderWidget(down);
  EXPECT_EQ(shot.pixel(0, 0), pal.color(QPalette::Midlight).rgb());
  EXPECT_EQ(shot.pixel(19, 19), pal.color(QPalette::Shadow).rgb());
  EXPECT_EQ(shot.pixel(3, 3), pal.color(QPalette::Button).rgb());
  EXPECT_EQ(shot.pixel(11, 10), QColor(Qt::black).rgb());  // inside the triangle
  d.pointerPress(down, {5, 5});
  shot = plat::ui::renderWidget(down);
  EXPECT_EQ(shot.pixel(0, 0), pal.color(QPalette::Dark).rgb());
  EXPECT_EQ(shot.pixel(19, 19), pal.color(QPalette::Light).rgb());
  d.pointerRelease(down, {5, 5});
  // The display's text is drawn in the window-text colour in its middle.
  ASSERT_EQ(number_.SetNumberOfPages(8), 1);
  ASSERT_EQ(number_.SetCurrentPage(8), 1);
  shot = plat::ui::renderWidget(*number_.window());
  int dark = 0;
  for (int x = 10; x < 50; ++x)
    for (int y = 4; y < 16; ++y) dark += shot.pixel(x, y) == pal.color(QPalette::WindowText).rgb();
  EXPECT_GT(dark, 10);
}

}  // namespace
