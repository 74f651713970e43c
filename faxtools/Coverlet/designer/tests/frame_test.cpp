// The sheet's frames as controls: focus, keys, pointer codes, the option
// menu, and their move and resize drags onto the page with the grid snap,
// driven by real pointer and key events on the designer window.
#include "support.h"

#include <coverlet/designer/frame_events.h>
#include <coverlet/designer/page_pointer.h>

#include <plat/path.h>
#include <plat/ui/control_drag.h>
#include <plat/ui/cursors.h>
#include <plat/ui/script_frame.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace coverlet::designer::testing {
namespace {

using plat::ui::script::FrameDriver;

TEST(FrameSnap, TopsAndLeftsWithinThePage) {
  const SnapGrid quarter{10, 20, 0.5f};  // 2.5 mm at 1/2
  const SnapGrid twenty{20, 40, 0.5f};
  struct Case {
    float top, height;
    SnapGrid g;
    SnapAxis a;
    float snapped;
  };
  const Case cases[] = {
      {12, 30, quarter, {35, 670, 500}, 15},  // page top 50
      {10, 30, quarter, {35, 670, 500}, 15},  // 10 + 5: the remainder 5 is not below 5
      {2, 30, quarter, {35, 670, 500}, 5},    // page top 40
      {-7, 100, twenty, {0, 670, 500}, 0},
      {-27, 100, twenty, {0, 670, 500}, -20},
      {-40, 60, twenty, {0, 670, 500}, -20},  // bottom on the first grid line: pushed one step
      {-100, 60, twenty, {0, 670, 500}, -80},  // wholly above: one step, no further
      {1190, 30, twenty, {0, 670, 500}, 480},  // past the page's end: a step above the box's bottom
      {14.4f, 30, {1, 40, 0.5f}, {0, 670, 500}, 14},  // grid off
      {-1e9f, 30, twenty, {0, 670, 500}, -1140},  // far off the page: held to its bounds first
  };
  for (const Case& c : cases)
    EXPECT_EQ(snapPosition(c.top, c.height, true, c.g, c.a), c.snapped) << c.top << " at scroll " << c.a.scroll;
  for (const char* tag : {"x", "", "1e", " "}) EXPECT_FALSE(tagNumber(tag)) << tag;
  EXPECT_EQ(tagNumber(" 2 "), 2);
}

// At 1/2 with the 5 mm grid (20 pixels): date frame 100 at (100, 100)
// 100 x 30, free-text frame 100 at (200, 200) 160 x 60,
// image frame 100 at (60, 300) 80 x 60.
std::string framedSheet(const std::string& picture) {
  return "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n"
         "[DATESEL]\r\nTOP0=200\r\nLEFT0=200\r\nWIDTH0=200\r\nHEIGHT0=60\r\nDATESTYLE0=23\r\n"
         "[FREESEL]\r\nTOP0=400\r\nLEFT0=400\r\nWIDTH0=320\r\nHEIGHT0=120\r\nTEXT00=Dear reader,\r\nTEXT_C0=1\r\n"
         "[IMAGE]\r\nTOP0=600\r\nLEFT0=120\r\nWIDTH0=160\r\nHEIGHT0=120\r\nBMFILE0=" +
         picture +
         "\r\n"
         "[OBJCOUNT]\r\nDateselct=1\r\nFreeselct=1\r\nImagect=1\r\nLinect=0\r\nShapect=0\r\n";
}

class FrameControlTest : public WindowFixture {
 public:
  void SetUp() override {
    WindowFixture::SetUp();
    const std::string picture = plat::path::join(folder, "logo.bmp");
    QImage logo(16, 16, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(QString::fromStdString(picture), "BMP"));
    writeSheet("framed.psf", framedSheet(picture));
    w_ = &open("framed.psf");
    w_->activateWindow();
    settle();
    page_ = w_->canvas();
    free_ = plat::ui::pointerClip();
    ASSERT_FLOAT_EQ(date().left, 100);
    ASSERT_FLOAT_EQ(text().width, 160);
    ASSERT_FLOAT_EQ(image().top, 300);
  }
  void TearDown() override {
    driver_.reset();
    WindowFixture::TearDown();
  }
  SheetModel& m() { return w_->model(); }
  Item& date() { return m().at(Kind::Text3, 100); }
  Item& text() { return m().at(Kind::Text4, 100); }
  Item& image() { return m().at(Kind::Image1, 100); }
  QWidget& at(Kind k) { return *w_->frameWidget({k, 100}); }
  // A point of a text frame (from its top left) in the widget that takes its pointer.
  QPointF in(Kind k, QPointF p) { return at(k).mapFrom(at(k).parentWidget(), p); }
  QRect pageOnScreen() const { return QRect(page_->mapToGlobal(QPoint(0, 0)), page_->size()); }
  FrameDriver& driver() { return driver_ ? *driver_ : *(driver_ = std::make_unique<FrameDriver>(*w_)); }
  // A click on empty page: no frame focused, nothing selected.
  void clickPage() { driver().pointerPress(*page_, {700, 20}).pointerRelease(*page_, {700, 20}); }
  // A right click on a frame; the pop-up menu it opens is closed at once.
  bool rightClick(QWidget& w, QPointF at) {
    auto opened = std::make_shared<bool>(false);
    QTimer::singleShot(0, [opened] {
      if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        *opened = true;
        popup->close();
      }
    });
    driver().pointerPress(w, at, Qt::RightButton).pointerRelease(w, at, Qt::RightButton);
    return *opened;
  }
  // The pointer over a frame and then pressed there: what the press started.
  void pressAt(QWidget& w, QPointF at) { driver().pointerMove(w, at).pointerPress(w, at); }

