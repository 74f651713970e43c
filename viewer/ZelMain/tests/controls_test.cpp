// The rulers, the zoom scale control and the cursor table: the ruler's
// ticks and numbers by unit and zoom (golden pictures), its placement and
// record; the scale control's slider mapping, typed zooms, slider keys and
// drags with the notices they send; every cursor of the table.
#include <plat/gfx/fonts.h>
#include <plat/ui/beep.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/scroll_bar.h>
#include <zelmain/app.h>
#include <zelmain/messages.h>
#include <zelmain/ruler.h>
#include <zelmain/scale_ctrl.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>

#include <testkit/qt_app.h>

#include "ruler_wnd.h"
#include "scale_ctrl.h"
#include "zelmain_test_support.h"

namespace controls_test {

using zelmaintest::Host;
using zelmaintest::matchesGolden;
using zelmaintest::Notice;
using zelmaintest::pageOf;
namespace script = plat::ui::script;

// Fixture for rulers on a 400 by 300 host. Each test makes its rulers through ruler(), which notes
// them in made, so a test never deletes one itself.
class Rulers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The ruler's numbers are text, and the golden pictures hold only with this one font. That is
    // why the choice covers the whole suite and is taken back at its end.
    ASSERT_TRUE(plat::gfx::fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}));
  }
  static void TearDownTestSuite() { plat::gfx::fonts::useSystemFonts(); }
  // A ruler of the orientation over a 200 dpi page from 30 pixels on.
  QWidget* ruler(int32_t orientation, int32_t unit, int32_t zoom) {
    ZelRulerInfo i{orientation, unit, 30, 2000, 200, 200, zoom, {}, 0x3F};
    QWidget* r = ZelRulerCreateWinEx(&host, &i);
    made.push_back(r);
    return r;
  }
  // This runs before the members are destroyed, so the rulers go while the host they were created
  // on still exists.
  void TearDown() override {
    for (QWidget* r : made) ZelRulerDeleteWin(r);
  }
  Host host{400, 300};
  std::vector<QWidget*> made;
};

TEST_F(Rulers, TicksAndNumbersByUnitAndZoom) {
  struct Case {
    const char* golden;
    int32_t orientation, unit, zoom;
  };
  // Unit 0 is millimetres, 1 inches and 2 pixels. The zoom counts hundredths of a percent, so 5000
  // is the 50 in a golden's name.
  for (const Case& c : {Case{"ruler_mm_100", 0, 0, 10000}, Case{"ruler_mm_50", 0, 0, 5000},
                        Case{"ruler_inch_100", 0, 1, 10000}, Case{"ruler_inch_50", 0, 1, 5000},
                        Case{"ruler_pixels_20", 0, 2, 2000}, Case{"ruler_pixels_v_100", 1, 2, 10000}}) {
    SCOPED_TRACE(c.golden);
    auto* r = zelmain::rulerOf(ruler(c.orientation, c.unit, c.zoom));
    ASSERT_NE(r, nullptr);
    // repaint draws at once, where update would wait for the event loop, so Picture() has the
    // finished ruler on the next line.
    r->repaint();
    EXPECT_TRUE(matchesGolden(r->Picture(), c.golden));
  }
}

