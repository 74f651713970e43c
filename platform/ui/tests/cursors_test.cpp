// Cursors from numbers and pictures, the program's override cursor, the
// pointer clip, and drag feedback inverted over a widget.
#include <gtest/gtest.h>
#include <plat/ui/cursors.h>
#include <plat/ui/drag_feedback.h>
#include <plat/ui/testing.h>
#include <testkit/qt_app.h>

#include <QBitmap>
#include <QPainter>
#include <QTest>

#include <memory>

namespace {

// Checks cursors as returned objects, override cursors by scope, the pointer clip as a global
// rectangle, and drag feedback by its pixels. The drag test renders the widget once before
// anything is drawn and measures later renderings against that picture. Each test calls qtApp()
// first, because Qt's pixmaps and widgets need a running application object.
TEST(Cursors, SystemNumbersAndPictures) {
  testkit::qtApp();
  EXPECT_EQ(plat::ui::systemCursor(plat::ui::idc::Wait).shape(), Qt::WaitCursor);
  EXPECT_EQ(plat::ui::systemCursor(plat::ui::idc::SizeWE).shape(), Qt::SizeHorCursor);
  EXPECT_EQ(plat::ui::systemCursor(12345).shape(), Qt::ArrowCursor);

  // Each string is a row of pixels: '#' black, 'o' white, '.' transparent, '~' inverted. The hot
  // spot {2, 2} is the centre of the 5 by 5 picture.
  const QCursor c = plat::ui::pictureCursor({"..#..", ".#o#.", "#ooo#", ".#o#.", "..~.."}, {2, 2});
  ASSERT_EQ(c.shape(), Qt::BitmapCursor);
  EXPECT_EQ(c.hotSpot(), QPoint(2, 2));
  const QImage bits = c.bitmap().toImage(), mask = c.mask().toImage();
  auto at = [](const QImage& i, int x, int y) { return qGray(i.pixel(x, y)) < 128; };  // a 1 bit
  // Bitmap and mask bits together give the colour: 1 and 1 black, 0 and 1 white, 0 and 0
  // transparent, 1 and 0 inverted. Arguments are x, then y, so (2, 4) is the '~' in the last row.
  EXPECT_TRUE(at(bits, 2, 0) && at(mask, 2, 0)) << "black";
  EXPECT_TRUE(!at(bits, 2, 2) && at(mask, 2, 2)) << "white";
  EXPECT_TRUE(!at(bits, 0, 0) && !at(mask, 0, 0)) << "transparent";
  EXPECT_TRUE(at(bits, 2, 4) && !at(mask, 2, 4)) << "inverted";
  EXPECT_EQ(plat::ui::pictureCursor({"##", "#"}, {0, 0}).shape(), Qt::ArrowCursor) << "ragged";

  {
    // Overrides nest by scope: leaving the inner block brings back the wait cursor, and leaving
    // the outer one the arrow.
    plat::ui::CursorOverride wait(Qt::WaitCursor);
    {
      plat::ui::CursorOverride busy(Qt::BusyCursor);
      EXPECT_EQ(plat::ui::currentOverrideShape(), Qt::BusyCursor);
    }
    EXPECT_EQ(plat::ui::currentOverrideShape(), Qt::WaitCursor);
  }
  EXPECT_EQ(plat::ui::currentOverrideShape(), Qt::ArrowCursor);
}

TEST(Cursors, MousePointerCodes) {
  testkit::qtApp();
  const std::pair<int, Qt::CursorShape> table[] = {
      {0, Qt::ArrowCursor},        {1, Qt::ArrowCursor},   {5, Qt::SizeAllCursor}, {6, Qt::SizeBDiagCursor},
      {7, Qt::SizeVerCursor},      {8, Qt::SizeFDiagCursor}, {9, Qt::SizeHorCursor}, {42, Qt::ArrowCursor}};
  for (const auto& [code, shape] : table) EXPECT_EQ(plat::ui::mousePointerCursor(code).shape(), shape) << code;
}

TEST(PointerClip, ConfinedToAWidgetUntilTheSavedRectangleIsBack) {
  testkit::qtApp();
  // Kept as the value to restore; the test assumes nothing about it except that it is not empty.
  const QRect free = plat::ui::pointerClip();
  EXPECT_FALSE(free.isEmpty());
  // Held by pointer so that the test can destroy the widget while the pointer is confined to it.
  auto w = std::make_unique<QWidget>();
  w->setGeometry(40, 30, 200, 100);
  w->show();
  plat::ui::confinePointer(w.get());
  EXPECT_EQ(plat::ui::pointerClip(), QRect(w->mapToGlobal(QPoint(0, 0)), QSize(200, 100)));
  plat::ui::setPointerClip(free);
  EXPECT_EQ(plat::ui::pointerClip(), free);
  // A confinement ends with its widget.
  plat::ui::confinePointer(w.get());
  w.reset();
  EXPECT_EQ(plat::ui::pointerClip(), free);
}

// Blue on the left half and white on the right, so an inverted pixel shows which ground it lies
// on: yellow over blue, black over white.
class Painted : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(0, 0, width() / 2, height(), QColor(0, 0, 255));
  }
};