  DesignerWindow* w_ = nullptr;
  QWidget* page_ = nullptr;
  QRect free_;
  std::unique_ptr<FrameDriver> driver_;
};

TEST_F(FrameControlTest, FocusMarksTheFrameSetsTheMenuAndSelectsFreeText) {
  const std::array<bool, 4> textMenu{true, false, true, false}, dateMenu{true, false, true, true},
      lostMenu{false, true, false, true};
  auto* box = static_cast<QPlainTextEdit*>(at(Kind::Text4).parentWidget());
  clickPage();  // the loader left the focus on the last frame it made
  box->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(m().activeFrameKind, 4);
  EXPECT_TRUE(m().shape1Visible);
  EXPECT_FLOAT_EQ(m().shape1.left, 200);
  EXPECT_EQ(m().optionEnabled, textMenu);
  EXPECT_EQ(box->textCursor().selectedText(), "Dear reader,");
  // Typing replaces the selected text; every key marks the sheet changed.
  m().sheetSaved = true;
  driver().press('A');
  EXPECT_EQ(text().text.size(), 1u);
  EXPECT_FALSE(m().sheetSaved);

  driver().pointerPress(at(Kind::Text3), in(Kind::Text3, {50, 15})).pointerRelease(at(Kind::Text3), in(Kind::Text3, {50, 15}));
  EXPECT_EQ(m().activeFrameKind, 3);
  EXPECT_FLOAT_EQ(m().shape1.left, 100);
  EXPECT_EQ(m().optionEnabled, dateMenu);
  m().sheetSaved = true;
  const std::string before = date().text;
  driver().press(0x27);  // VK_RIGHT in a locked frame
  EXPECT_FALSE(m().sheetSaved);
  EXPECT_EQ(date().text, before);

  clickPage();
  EXPECT_EQ(m().optionEnabled, lostMenu);
  box->setFocus(Qt::TabFocusReason);  // the mark comes back: selected again
  EXPECT_EQ(box->textCursor().selectedText().size(), 1);
  driver().press('B');  // replaces it, nothing selected
  clickPage();
  box->setFocus(Qt::TabFocusReason);  // it still has the mark: not selected again
  EXPECT_EQ(box->textCursor().selectedText(), "");
}