TEST_F(Rulers, PlacementRecordAndBadInput) {
  QWidget* h = ruler(0, 0, 10000);
  QWidget* v = ruler(1, 0, 10000);
  RECT hr{}, vr{};
  ZelRulerGetClientRectInParent(h, &hr);
  ZelRulerGetClientRectInParent(v, &vr);
  // The horizontal ruler takes the host's full width and 18 rows. The vertical one starts at row
  // 16, two rows inside it, and runs down to the host's bottom at 300.
  EXPECT_EQ(std::vector<int32_t>({hr.left, hr.top, hr.right, hr.bottom}), std::vector<int32_t>({0, 0, 400, 18}));
  EXPECT_EQ(std::vector<int32_t>({vr.left, vr.top, vr.right, vr.bottom}), std::vector<int32_t>({0, 16, 18, 300}));
  // The orientation through the record places the ruler again; another value is not taken.
  ZelRulerInfo i{};
  // Only the fields named in the flags are taken. The zeros in the rest of the record must not
  // reach the ruler, which is why its zoom is still 10000 further down.
  i.flags = zelruler::Orientation;
  i.orientation = 1;
  ASSERT_EQ(ZelRulerSetInfo(h, &i), 1);
  ZelRulerGetClientRectInParent(h, &hr);
  EXPECT_EQ(hr.top, 16);
  i.orientation = 7;
  // The call answers 1 although the 7 is dropped, so the return value does not tell whether a
  // field was taken. The orientation read back below, still 1, does.
  ASSERT_EQ(ZelRulerSetInfo(h, &i), 1);
  ZelRulerInfo got{};
  got.flags = zelruler::Unit | zelruler::Zoom | zelruler::Font;
  ASSERT_EQ(ZelRulerGetInfo(h, &got), 1);
  EXPECT_EQ(std::pair(got.orientation, got.unit), std::pair(1, 0));
  EXPECT_EQ(got.zoom, 10000);
  // A vertical ruler's font is turned.
  LOGFONTA f = plat::gfx::fonts::defaultGuiFont();
  ASSERT_EQ(ZelRulerSetFont(h, &f), 1);
  ASSERT_EQ(ZelRulerGetInfo(h, &got), 1);
  // lfEscapement counts tenths of a degree, so 900 is a quarter turn. The ruler h was made
  // horizontal and became vertical through its record above.
  EXPECT_EQ(got.font.lfEscapement, 900);
  EXPECT_EQ(ZelRulerRedraw(v, 1, 0, 100, 200, 200, 10000), 1);
  EXPECT_EQ(ZelRulerShow(v, 0), 1);
  EXPECT_EQ(ZelRulerIsVisible(v), 0);
  // A null ruler does nothing.
  RECT none{1, 1, 1, 1};
  ZelRulerGetClientRectInParent(nullptr, &none);
  EXPECT_EQ(none.right, 0);
  EXPECT_EQ(ZelRulerSetInfo(nullptr, &i), 0);
  EXPECT_EQ(ZelRulerShow(nullptr, 1), 0);
  EXPECT_EQ(ZelRulerCreateWinEx(nullptr, &i), nullptr);
  ZelRulerResize(nullptr);
  // No ticks without an extent or a zoom: the picture is the bare ruler.
  auto* bare = zelmain::rulerOf(ruler(0, 0, 0));
  plat::gfx::Surface a = plat::gfx::Surface::create(400, 18, plat::gfx::PixelFormat::Bgr24);
  bare->Draw(a);
  ZelRulerInfo z{};
  z.flags = zelruler::Zoom | zelruler::Extent;
  z.zoom = 10000, z.extent = -10;
  ZelRulerSetInfo(bare, &z);
  plat::gfx::Surface b = plat::gfx::Surface::create(400, 18, plat::gfx::PixelFormat::Bgr24);
  bare->Draw(b);
  EXPECT_TRUE(pageOf(a).samePixels(pageOf(b)));
}

// Fixture for the scale control. The host records the messages the control sends, and each test
// sets the range and zoom through limits() before it works the slider or the edit field.
class Scale : public ::testing::Test {
 protected:
  void SetUp() override {
    const RECT r{0, 0, 220, 28};
    ASSERT_EQ(ZelScaleCtrlCreate(&host, &r, nullptr, &made), 1);
    ctrl = zelmain::scaleCtrlOf(made);
  }
  void TearDown() override { ZelScaleCtrlDelete(made); }
  void limits(int32_t minimum, int32_t maximum, int32_t position) {
    // The record takes the position first, then the maximum, then the minimum, which is not the
    // order of this method's parameters.
    ZelScaleInfo i{position, maximum, minimum, 0, {}, 7};
    ASSERT_EQ(ZelScaleCtrlSetInfo(made, &i), 1);
  }
  // Returns the zooms of the display notices in the order sent, and checks on the way that each
  // names the scale control as sender and has 0 in its first word.
  std::vector<int32_t> zoomsSent() const {
    std::vector<int32_t> out;
    for (const Notice& n : host.of(zelmsg::DisplayInfo)) {
      EXPECT_EQ(n.wParam, zelmsg::FromScaleCtrl);
      EXPECT_EQ(n.words[0], 0);
      out.push_back(n.words[1]);
    }
    return out;
  }
  // sendEvent delivers before it returns, so the effect can be checked on the next line. An edit
  // field inserts the event's text and not its key code, so typed characters need the text as
  // well.
  void key(QWidget* w, int k, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text), release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
  Host host{300, 60};
  QWidget* made = nullptr;
  zelmain::CZelScaleCtrl* ctrl = nullptr;
};

TEST_F(Scale, SliderMapping) {
  struct Case {
    int32_t minimum, maximum, zoom, slider;
  };
  // With the wide range, slider 0 to 10000 equals the zoom up to 100 percent, and 10000 to 20000
  // covers the rest: 55000 gives 10000 + 45000 / 9 = 15000. The narrow range is linear: 5000 /
  // 7000 of 20000 is 14285, cut down.
  for (const Case& c : {Case{100, 100000, 10000, 10000}, Case{100, 100000, 5000, 5000}, Case{100, 100000, 55000, 15000},
                        Case{100, 100000, 100000, 20000},
                        // A narrow range spreads over the whole slider, 100 percent inside it.
                        Case{5000, 12000, 10000, 14285}, Case{5000, 12000, 5000, 0}, Case{5000, 12000, 12000, 20000}}) {
    limits(c.minimum, c.maximum, c.zoom);
    EXPECT_EQ(ctrl->Slider()->pos(), c.slider) << c.zoom;
    // The way back rounds to whole percents, which undoes the cut: 14285 stands for 9999.75 and
    // gives 10000.
    EXPECT_EQ(ctrl->ZoomOfSlider(c.slider), c.zoom);
  }
  limits(100, 100000, 20000);
  // Above 100 percent a slider unit is worth 9 zoom units, so a page of 556 is about 50 percent
  // and a line of 111 about 10.
  EXPECT_EQ(std::pair(ctrl->Slider()->pageSize(), ctrl->Slider()->lineSize()), std::pair(556, 111));
  // 10000 + 2345 * 9 is 31105, rounded to the whole percent 31100. Slider 50 would lie below the
  // minimum and gives 100.
  EXPECT_EQ(ctrl->ZoomOfSlider(12345), 31100);
  EXPECT_EQ(ctrl->ZoomOfSlider(50), 100);
  // Setting the control through its record sends no notice; only the user's input does.
  EXPECT_TRUE(host.of(zelmsg::DisplayInfo).empty());
  int32_t size[2] = {7, 7};
  EXPECT_EQ(ZelScaleCtrlGetNeedSize(nullptr, size), 0);
  EXPECT_EQ(size[0], 0);
  ASSERT_EQ(ZelScaleCtrlGetNeedSize(made, size), 1);
  EXPECT_GT(size[0], 62);
  EXPECT_GT(size[1], 12);
}

