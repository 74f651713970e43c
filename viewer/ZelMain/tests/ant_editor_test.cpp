// The annotation editor over a real document, driven by real presses and
// drags on the page scroll window: creating the kinds, moving and resizing
// by handles, selecting, the clipboard, the z-order and deleting, each edit
// sending one undo snapshot that undoes it exactly.
#include <gtest/gtest.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/script.h>
#include <zelcmn/ant_api.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QCursor>
#include <QPaintEvent>

#include <functional>

#include "ant_edit_test_support.h"
#include "ant_property_dlg.h"
#include "dialog_test_support.h"
#include "page_scroll_wnd.h"
#include "track_geometry.h"
#include "zel_dialog.h"

using zelmain::normalised;

namespace ant_editor_test {

using anttest::Editing;
using anttest::itemAt;
using anttest::itemCount;
using anttest::kindOf;
using anttest::pageInfo;
using anttest::pressKey;
using anttest::textOf;
using anttest::typeText;
using zelmaintest::click;

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
int darkPixels(QWidget* w, const QRect& r) {
  const QImage shot = w->grab().toImage();
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (shot.valid(x, y) && qGray(shot.pixel(x, y)) < 96) ++n;
  return n;
}
std::string str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST_F(Editing, EachKindWithoutADialogSendsOneSnapshotThatUndoesIt) {
  ZelAntInfo* info = pageInfo(image);
  ASSERT_NE(info, nullptr);
  int32_t n = 0;
  for (int32_t kind : {2, 3, 4, 5, 6, 8, 11}) {
    SCOPED_TRACE(kind);
    host->clear();
    create(kind, at(20 + 10 * n, 20 + 10 * n), at(80 + 10 * n, 60 + 10 * n));
    ++n;
    ASSERT_EQ(itemCount(info), n);
    EXPECT_EQ(kindOf(itemAt(info, 1)), kind);
    EXPECT_EQ(host->count(zelmsg::AntChanged), 1);
    EXPECT_EQ(ZelImgGetSelectedAntItemType(window), kind);
    int32_t armed = 0;
    ZelImgGetEditItemType(window, &armed);
    EXPECT_EQ(armed, zelmain::kNoKind);
  }
  // A line runs from where the drag began to where it ended.
  ZelAntItem* line = itemAt(info, n);
  EXPECT_EQ(kindOf(line), 2);
  EXPECT_TRUE(same(rectOf(line), RECT{20, 20, 80, 60})) << str(rectOf(line));
  // A click creates nothing.
  host->clear();
  ASSERT_EQ(ZelImgStartCreationAnnotation(window, 3), 0);
  click(window, at(300, 250));
  EXPECT_EQ(itemCount(info), n);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 0);
  // Undoing every snapshot, newest first, empties the page again.
  while (!host->undo.empty()) ASSERT_EQ(host->undoLast(), 0);
  EXPECT_EQ(itemCount(pageInfo(image)), 0);
}

TEST_F(Editing, TextIsTypedInPlace) {
  ZelAntInfo* info = pageInfo(image);
  const QRect box(at(50, 50), at(200, 120));
  const int bare = darkPixels(window, box);
  create(1, at(50, 50), at(200, 120));
  ASSERT_EQ(itemCount(info), 1);
  // The editor is open; the snapshot waits for the text.
  auto* edit = window->findChild<QWidget*>("ZelAntTextEdit");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 0);
  typeText(edit, "Hello");
  pressKey(edit, Qt::Key_Return);
  typeText(edit, "World");
  EXPECT_NE(window->findChild<QWidget*>("ZelAntTextEdit"), nullptr);  // Enter broke the line
  // Clicking elsewhere keeps the text, and the page shows it in its box.
  click(window, at(300, 250));
  EXPECT_EQ(textOf(itemAt(info, 1)), "Hello\nWorld");
  QCoreApplication::processEvents();
  EXPECT_GT(darkPixels(window, box), bare + 20);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 1);
  EXPECT_GE(host->count(zelmsg::TextEditState), 2);
  // Esc discards what was typed.
  click(window, at(100, 80));
  ASSERT_EQ(ZelImgEditTextSelectedAnt(window), 0);
  edit = window->findChild<QWidget*>("ZelAntTextEdit");
  ASSERT_NE(edit, nullptr);
  typeText(edit, "more");
  host->clear();
  pressKey(edit, Qt::Key_Escape);
  EXPECT_EQ(textOf(itemAt(info, 1)), "Hello\nWorld");
  EXPECT_EQ(host->count(zelmsg::AntChanged), 0);
}