TEST_F(FrameControlTest, PointerCodesFollowTheBandsOnceAFrameWasFocused) {
  clickPage();
  driver().pointerMove(at(Kind::Text4), in(Kind::Text4, {80, 30}));
  EXPECT_EQ(text().mousePointer, 1) << "no frame focused yet";
  driver().pointerPress(at(Kind::Text4), in(Kind::Text4, {80, 30})).pointerRelease(at(Kind::Text4), in(Kind::Text4, {80, 30}));
  EXPECT_EQ(plat::ui::draggedControl(), nullptr) << "the arrow starts no drag";
  struct Case {
    QPointF at;
    int code;
  };
  const Case cases[] = {{{80, 30}, 5},  {{158, 30}, 9}, {{2, 2}, 8},    {{158, 2}, 6},
                        {{80, 58}, 7},  {{0, 30}, 0},   {{80, 0}, 0},   {{157, 58}, 8}};
  for (const Case& c : cases) {
    driver().pointerMove(at(Kind::Text4), in(Kind::Text4, c.at));
    EXPECT_EQ(text().mousePointer, c.code) << c.at.x() << "," << c.at.y();
  }
  // The date frame shows the sizing pointers too, never having been focused.
  driver().pointerMove(at(Kind::Text3), in(Kind::Text3, {98, 15}));
  EXPECT_EQ(date().mousePointer, 9);
  EXPECT_EQ(at(Kind::Text3).cursor().shape(), Qt::SizeHorCursor);
  // The outermost column shows no sizing pointer and starts no drag.
  pressAt(at(Kind::Text3), in(Kind::Text3, {0, 15}));
  EXPECT_EQ(plat::ui::draggedControl(), nullptr);
}

TEST_F(FrameControlTest, AMoveLeavesTheFrameUntilTheDropSnapsItOnThePage) {
  driver().pointerPress(at(Kind::Text3), in(Kind::Text3, {50, 15})).pointerRelease(at(Kind::Text3), in(Kind::Text3, {50, 15}));
  m().sheetSaved = true;
  pressAt(at(Kind::Text3), in(Kind::Text3, {50, 15}));
  ASSERT_EQ(m().frameDragMode, 1);
  EXPECT_FLOAT_EQ(m().frameGrabX, 52);
  EXPECT_FALSE(at(Kind::Text3).isEnabled());
  EXPECT_FALSE(at(Kind::Text4).isEnabled());
  EXPECT_EQ(plat::ui::pointerClip(), pageOnScreen());
  driver().pointerMove(*page_, {200, 140}).pointerMove(*page_, {243, 157});
  EXPECT_FLOAT_EQ(date().left, 100) << "the frame waits for the drop";
  driver().pointerRelease(*page_, {243, 157});
  // 243 - 52 = 191 and 157 - 17 = 140, snapped to 200 and 140.
  EXPECT_FLOAT_EQ(date().left, 200);
  EXPECT_FLOAT_EQ(date().top, 140);
  EXPECT_EQ(at(Kind::Text3).parentWidget()->geometry(), QRect(200, 140, 100, 40));  // 30 high snaps to 40
  EXPECT_EQ(m().frameDragMode, -1);
  EXPECT_TRUE(at(Kind::Text3).isEnabled());
  EXPECT_EQ(plat::ui::pointerClip(), free_);
  EXPECT_FLOAT_EQ(m().shape1.left, 200);
  EXPECT_EQ(m().selectedGraphic, -1);
  EXPECT_EQ(m().activeControl, (ControlRef{Kind::Text3, 100}));
  EXPECT_FALSE(m().sheetSaved) << "a moved frame is a change";
}

