// The page's pointer editing of lines and rectangles: the hit and snap
// rules as tables, and selection, hover, drags with their outlines,
// auto-scroll, the pointer clip and the pop-up menus driven by real
// pointer events on the designer's page.
#include "support.h"

#include <coverlet/designer/page_pointer.h>

#include <plat/ui/cursors.h>
#include <plat/ui/script_frame.h>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace coverlet::designer::testing {
namespace {

using plat::ui::script::FrameDriver;

TEST(LineHit, BandsAndSlopes) {
  Item horizontal, vertical, sloped;
  horizontal.x1 = 0, horizontal.y1 = 50, horizontal.x2 = 100, horizontal.y2 = 50;
  vertical.x1 = 50, vertical.y1 = 0, vertical.x2 = 50, vertical.y2 = 100;
  sloped.x1 = 0, sloped.y1 = 0, sloped.x2 = 100, sloped.y2 = 50;  // slope code 20
  struct Case {
    const Item* line;
    float x, y;
    bool hit;
  };
  const Case cases[] = {
      {&horizontal, 50, 55, true},  {&horizontal, 50, 56, false}, {&horizontal, 105, 50, true},
      {&horizontal, -6, 50, false}, {&vertical, 55, 50, true},    {&vertical, 56, 50, false},
      {&vertical, 50, 105, true},   {&sloped, 40, 20, true},      {&sloped, 40, 21, false},
      {&sloped, 101, 51, false},    {&sloped, 100, 50, true},
  };
  for (const Case& c : cases) EXPECT_EQ(lineBodyHit(*c.line, c.x, c.y), c.hit) << c.x << "," << c.y;
  EXPECT_TRUE(lineEndHit(10, 10, 14.9f, 5.1f));
  EXPECT_FALSE(lineEndHit(10, 10, 15, 10));
  // Slopes beyond 16 bits stop at the range's ends instead of overflowing.
  EXPECT_EQ(round16(1e9), 32767);
  EXPECT_EQ(round16(-1e9), -32768);
  EXPECT_EQ(round16(2.5), 2);
}

TEST(GridSnap, PositionsAndSizes) {
  const SnapGrid quarter{10, 20, 0.5f};  // 2.5 mm at 1/2
  const SnapAxis top{0, 670, 500};
  struct Case {
    float v, extent;
    bool endPoint;
    SnapGrid g;
    SnapAxis a;
    float snapped;
  };
  const Case cases[] = {
      {14, 30, false, quarter, top, 10},
      {15, 30, false, quarter, top, 20},
      {24.5f, 30, false, quarter, top, 20},  // 24.5 is 24 first
      {14, 30, false, quarter, {7, 670, 500}, 13},
      {3, 3, true, quarter, top, 10},      // an end point too near the start goes one step in
      {-15, 30, false, quarter, top, -10},  // a rectangle reaching into the page keeps its grid line
      {-35, 20, false, quarter, top, -20},  // one wholly before the page comes one step in
      {1185, 30, false, quarter, top, 490},  // past the page's end: one step before the box's end
      {14.4f, 30, false, {1, 40, 0.5f}, top, 14},  // grid off: whole pixels
      {1e9f, 30, false, quarter, top, 490},
  };
  for (const Case& c : cases)
    EXPECT_EQ(snapPosition(c.v, c.extent, c.endPoint, c.g, c.a), c.snapped) << c.v << " at scroll " << c.a.scroll;
  const SnapGrid twenty{20, 40, 0.5f};
  for (auto [v, s] : {std::pair{47.0f, 40.0f}, {50, 60}, {9, 0}, {0, 0}, {237, 240}})
    EXPECT_EQ(snapSize(v, twenty), s) << v;
}

// A sheet with lines and rectangles on whole grid steps (1/2, grid 5 mm:
// 20 pixels): line 0 from (40, 100) to (240, 100), line 1 upright at x 400
// from 40 to 240, rectangle 0 at (80, 80) 200 x 100 under line 0,
// rectangle 1 at (100, 300) 100 x 100.
std::string drawnSheet() {
  return "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n"
         "[LINE]\r\nSX0=80\r\nEX0=480\r\nSY0=200\r\nEY0=200\r\nWIDTH0=2\r\nSTYLE0=1\r\n"
         "SX1=800\r\nEX1=800\r\nSY1=80\r\nEY1=480\r\nWIDTH1=2\r\nSTYLE1=1\r\n"
         "[SHAPE]\r\nTop0=160\r\nLeft0=160\r\nHeight0=200\r\nWidth0=400\r\nStyle0=0\r\nLwidth0=2\r\nLstyle0=1\r\n"
         "Fstyle0=1\r\nTop1=600\r\nLeft1=200\r\nHeight1=200\r\nWidth1=200\r\nStyle1=0\r\nLwidth1=2\r\nLstyle1=1\r\n"
         "Fstyle1=1\r\n"
         "[OBJCOUNT]\r\nDateselct=0\r\nFreeselct=0\r\nImagect=0\r\nLinect=2\r\nShapect=2\r\n";
}

class CanvasTest : public WindowFixture {
 public:
  void SetUp() override {
    WindowFixture::SetUp();
    writeSheet("drawn.psf", drawnSheet());
    w_ = &open("drawn.psf");
    page_ = w_->canvas();
    free_ = plat::ui::pointerClip();
  }
  SheetModel& m() { return w_->model(); }
  Item& rect(int n) { return *m().find(Kind::Shape3, kFirstSheetElement + n); }
  Item& line(int n) { return *m().find(Kind::Line1, kFirstSheetElement + n); }
  QRect pageOnScreen() const { return QRect(page_->mapToGlobal(QPoint(0, 0)), page_->size()); }
  // The text of the first item of the pop-up menu that the next right
  // click opens (the menu is closed at once).
  std::string rightClick(QPointF at) {
    auto first = std::make_shared<std::string>();
    QTimer::singleShot(0, [first] {
      if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (!popup->actions().isEmpty()) *first = popup->actions()[0]->text().toStdString();
        popup->close();
      }
    });
    driver().pointerPress(*page_, at, Qt::RightButton).pointerRelease(*page_, at, Qt::RightButton);
    return *first;
  }
  FrameDriver& driver() { return driver_ ? *driver_ : *(driver_ = std::make_unique<FrameDriver>(*w_)); }