TEST_F(Editing, MovesAndResizesByEveryHandle) {
  ZelAntInfo* info = pageInfo(image);
  create(3, at(100, 100), at(200, 150));
  ZelAntItem* item = itemAt(info, 1);
  ASSERT_TRUE(same(rectOf(item), RECT{100, 100, 200, 150})) << str(rectOf(item));
  struct Case {
    const char* what;
    QPoint from, to;
    RECT want;
  };
  for (const Case& c : {Case{"body", at(150, 125), at(170, 135), RECT{120, 110, 220, 160}},
                        // The grabbed corner follows the cursor.
                        Case{"bottom-right, 3 beyond", at(223, 163), at(243, 173), RECT{120, 110, 243, 173}},
                        Case{"top-left", at(120, 110), at(100, 100), RECT{100, 100, 243, 173}},
                        Case{"bottom-left", at(100, 173), at(90, 180), RECT{90, 100, 243, 180}},
                        Case{"top-right", at(243, 100), at(250, 90), RECT{90, 90, 250, 180}}}) {
    SCOPED_TRACE(c.what);
    const RECT before = rectOf(item);
    // Selected first (a click draws nothing), so that its handles are there.
    auto select = [&] {
      const RECT r = normalised(rectOf(itemAt(pageInfo(image), 1)));
      click(window, at((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    select();
    host->clear();
    dragOn(c.from, c.to);
    EXPECT_TRUE(same(normalised(rectOf(item)), c.want)) << str(rectOf(item));
    EXPECT_EQ(host->count(zelmsg::AntChanged), 1);
    // Its snapshot puts it back exactly; do it again for the next case.
    ASSERT_EQ(host->undoLast(), 0);
    item = itemAt(pageInfo(image), 1);
    EXPECT_TRUE(same(rectOf(item), before)) << str(rectOf(item));
    select();
    dragOn(c.from, c.to);
    item = itemAt(pageInfo(image), 1);
  }
  // A release at the press point writes and records nothing.
  host->clear();
  const RECT kept = rectOf(item);
  click(window, at(150, 130));
  EXPECT_TRUE(same(rectOf(item), kept));
  EXPECT_EQ(host->count(zelmsg::AntChanged), 0);
}

TEST_F(Editing, RubberBandSelectsAndSmallBandsAreClicks) {
  ZelAntInfo* info = pageInfo(image);
  create(3, at(20, 20), at(60, 60));
  create(4, at(80, 20), at(120, 60));
  create(5, at(200, 200), at(250, 250));
  ASSERT_EQ(itemCount(info), 3);
  ZelImgUnselectAntItem(window);
  dragOn(at(10, 10), at(130, 70));
  int32_t count = 0;
  ZelImgGetCountSelectAntItem(window, &count);
  EXPECT_EQ(count, 2);
  // In mouse mode 2 a 5 x 5 band leaves no selection area, 6 x 1 one.
  ASSERT_EQ(ZelImgSetEditMode(window, 2), 0);
  dragOn(at(300, 100), at(305, 105));
  EXPECT_EQ(ZelImgIsClippingArea(window), 0);
  dragOn(at(300, 100), at(306, 101));
  EXPECT_EQ(ZelImgIsClippingArea(window), 1);
  RECT area{};
  EXPECT_EQ(ZelImgGetClippingArea(window, &area), 1);
  EXPECT_EQ(area.right - area.left, 6);
  // A mode that does nothing is refused.
  EXPECT_EQ(ZelImgSetEditMode(window, 5), -1);
}

TEST_F(Editing, ClipboardZOrderAndDelete) {
  ZelAntInfo* info = pageInfo(image);
  create(3, at(20, 20), at(60, 60));
  create(6, at(100, 20), at(140, 60));
  ASSERT_EQ(itemCount(info), 2);
  ZelAntItem* rect = itemAt(info, 2);
  // Z-order: the rectangle to the top, one snapshot.
  click(window, at(40, 40));
  host->clear();
  ASSERT_EQ(ZelImgMoveAntItemToTop(window), 0);
  EXPECT_EQ(itemAt(info, 1), rect);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 1);
  // Copy and paste: a copy on top, selected; nothing is recorded for the copy.
  host->clear();
  ASSERT_EQ(ZelImgCopySelectedAnt(window), 0);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 0);
  EXPECT_EQ(ZelILIsExistCopyAnt(window), 1);
  ASSERT_EQ(ZelImgPasteSelectedAnt(window), 0);
  EXPECT_EQ(itemCount(info), 3);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 1);
  // Cut with nothing selected keeps the clipboard.
  ZelImgUnselectAntItem(window);
  ZelImgCutSelectedAnt(window);
  EXPECT_EQ(ZelILIsExistCopyAnt(window), 1);
  // Delete the black box: one snapshot, which brings it back.
  click(window, at(120, 40));
  host->clear();
  ASSERT_EQ(ZelImgDeleteSelectedAnt(window), 0);
  EXPECT_EQ(itemCount(info), 2);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 1);
  ASSERT_EQ(host->undoLast(), 0);
  EXPECT_EQ(itemCount(pageInfo(image)), 3);
}