TEST_F(FrameControlTest, AResizeDrawsItsOutlineOnlyWhenItChangesAndALeaveCancels) {
  driver().pointerPress(at(Kind::Text4), in(Kind::Text4, {50, 20})).pointerRelease(at(Kind::Text4), in(Kind::Text4, {50, 20}));
  pressAt(at(Kind::Text4), in(Kind::Text4, {158, 30}));  // the right edge
  ASSERT_EQ(m().frameDragMode, 0);
  EXPECT_EQ(m().hitZone, 16);
  EXPECT_FALSE(plat::ui::dragIcon(w_->frameWidget({Kind::Text4, 100})->parentWidget()).isNull());
  const int changes = m().outlineChanges;
  driver().pointerMove(*page_, {390, 230});
  EXPECT_FLOAT_EQ(m().shape1.width, 390 - 160 + 160 - 200);  // x - grab + W - L
  driver().pointerMove(*page_, {390, 250});  // the same outline
  EXPECT_EQ(m().outlineChanges, changes + 1);
  EXPECT_FLOAT_EQ(text().width, 160);
  driver().pointerRelease(*page_, {395, 250});
  EXPECT_FLOAT_EQ(text().width, 200);  // 190 snapped up
  EXPECT_TRUE(plat::ui::dragIcon(at(Kind::Text4).parentWidget()).isNull()) << "a completed resize clears the arrow";

  // The bottom-left corner dragged off the page: cancelled, nothing left behind.
  driver().pointerMove(at(Kind::Text4), in(Kind::Text4, {2, 58}));
  pressAt(at(Kind::Text4), in(Kind::Text4, {2, 58}));
  ASSERT_EQ(m().frameDragMode, 0);
  driver().pointerMove(*page_, {150, 300});
  EXPECT_TRUE(m().shape1Visible);
  driver().pointerMove(*w_->hScroll(), {10, 5});
  EXPECT_EQ(m().frameDragMode, -1);
  EXPECT_EQ(plat::ui::draggedControl(), nullptr);
  EXPECT_FALSE(m().shape1Visible);
  EXPECT_FLOAT_EQ(text().left, 200);
  EXPECT_FLOAT_EQ(text().width, 200);
  EXPECT_TRUE(at(Kind::Text4).isEnabled());
  EXPECT_EQ(plat::ui::pointerClip(), free_);
  EXPECT_TRUE(plat::ui::dragIcon(at(Kind::Text4).parentWidget()).isNull()) << "a cancelled resize clears it too";
  driver().pointerRelease(*w_->hScroll(), {10, 5});
}

// The sizing bands reach the frame's outer pixels, which the text box draws
// as its border: a press there, given to the widget the window finds under
// the pointer, starts the resize as it does inside the border.
TEST_F(FrameControlTest, TheOuterPixelsOfAFrameStartItsResize) {
  QWidget& box = *at(Kind::Text4).parentWidget();
  driver().pointerPress(at(Kind::Text4), in(Kind::Text4, {50, 20})).pointerRelease(at(Kind::Text4), in(Kind::Text4, {50, 20}));
  // The pointer at `p` (the frame's pixels) as the window delivers it.
  auto underPointer = [&](QPoint p) {
    const QPoint inPage = box.mapToParent(p);
    QWidget* target = page_->childAt(inPage);
    return std::make_pair(target, QPointF(target ? target->mapFrom(page_, inPage) : inPage));
  };
  struct Case {
    const char* edge;
    std::function<QPoint()> at;
    int zone;
  };
  const Case cases[] = {
      {"right", [&] { return QPoint(box.width() - 1, box.height() / 2); }, 16},
      {"left", [&] { return QPoint(1, box.height() / 2); }, 8},
      {"top", [&] { return QPoint(box.width() / 2, 1); }, 5},
      {"bottom", [&] { return QPoint(box.width() / 2, box.height() - 1); }, 24},
      {"bottom right", [&] { return QPoint(box.width() - 1, box.height() - 1); }, 30},
  };
  for (const Case& c : cases) {
    const auto [target, local] = underPointer(c.at());
    ASSERT_NE(target, nullptr) << c.edge;
    EXPECT_NE(target, page_) << c.edge << ": the page under the frame took the pointer";
    driver().pointerMove(*target, local).pointerPress(*target, local);
    EXPECT_EQ(m().frameDragMode, 0) << c.edge;
    EXPECT_EQ(m().hitZone, c.zone) << c.edge;
    const QPoint release = box.mapToParent(c.at());
    driver().pointerRelease(*page_, release);
  }
  // A drag from the right border's last pixel widens the frame.
  const float width = text().width;
  const auto [target, local] = underPointer(QPoint(box.width() - 1, box.height() / 2));
  driver().pointerMove(*target, local).pointerPress(*target, local);
  const QPoint to = box.mapToParent(QPoint(box.width() - 1 + 80, box.height() / 2));
  driver().pointerMove(*page_, to).pointerRelease(*page_, to);
  EXPECT_GT(text().width, width);
}