  DesignerWindow* w_ = nullptr;
  QWidget* page_ = nullptr;
  QRect free_;
  std::unique_ptr<FrameDriver> driver_;
};

TEST_F(CanvasTest, APressSelectsLinesBeforeRectanglesAndSetsTheDrag) {
  ASSERT_EQ(m().lineCount, 2);
  ASSERT_EQ(m().rectCount, 2);
  ASSERT_FLOAT_EQ(rect(0).left, 80);
  struct Case {
    QPointF at;
    int selected, dragMode, pointer;
    const char* what;
  };
  const Case cases[] = {
      {{150, 100}, 0, 2, 5, "line 0 over rectangle 0"},
      {{42, 102}, 0, 0, 8, "line 0's first end"},
      {{238, 98}, 0, 1, 8, "line 0's second end"},
      {{403, 150}, 1, 2, 5, "beside an upright line"},
      {{180, 130}, 200, 10, 5, "inside rectangle 0"},
      {{278, 130}, 200, 26, 9, "rectangle 0's right edge"},
      {{82, 82}, 200, 13, 8, "rectangle 0's top-left corner"},
      {{85, 82}, 200, 10, 0, "5 pixels in from the left, 2 below the top"},
      {{150, 350}, 201, 10, 5, "inside rectangle 1"},
      {{500, 200}, 201, -1, 5, "empty page: the selection stays"},
  };
  for (const Case& c : cases) {
    driver().pointerPress(*page_, c.at);
    EXPECT_EQ(m().selectedGraphic, c.selected) << c.what;
    EXPECT_EQ(m().dragMode, c.dragMode) << c.what;
    EXPECT_EQ(m().pointerCode, c.pointer) << c.what;
    EXPECT_EQ(m().line2Visible, c.selected < 100) << c.what;
    EXPECT_EQ(m().shape4Visible, c.selected >= 200) << c.what;
    EXPECT_EQ(plat::ui::pointerClip(), c.dragMode >= 0 ? pageOnScreen() : free_) << c.what;
    driver().pointerRelease(*page_, c.at);
    EXPECT_EQ(plat::ui::pointerClip(), free_) << c.what;
    EXPECT_EQ(m().dragMode, -1);
  }
  // Items on the grid, pressed and released in place, stay where they are.
  EXPECT_FLOAT_EQ(line(0).x1, 40);
  EXPECT_FLOAT_EQ(rect(0).width, 200);
  EXPECT_FALSE(m().sheetSaved);
}