TEST_F(Editing, EditModeZeroEditsNothing) {
  ZelPageScrollInfo i{};
  i.flags = zelpsi::AntEditMode;
  i.antEditMode = 0;
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  create(3, at(20, 20), at(60, 60));
  EXPECT_EQ(itemCount(pageInfo(image)), 0);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 0);
}

}  // namespace ant_editor_test

namespace ant_editor_test {

// The header group: items pasted from the page, and its area's edge
// resized where no item lies.
TEST_F(Editing, PasteIntoTheHeaderAndResizeItsArea) {
  ZelAntInfo *header = nullptr, *footer = nullptr;
  const RECT pagePixels{0, 0, 400, 300};
  ASSERT_EQ(ZelILCreateCmnAntInfo(image, &header, &footer, &pagePixels, 10, 60, 40, 100, 100, 10000), 0);
  ZelPageScrollRedrawForAnt(window);
  create(3, at(150, 150), at(200, 200));
  ASSERT_EQ(ZelImgCopySelectedAnt(window), 0);
  ZelPageScrollInfo i{};
  i.flags = zelpsi::AntEditMode;
  i.antEditMode = 2;
  ASSERT_EQ(ZelPageScrollSetInfo(window, &i), 1);
  host->clear();
  ASSERT_EQ(ZelImgPasteSelectedAnt(window), 0);
  EXPECT_EQ(itemCount(header), 1);
  EXPECT_EQ(itemCount(pageInfo(image)), 1);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 1);
  // The area's bottom edge, away from the pasted item, follows the drag.
  const RECT page = view->Display()->PageRect();
  RECT area{};
  ASSERT_EQ(ZelILGetAntAreaRect(header, &page, &area, 100, 100, 10000), 0);
  const QPoint edge(area.left + 5, area.bottom);
  ZelImgUnselectAntItem(window);
  host->clear();
  dragOn(edge, edge + QPoint(0, 20));
  RECT after{};
  ASSERT_EQ(ZelILGetAntAreaRect(header, &page, &after, 100, 100, 10000), 0);
  EXPECT_NEAR(after.bottom - area.bottom, 20, 1);
  EXPECT_EQ(after.top, area.top);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 1);
}

}  // namespace ant_editor_test

namespace ant_editor_test {

// Esc on a new text item keeps it and still records its creation; a
// cancelled property dialog records nothing.
TEST_F(Editing, DiscardedNewTextAndCancelledDialogs) {
  ZelAntInfo* info = pageInfo(image);
  create(1, at(50, 50), at(200, 120));
  auto* edit = window->findChild<QWidget*>("ZelAntTextEdit");
  ASSERT_NE(edit, nullptr);
  typeText(edit, "gone");
  pressKey(edit, Qt::Key_Escape);
  ASSERT_EQ(itemCount(info), 1);
  EXPECT_EQ(textOf(itemAt(info, 1)), "");
  ASSERT_EQ(host->count(zelmsg::AntChanged), 1);
  ASSERT_EQ(host->undoLast(), 0);
  EXPECT_EQ(itemCount(pageInfo(image)), 0);

  zelmaintest::DialogCfg texts{zelmaintest::shippedCfg(0)};
  create(3, at(50, 50), at(200, 120));
  host->clear();
  plat::ui::script::Script s;
  s.dialog("Annotation Properties : Rectangle", [](plat::ui::script::DialogDriver& dd) { dd.press(plat::ui::vk::Escape); });
  EXPECT_EQ(ZelImgSetSelectedAntDrawProperty(window), 0);
  EXPECT_EQ(host->count(zelmsg::AntChanged), 0);
}

// A copy-area drag in annotation editing with clip mode 1: one request,
// read while it is handled, then the area is gone and clip mode is 0.
TEST_F(Editing, CopyAreaRequestInAnnotationEditing) {
  EXPECT_EQ(ZelImgSetClipMode(window, 1), 1);
  host->clear();
  dragOn(at(20, 20), at(120, 90));
  EXPECT_EQ(host->count(zelmsg::CopyArea), 1);
  EXPECT_EQ(ZelImgIsClippingArea(window), 0);
  EXPECT_EQ(view->ClipMode(), 0);
  // The left button's notice says whether an item lay under the press.
  EXPECT_EQ(host->notices.front().message, zelmsg::LeftButtonDown);
  EXPECT_EQ(host->notices.front().lParam, zelmsg::NotOverItem);
}

}  // namespace ant_editor_test