TEST_F(FrameControlTest, ADragNearAnEdgeScrollsTheFramesWithinTheRange) {
  driver().pointerPress(at(Kind::Text3), in(Kind::Text3, {50, 15})).pointerRelease(at(Kind::Text3), in(Kind::Text3, {50, 15}));
  pressAt(at(Kind::Text3), in(Kind::Text3, {50, 15}));
  ASSERT_EQ(m().frameDragMode, 1);
  const float bottom = float(page_->height() - 3);
  driver().pointerMove(*page_, {200, bottom});
  EXPECT_EQ(m().vScroll(), 40);
  EXPECT_FLOAT_EQ(date().top, 60) << "moved by the scroll only";
  EXPECT_FALSE(m().shape1Visible) << "a move's mark waits for the drop";
  driver().pointerMove(*page_, {2, bottom});
  EXPECT_EQ(m().vScroll(), 80);
  EXPECT_EQ(m().hScroll(), 0) << "already at 0";
  for (int i = 0; i < 60; ++i) driver().pointerMove(*page_, {200, bottom});
  EXPECT_EQ(m().vScroll(), m().canvas().vMax);
  driver().pointerRelease(*page_, {200, 200});
  EXPECT_TRUE(m().shape1Visible);
  EXPECT_EQ(m().frameDragMode, -1);
}

TEST_F(FrameControlTest, ARightClickOpensTheMenuWithoutMovingTheMark) {
  driver().pointerPress(at(Kind::Text3), in(Kind::Text3, {50, 15})).pointerRelease(at(Kind::Text3), in(Kind::Text3, {50, 15}));
  m().sheetSaved = true;
  text().tag = "1";
  EXPECT_TRUE(rightClick(at(Kind::Text4), in(Kind::Text4, {50, 20})));
  EXPECT_EQ(m().activeControl, (ControlRef{Kind::Text4, 100}));
  EXPECT_FLOAT_EQ(m().shape1.left, 100) << "the mark stays on the date frame";
  EXPECT_EQ(m().activeFrameKind, 3);
  EXPECT_EQ(m().alignChecked, 1);
  EXPECT_EQ(text().alignment, kAlignCentre);
  EXPECT_TRUE(m().sheetSaved);
  const std::array<bool, 4> textMenu{true, false, true, false};
  EXPECT_EQ(m().optionEnabled, textMenu);

  text().tag = "x";  // no number: the menu opens without an alignment
  m().alignChecked = 0;
  EXPECT_TRUE(rightClick(at(Kind::Text4), in(Kind::Text4, {50, 20})));
  EXPECT_EQ(m().alignChecked, 0);
}

TEST_F(FrameControlTest, AnImageIsSelectedByAPressAndMovedFromAnyPoint) {
  clickPage();
  m().sheetSaved = true;
  m().shape4Visible = true;
  EXPECT_FALSE(rightClick(at(Kind::Image1), {40, 30})) << "no menu";
  EXPECT_EQ(m().activeFrameKind, 6);
  EXPECT_FLOAT_EQ(m().shape1.top, 300);
  EXPECT_TRUE(m().sheetSaved);
  EXPECT_TRUE(m().shape4Visible);
  EXPECT_EQ(plat::ui::draggedControl(), nullptr);

  pressAt(at(Kind::Image1), {0, 30});  // the outermost column: a move
  ASSERT_EQ(m().frameDragMode, 1);
  EXPECT_FALSE(m().sheetSaved);
  driver().pointerMove(*page_, {100, 330}).pointerRelease(*page_, {125, 345});
  EXPECT_FLOAT_EQ(image().left, 120);  // 125 - 2 = 123
  EXPECT_FLOAT_EQ(image().top, 320);   // 345 - 32 = 313
  EXPECT_EQ(m().selectedGraphic, 100);
}

}  // namespace
}  // namespace coverlet::designer::testing