TEST(DragFeedback, InvertsInPlaceAndASecondDrawingErases) {
  testkit::qtApp();
  Painted view;
  view.resize(100, 60);
  auto* feedback = new plat::ui::DragFeedback(&view);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QImage plain = plat::ui::renderWidget(view);

  // The frame covers x 10 to 89 and y 10 to 49. Two pixels thick, its left edge is columns 10 and
  // 11 and its right edge 88 and 89, so column 12 is already inside.
  feedback->invertRect({10, 10, 80, 40}, 2);
  // Row 55 lies below the frame, so the two drawings do not cross and cancel each other.
  feedback->invertLine({QPoint(0, 55), QPoint(99, 55)});
  const QImage drawn = plat::ui::renderWidget(view);
  EXPECT_EQ(drawn.pixel(10, 30), qRgb(255, 255, 0)) << "blue inverted on the left edge";
  EXPECT_EQ(drawn.pixel(88, 30), qRgb(0, 0, 0)) << "white inverted on the right edge";
  EXPECT_EQ(drawn.pixel(50, 30), plain.pixel(50, 30)) << "the inside stays";
  EXPECT_EQ(drawn.pixel(12, 30), plain.pixel(12, 30)) << "two pixels thick";
  EXPECT_EQ(drawn.pixel(80, 55), qRgb(0, 0, 0)) << "the line";

  feedback->invertRect({10, 10, 80, 40}, 2);  // erased: only the line is left
  EXPECT_EQ(plat::ui::renderWidget(view).pixel(10, 30), plain.pixel(10, 30));
  feedback->eraseAll();
  EXPECT_TRUE(feedback->empty());
  // The whole picture is compared, so a single leftover pixel fails.
  EXPECT_EQ(plat::ui::renderWidget(view), plain);

  // An ellipse: its outline inverted, its middle and corners left; drawn
  // again it is gone.
  feedback->invertEllipse({10, 10, 80, 40});
  const QImage ellipse = plat::ui::renderWidget(view);
  // The leftmost point lies at half height: y = 10 + 40 / 2 = 30.
  EXPECT_EQ(ellipse.pixel(10, 30), qRgb(255, 255, 0)) << "the left end of the ellipse";
  EXPECT_EQ(ellipse.pixel(10, 10), plain.pixel(10, 10)) << "the corner outside it";
  EXPECT_EQ(ellipse.pixel(50, 30), plain.pixel(50, 30)) << "the inside stays";
  feedback->invertEllipse({10, 10, 80, 40});
  // Repeating a shape removes it from the list of drawings instead of adding a second that merely
  // cancels it on screen.
  EXPECT_TRUE(feedback->empty());

  view.resize(200, 120);  // the overlay follows its widget
  EXPECT_EQ(feedback->size(), QSize(200, 120));
}

}  // namespace