namespace ant_editor_test {

// The right button over an unselected item selects it before the parent
// is asked for the context menu (lParam 11); over nothing, lParam 10.
TEST_F(Editing, RightButtonSelectsBeforeTheContextMenu) {
  create(3, at(20, 20), at(60, 60));
  create(3, at(100, 20), at(140, 60));
  click(window, at(120, 40));
  host->clear();
  int32_t selectedWhenAsked = -1;
  zelmaintest::press(window, at(40, 40), {}, Qt::RightButton);
  ASSERT_EQ(host->count(zelmsg::ContextMenu), 1);
  EXPECT_EQ(host->notices.back().lParam, zelmsg::OverItem);
  ZelImgGetCountSelectAntItem(window, &selectedWhenAsked);
  EXPECT_EQ(selectedWhenAsked, 1);
  EXPECT_EQ(ZelImgGetSelectedAntItemType(window), 3);
  zelmaintest::release(window, at(40, 40), {}, Qt::RightButton);
  zelmaintest::press(window, at(300, 250), {}, Qt::RightButton);
  EXPECT_EQ(host->notices.back().lParam, zelmsg::NotOverItem);
  zelmaintest::release(window, at(300, 250), {}, Qt::RightButton);
}

}  // namespace ant_editor_test

namespace ant_editor_test {

// The kind under the mouse cursor: the item's, 99999 over an empty part.
TEST_F(Editing, KindUnderTheCursor) {
  create(4, at(20, 20), at(60, 60));
  int32_t kind = 0;
  QCursor::setPos(window->mapToGlobal(at(300, 250)));
  EXPECT_EQ(ZelImgGetAntTypeAtPos(window, &kind), 0);
  EXPECT_EQ(kind, zelmain::kNoKind);
  QCursor::setPos(window->mapToGlobal(at(40, 40)));
  EXPECT_EQ(ZelImgGetAntTypeAtPos(window, &kind), 0);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(ZelImgGetAntTypeAtPos(nullptr, &kind), -1);
  EXPECT_EQ(kind, zelmain::kNoKind);
}

}  // namespace ant_editor_test

namespace ant_editor_test {

// A new line points where the drag ended: its arrowhead is drawn there,
// and nothing beside its start.
TEST_F(Editing, ANewLinesArrowheadIsAtTheEndOfTheDrag) {
  create(2, at(60, 200), at(360, 200));
  ASSERT_EQ(itemCount(pageInfo(image)), 1);
  click(window, at(300, 400));  // no handles
  int32_t selected = -1;
  ZelImgGetCountSelectAntItem(window, &selected);
  ASSERT_EQ(selected, 0);
  const QPoint start = at(60, 200), end = at(360, 200);
  // Beside the line (its own pixels left out), near each end.
  const auto beside = [&](QPoint p, int towards) {
    const int x0 = std::min(p.x(), p.x() + towards * 40), x1 = std::max(p.x(), p.x() + towards * 40);
    return darkPixels(window, QRect(QPoint(x0, p.y() - 30), QPoint(x1, p.y() - 4))) +
           darkPixels(window, QRect(QPoint(x0, p.y() + 4), QPoint(x1, p.y() + 30)));
  };
  EXPECT_GT(beside(end, -1), 10);
  EXPECT_EQ(beside(start, 1), 0);
}

}  // namespace ant_editor_test