TEST_F(Scale, PagingStopsAtOneHundredPercentAndReportsEachZoom) {
  limits(100, 100000, 12000);
  ctrl->Slider()->setFocus();
  // Zoom 12000 sits at slider 10222. A page of 556, the size found above at zoom 20000, would end
  // at 9666, so the stop at 10000 shows.
  key(ctrl->Slider(), Qt::Key_PageUp);
  EXPECT_EQ(ctrl->Position(), 12000);  // the position is the owner's to set
  EXPECT_EQ(ctrl->Slider()->pos(), 10000);
  key(ctrl->Slider(), Qt::Key_PageUp);
  EXPECT_EQ(ctrl->Slider()->pos(), 9500);
  // Each page key gives two notices with the same zoom, a line key only one.
  EXPECT_EQ(zoomsSent(), (std::vector<int32_t>{10000, 10000, 9500, 9500}));
  EXPECT_EQ(ctrl->Edit()->text().toStdString(), "95");
  // A line is reported by the end of the request.
  host.clear();
  key(ctrl->Slider(), Qt::Key_Right);
  EXPECT_EQ(zoomsSent(), (std::vector<int32_t>{9600}));
  // A drag reports every step and the end.
  host.clear();
  ASSERT_TRUE(script::dragThumb(ctrl->Slider(), 15000, 3));
  const std::vector<int32_t> dragged = zoomsSent();
  ASSERT_GE(dragged.size(), 3u);
  // Slider 15000 stands for zoom 55000. The tolerance of 2000 is some 222 slider units, so the
  // thumb need not land exactly.
  EXPECT_NEAR(dragged.back(), 55000, 2000);
}

TEST_F(Scale, TypedZooms) {
  limits(100, 100000, 10000);
  QLineEdit* edit = ctrl->Edit();
  edit->setFocus();
  edit->clear();
  // The count runs on across tests, so only the difference from here means anything.
  const uint32_t beeps = plat::ui::beepCount();
  key(edit, Qt::Key_X, "x");
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  for (const char* d : {"2", "5", "0"}) key(edit, Qt::Key_0 + (d[0] - '0'), d);
  key(edit, Qt::Key_Return);
  // The typed number is a percentage, stored times 100. Unlike paging, Return changes the
  // control's own position too.
  EXPECT_EQ(ctrl->Position(), 25000);
  EXPECT_EQ(zoomsSent(), (std::vector<int32_t>{25000}));
  // Beyond the maximum: a beep and the stored value again.
  edit->clear();
  // 2000 percent is a zoom of 200000, twice the maximum of 100000.
  for (const char* d : {"2", "0", "0", "0"}) key(edit, Qt::Key_0 + (d[0] - '0'), d);
  key(edit, Qt::Key_Return);
  EXPECT_EQ(plat::ui::beepCount(), beeps + 2);
  EXPECT_EQ(edit->text().toStdString(), "250");
  EXPECT_EQ(ctrl->Position(), 25000);
}

TEST(CursorTable, EveryEntryAndTheEmptyOnes) {
  // Cursors need the Qt application, and this test has no fixture to create it.
  testkit::qtApp();
  for (int n = 0; n < CZelMainApp::kCursorCount; ++n) {
    const QCursor* c = CZelMainApp::GetCursorHandle(n);
    // These two numbers lie inside the table but have no cursor, so a caller must expect null even
    // for a number in range.
    if (n == 19 || n == 33) {
      EXPECT_EQ(c, nullptr) << n;
    } else {
      ASSERT_NE(c, nullptr) << n;
      // Entries 2, 3 and those from 10 on are bitmaps; the others are Qt's standard shapes.
      EXPECT_EQ(c->shape() == Qt::BitmapCursor, n >= 10 || n == 2 || n == 3) << n;
    }
  }
  EXPECT_EQ(CZelMainApp::GetCursorHandle(0)->shape(), Qt::ArrowCursor);
  EXPECT_EQ(CZelMainApp::GetCursorHandle(1)->shape(), Qt::WaitCursor);
  EXPECT_EQ(CZelMainApp::GetCursorHandle(-1), nullptr);
  EXPECT_EQ(CZelMainApp::GetCursorHandle(39), nullptr);
}

}  // namespace controls_test