TEST_F(CanvasTest, ADragMovesOnlyTheOutlineUntilTheReleaseSnapsTheItem) {
  driver().pointerPress(*page_, {278, 130});  // rectangle 0's right edge
  driver().pointerMove(*page_, {300, 130});
  EXPECT_FLOAT_EQ(rect(0).width, 200);
  EXPECT_FLOAT_EQ(m().shape4.width, 222);
  EXPECT_TRUE(m().sheetSaved);
  driver().pointerMove(*page_, {315, 131});
  EXPECT_FLOAT_EQ(m().shape4.width, 237);
  driver().pointerRelease(*page_, {315, 131});
  EXPECT_FLOAT_EQ(rect(0).width, 240);
  EXPECT_FLOAT_EQ(rect(0).left, 80);
  EXPECT_FLOAT_EQ(m().shape4.width, 240);
  EXPECT_FALSE(m().sheetSaved);

  // The left edge pulled past the right one: width 0 at the right edge.
  driver().pointerPress(*page_, {102, 350});
  EXPECT_EQ(m().dragMode, 18);
  driver().pointerMove(*page_, {260, 350});
  EXPECT_FLOAT_EQ(m().shape4.left, 200);
  EXPECT_FLOAT_EQ(m().shape4.width, 0);
  driver().pointerRelease(*page_, {260, 350});
  EXPECT_FLOAT_EQ(rect(1).left, 200);
  EXPECT_FLOAT_EQ(rect(1).width, 0);

  // A line moved by its body: both ends snapped one by one.
  driver().pointerPress(*page_, {150, 100}).pointerMove(*page_, {163, 127});
  EXPECT_FLOAT_EQ(line(0).x1, 40);
  EXPECT_FLOAT_EQ(m().line2.x1, 53);
  driver().pointerRelease(*page_, {163, 127});
  EXPECT_FLOAT_EQ(line(0).x1, 60);
  EXPECT_FLOAT_EQ(line(0).y1, 120);
  EXPECT_FLOAT_EQ(line(0).x2, 260);
}

TEST_F(CanvasTest, ADragNearAnEdgeScrollsOneStepPerMoveWithinTheRange) {
  const int bottom = page_->height() - 10;
  driver().pointerPress(*page_, {150, 350});  // rectangle 1
  driver().pointerMove(*page_, {150, float(bottom)});
  EXPECT_EQ(m().vScroll(), 40);
  EXPECT_EQ(w_->vScroll()->value(), 40);
  EXPECT_FLOAT_EQ(rect(1).top, 260);  // moved by the scroll only
  driver().pointerMove(*page_, {10, float(bottom)});
  EXPECT_EQ(m().vScroll(), 80);
  EXPECT_EQ(m().hScroll(), 0);  // already at 0
  for (int i = 0; i < 40; ++i) driver().pointerMove(*page_, {150, float(bottom)});
  EXPECT_EQ(m().vScroll(), m().canvas().vMax);
  driver().pointerRelease(*page_, {150, float(bottom)});
  EXPECT_EQ(m().dragMode, -1);
}

TEST_F(CanvasTest, TheClipStaysUntilTheLeftDragEndsAndRightClicksOpenTheMenus) {
  const std::string font = program.labels.get(49), undo = program.labels.get(17) + "\tCtrl+Z";
  driver().pointerPress(*page_, {180, 130});
  EXPECT_EQ(rightClick({180, 130}), font);
  EXPECT_EQ(plat::ui::pointerClip(), pageOnScreen());
  EXPECT_EQ(m().dragMode, 10);
  driver().pointerRelease(*page_, {180, 130});
  EXPECT_EQ(plat::ui::pointerClip(), free_);

  // Line 0 selected: a right click on a rectangle opens the "option" menu
  // and leaves the selection; one on empty page the edit menu.
  driver().pointerPress(*page_, {150, 100}).pointerRelease(*page_, {150, 100});
  EXPECT_EQ(rightClick({150, 350}), font);
  EXPECT_EQ(m().selectedGraphic, 0);
  EXPECT_EQ(rightClick({500, 200}), undo);
  EXPECT_EQ(rightClick({150, 104}), font);  // near the selected line
}

TEST_F(CanvasTest, HoverPointersFollowTheSelectionAndAFocusedFrame) {
  driver().pointerPress(*page_, {180, 130}).pointerRelease(*page_, {180, 130});
  driver().pointerMove(*page_, {278, 130});
  EXPECT_EQ(m().pointerCode, 9);
  EXPECT_EQ(page_->cursor().shape(), Qt::SizeHorCursor);
  driver().pointerMove(*page_, {500, 200});
  EXPECT_EQ(m().pointerCode, 0);
  m().toggleRecipientField(0);  // a frame takes the focus
  driver().pointerMove(*page_, {278, 130});
  EXPECT_EQ(m().pointerCode, 1);
  driver().pointerPress(*page_, {500, 200}).pointerRelease(*page_, {500, 200});
  EXPECT_EQ(m().activeFrameKind, 0);
  // The selected line's ends and body.
  driver().pointerPress(*page_, {150, 100}).pointerRelease(*page_, {150, 100});
  driver().pointerMove(*page_, {500, 200}).pointerMove(*page_, {41, 101});
  EXPECT_EQ(m().pointerCode, 8);
  driver().pointerMove(*page_, {500, 200}).pointerMove(*page_, {500, 201}).pointerMove(*page_, {120, 103});
  EXPECT_EQ(m().pointerCode, 5);
}

}  // namespace
}  // namespace coverlet::designer::testing