namespace ant_editor_test {

// A size chosen in the text properties shows on the page at once, in points
// as chosen: the text grows, without a save and a new open.
TEST_F(Editing, ATextSizeChosenInThePropertiesShowsAtOnce) {
  ZelAntInfo* info = pageInfo(image);
  create(1, at(50, 50), at(300, 160));
  auto* edit = window->findChild<QWidget*>("ZelAntTextEdit");
  ASSERT_NE(edit, nullptr);
  typeText(edit, "Hello");
  click(window, at(400, 300));
  QCoreApplication::processEvents();
  const QRect box(at(50, 50), at(300, 160));
  const int small = darkPixels(window, box);
  click(window, at(60, 60));
  int32_t selected = 0;
  ZelImgGetCountSelectAntItem(window, &selected);
  ASSERT_EQ(selected, 1);
  zelmaintest::DialogCfg texts{zelmaintest::shippedCfg(0)};
  plat::ui::script::Script s;
  s.dialog("Annotation Properties : Text", [](plat::ui::script::DialogDriver& dd) {
    dd.type(zelmain::CZelAntPropertyDlg::IdSize, "24");
    dd.click(plat::ui::IDOK);
  });
  ZelImgSetSelectedAntTextProperty(window);
  ASSERT_EQ(itemCount(info), 1);
  ZelAntItem* item = nullptr;
  ASSERT_EQ(ZelILGetAntItemInfo(itemAt(info, 1), &item), 0);
  ASSERT_NE(item->text, nullptr);
  EXPECT_EQ(std::abs(item->text->font->lfHeight), 24);
  click(window, at(400, 300));
  QCoreApplication::processEvents();
  EXPECT_GT(darkPixels(window, box), small * 3 / 2);
}

}  // namespace ant_editor_test

namespace ant_editor_test {

// The rectangles the window paints, while it is watched.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget* w) : w_(w) { w->installEventFilter(this); }
  ~PaintWatch() override { w_->removeEventFilter(this); }
  std::vector<QRect> painted;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(e)->rect());
    return false;
  }

 private:
  QWidget* w_;
};

// The clipboard's edits and the frame's redraw after each paint only what
// changed, with the pixels of a whole paint; records changed behind the
// window (an undo, a change through the library) are painted whole.
TEST_F(Editing, EditsRepaintWhatChangedWithTheWholePaintsPixels) {
  ZelAntInfo* info = pageInfo(image);
  create(3, at(20, 20), at(90, 80));
  create(6, at(60, 50), at(130, 110));
  create(2, at(30, 200), at(200, 160));
  create(3, at(250, 30), at(380, 250));
  ASSERT_EQ(itemCount(info), 4);
  ASSERT_EQ(ZelILSetAntItemDrawInfo(itemAt(info, 4), 1, 0x0000FF, 9, 0, 0xFFFFFF), 0);
  ZelPageScrollRedrawForAnt(window);
  const QRect client(0, 0, view->ClientWidth(), view->ClientHeight());
  const auto pixels = [&] { return zelmaintest::pageOf(view->Picture()); };
  struct Step {
    const char* name;
    std::function<void()> edit;
    bool whole;  // painted whole: records changed behind the window
  };
  const std::vector<Step> steps{
      {"select", [&] { click(window, at(40, 30)); }, false},
      {"copy", [&] { ZelImgCopySelectedAnt(window); }, false},
      {"paste", [&] { ZelImgPasteSelectedAnt(window); }, false},
      {"delete",
       [&] {
         click(window, at(110, 100));
         ZelImgDeleteSelectedAnt(window);
       },
       false},
      {"undo", [&] { host->undoLast(); }, true},
      {"cut",
       [&] {
         click(window, at(260, 100));
         ZelImgCutSelectedAnt(window);
       },
       false},
      {"line colour", [&] { ZelILSetAntItemDrawInfo(itemAt(pageInfo(image), 1), 1, 0x00FF00, 4, 0, 0); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    PaintWatch watch(window);
    step.edit();
    ZelPageScrollRedrawForAnt(window);
    const testkit::Page shown = pixels();
    bool whole = false;
    for (const QRect& r : watch.painted) whole = whole || r.contains(client);
    EXPECT_EQ(whole, step.whole);
    window->repaint();
    EXPECT_TRUE(shown.bits == pixels().bits);
  }
}

}  // namespace ant_editor_test
