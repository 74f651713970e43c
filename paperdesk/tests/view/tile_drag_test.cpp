// Tile drags by real presses, moves and releases on the tiles' windows of
// a real frame: two tiles placed elsewhere (outlines on the way, the gap
// at the plane's edge, Undo puts them back), dropped on a tile (stacked on
// the way, grouped into the first one), moved and copied into a folder of
// the tree (Ctrl switching the cursor on the spot) with their undo, and
// dropped on the plug-in bar's dust box.
#include <gtest/gtest.h>
#include <paperdesk/document_undo.h>
#include <plat/ui/keyboard.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QCursor>

#include <filesystem>

#include "lnk_view.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

using paperdesk::DocumentNo;
namespace script = plat::ui::script;

enum Cursor { Arrow = 0, Move = 1, Copy = 2, NoDrop = 3 };

class TileDrag : public ThreeDocumentsTest {
 protected:
  static constexpr FolderNo kOther = kDropFolder;
  void SetUp() override {
    ThreeDocumentsTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    addDropFolder();
    // No key held, whatever an earlier test's input left in Qt's modifiers.
    plat::ui::setKeyboardStateForTesting(plat::ui::KeyboardState{});
  }
  void TearDown() override {
    plat::ui::setKeyboardStateForTesting(std::nullopt);
    ThreeDocumentsTest::TearDown();
  }
  QWidget& win(DocumentNo d) { return *tile(d)->window(); }
  // The pointer pressed on the tile, moved to screen points and released,
  // the program's cursor kept with it.
  void press(DocumentNo d) {
    pressed_ = &win(d);
    const QPoint at(10, 10);
    QCursor::setPos(pressed_->mapToGlobal(at));
    drive_.pointerPress(*pressed_, at);
  }
  QPoint pressPoint() const { return pressed_->mapToGlobal(QPoint(10, 10)); }
  void moveTo(QPoint screen) {
    QCursor::setPos(screen);
    drive_.pointerMove(*pressed_, pressed_->mapFromGlobal(screen));
  }
  void releaseAt(QPoint screen) {
    moveTo(screen);
    drive_.pointerRelease(*pressed_, pressed_->mapFromGlobal(screen));
  }
  void select(std::initializer_list<DocumentNo> order) {
    area().AllUnselectionOfFolderDocument(0);
    for (DocumentNo d : order) ASSERT_EQ(tile(d)->Select(true, true, false, 0), 1);
  }
  std::vector<DocumentNo> documentsOf(FolderNo f) {
    std::vector<DocumentNo> out;
    EXPECT_TRUE(area().store.ReadFolderDocumentList(f, out));
    return out;
  }
  const paperdesk::UndoInformation& undo() { return app().undo(); }

  script::PointerDriver drive_;
  QWidget* pressed_ = nullptr;
};

TEST_F(TileDrag, TwoTilesPlacedElsewhereWithOutlinesAndUndoneByTheirRecord) {
  const TileRect a0 = rectOf(a_), b0 = rectOf(b_), c0 = rectOf(c_);
  press(b_);
  ASSERT_TRUE(area().moving());
  // Less than half a scroll bar: no outlines yet.
  moveTo(pressPoint() + QPoint(3, 3));
  EXPECT_TRUE(area().shownFrames().empty());
  moveTo(pressPoint() + QPoint(100, 50));
  ASSERT_EQ(area().shownFrames().size(), 2u);  // A's, then B's, in list order
  EXPECT_EQ(area().shownFrames()[1].topLeft(), QPoint(b0.left + 100, b0.top + 50));
  EXPECT_EQ(area().dragCursorState(), Arrow);
  releaseAt(pressPoint() + QPoint(100, 50));
  EXPECT_FALSE(area().moving());
  EXPECT_TRUE(area().shownFrames().empty());
  EXPECT_EQ(rectOf(b_).left, b0.left + 100);
  EXPECT_EQ(rectOf(b_).top, b0.top + 50);
  EXPECT_EQ(rectOf(a_).left, a0.left + 100);
  EXPECT_EQ(rectOf(c_).left, c0.left);
  ASSERT_TRUE(undo().valid);
  ASSERT_EQ(undo().operation, paperdesk::UndoTileDrag);
  const auto* record = static_cast<const paperdesk::TileDragUndoRecord*>(undo().data);
  EXPECT_EQ(record->count, 2u);
  EXPECT_EQ(record->dx, -100);
  EXPECT_EQ(record->dy, -50);

  ASSERT_EQ(area().Undo(), 1);
  EXPECT_EQ(rectOf(b_).left, b0.left);
  EXPECT_EQ(rectOf(b_).top, b0.top);
  EXPECT_EQ(rectOf(a_).left, a0.left);
  EXPECT_EQ(rectOf(a_).top, a0.top);

  // A press and release without moving far moves nothing; the pending
  // record goes all the same.
  select({b_, a_});
  area().store.UpdateViewAreaOfCurrentFolder();
  ASSERT_EQ(area().Undo(), 0);
  press(b_);
  releaseAt(pressPoint() + QPoint(3, 3));
  EXPECT_EQ(rectOf(b_).left, b0.left);
  EXPECT_EQ(rectOf(a_).left, a0.left);
  EXPECT_FALSE(undo().valid);

  // A tile that would leave the plane goes to the gaps at its edges.
  select({c_, b_});
  press(c_);
  releaseAt(pressPoint() + QPoint(-(b0.left + 30), -(b0.top + 30)));
  EXPECT_EQ(rectOf(b_).left, cx);
  EXPECT_EQ(rectOf(b_).top, cy);
  EXPECT_EQ(rectOf(c_).left, c0.left - b0.left - 30);
  EXPECT_EQ(rectOf(c_).top, c0.top - b0.top - 30);
}

TEST_F(TileDrag, ATileUnderThePointerIsStackedAndTheDropGroupsIntoTheFirstSelected) {
  const TileRect c0 = rectOf(c_);
  const QPoint overC = areaWindow()->mapToGlobal(QPoint(c0.left + 20, c0.top + 20));
  press(b_);
  moveTo(overC);
  EXPECT_TRUE(tile(c_)->GetStackingStatus());
  EXPECT_EQ(area().shownFrames().size(), 2u);  // the dragged tiles' outlines
  moveTo(pressPoint() + QPoint(0, 1));  // back on the pressed tile
  EXPECT_FALSE(tile(c_)->GetStackingStatus());
  releaseAt(overC);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"B"}));
  ASSERT_TRUE(tile(b_));
  EXPECT_EQ(tile(b_)->GetNumberOfPages(), 6u);  // B 2, A 1, then C 3
  EXPECT_EQ(rectOf(b_).left, c0.left);
  EXPECT_EQ(rectOf(b_).top, c0.top);
  EXPECT_TRUE(tile(b_)->window()->isVisible());
}

TEST_F(TileDrag, OntoAFolderOfTheTreeAMoveAndWithCtrlACopyEachUndone) {
  press(b_);
  moveTo(treePoint(true));
  EXPECT_EQ(area().dragCursorState(), Move);
  EXPECT_TRUE(tree().highlighted);
  moveTo(treePoint(false));  // no folder there
  EXPECT_EQ(area().dragCursorState(), NoDrop);
  releaseAt(treePoint(true));
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"C"}));
  EXPECT_EQ(documentsOf(kOther).size(), 2u);
  EXPECT_FALSE(tree().highlighted);
  ASSERT_EQ(undo().operation, paperdesk::UndoMoveToFolder);
  ASSERT_EQ(area().Undo(), 1);
  EXPECT_EQ(rowNames().size(), 3u);
  EXPECT_TRUE(documentsOf(kOther).empty());

  // Ctrl pressed over the folder: the copy cursor without a move, and a copy.
  area().AllSelectionOfFolderDocument();
  const DocumentNo first = area().tileOfRow(0)->GetDocumentNo();
  press(first);
  moveTo(treePoint(true));
  ASSERT_EQ(area().dragCursorState(), Move);
  plat::ui::setKeyboardStateForTesting(plat::ui::KeyboardState{true, false, false});
  QTest::keyPress(&win(first), Qt::Key_Control);
  EXPECT_EQ(area().dragCursorState(), Copy);
  releaseAt(treePoint(true));
  EXPECT_EQ(rowNames().size(), 3u);
  EXPECT_EQ(documentsOf(kOther).size(), 3u);
  ASSERT_EQ(undo().operation, paperdesk::UndoCopyToFolder);
  ASSERT_EQ(area().Undo(), 1);
  EXPECT_TRUE(documentsOf(kOther).empty());
  QTest::keyRelease(areaWindow(), Qt::Key_Control);
}

// A drop on a tile another computer has open: the grouping passes that
// document over (its box names it) and the result lands a third of that
// tile right and down of it, so that both stay in sight.
TEST_F(ViewTest, ADropOnATileInUseElsewhereLandsAThirdOff) {
  const DocumentNo target = makeDocument(kShared, "Target"), dragged = makeDocument(kShared, "Dragged", 2);
  open(kShared);
  ASSERT_EQ(area().SelectFolderDocument(dragged), 1);
  testkit::ToolProcess peer;
  ASSERT_TRUE(peer.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER,
                          programFolder(), folders[kShared].path, "open", std::to_string(target)}));
  ASSERT_EQ(peer.readLine(std::chrono::seconds(60)), std::optional<std::string>("open"));
  const TileRect t0 = rectOf(target);
  script::Script answers;
  answers.messageBox(plat::ui::id::Ok, "operation wasn't made of document 'Target'");
  script::PointerDriver drive;
  QWidget& w = *tile(dragged)->window();
  const QPoint over = areaWindow()->mapToGlobal(QPoint(t0.left + 10, t0.top + 10));
  drive.pointerPress(w, QPointF(10, 10)).pointerMove(w, w.mapFromGlobal(over)).pointerRelease(w, w.mapFromGlobal(over));
  EXPECT_EQ(answers.unanswered(), 0u);
  peer.closeInput();
  EXPECT_EQ(peer.wait(std::chrono::seconds(60)), 0);
  ASSERT_TRUE(tile(dragged));
  EXPECT_EQ(rectOf(dragged).left, t0.left + t0.width() / 3);
  EXPECT_EQ(rectOf(dragged).top, t0.top + t0.height() / 3);
  EXPECT_EQ(tile(dragged)->GetNumberOfPages(), 2u);
  EXPECT_EQ(rowNames().size(), 2u);
}

// The pointer over the plug-in bar: any button takes documents with pages,
// only the dust box a selection with a document of attached files only;
// the release on the dust box deletes the selection.
TEST_F(TileDrag, OverThePluginBarAndDroppedOnItsDustBox) {
  QWidget* bar = nullptr;
  for (QWidget* w : frame().bar()->findChildren<QWidget*>()) bar = w->parentWidget() == frame().bar() ? w : bar;
  ASSERT_NE(bar, nullptr);
  const QPoint dust = bar->mapToGlobal(QPoint(30, bar->height() / 2));  // the bar's first button
  press(b_);
  // The print button: the first point right of the dust box the bar reports as it.
  QPoint print;
  for (int x = 30; x < bar->width() && print.isNull(); x += 4) {
    moveTo(bar->mapToGlobal(QPoint(x, bar->height() / 2)));
    if (app().GetPluginBarHitButton() == 2) print = bar->mapToGlobal(QPoint(x, bar->height() / 2));
  }
  ASSERT_FALSE(print.isNull());
  EXPECT_EQ(area().dragCursorState(), Move);
  moveTo(dust);
  EXPECT_EQ(app().GetPluginBarHitButton(), 1);
  EXPECT_EQ(area().dragCursorState(), Move);
  {
    script::Script answers;
    answers.messageBox(plat::ui::id::Yes, "these 2 documents");
    releaseAt(dust);
    EXPECT_TRUE(testkit::waitUntil([&] {
      QApplication::processEvents();
      return rowNames().size() == 1;
    }));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(answers.unanswered(), 0u);
  }

  // A document of attached files only in the selection: the dust box alone.
  const DocumentNo files = newNumber(kDesk);
  {
    CFdrDocCtrl t;
    t.SetFolder(kDesk, folders[kDesk].path, paperdesk::DesktopFolder, true);
    ASSERT_EQ(t.SetDocumentNo(files), 1);
    std::vector<II_PGINFO*> none{nullptr};
    uint8_t* info = imageInformation("Files", none);
    auto* list = static_cast<paperdesk::OriginalDataInformation*>(iiGlobalAlloc(paperdesk::originalDataBytes(0)));
    *list = {files, 0};
    ASSERT_EQ(t.CreateNewDocument(info, 1, list), 1);
    iiGlobalFree(list);
    paperdesk::FreeOfImageInformation(&info);
    t.SetDocumentNo(0);
  }
  area().CloseSelectFolder();
  ASSERT_EQ(area().OpenSelectFolder(0), 1);
  ASSERT_TRUE(tile(files));
  select({c_, files});
  ASSERT_EQ(app().GetNumberOfSelectedAttachOnlyDocuments(), 1u);
  press(c_);
  moveTo(print);
  EXPECT_EQ(area().dragCursorState(), NoDrop);
  moveTo(dust);
  EXPECT_EQ(area().dragCursorState(), Move);
  releaseAt(treePoint(false));
  EXPECT_EQ(rowNames().size(), 2u);
}

// Beyond the main window the drag goes to the drag of copies; when that
// comes back without a drop the tile drag goes on, after a drop it ends.
TEST_F(TileDrag, LeavingTheMainWindowHandsTheDragToTheDragOutAndTakesItBack) {
  std::vector<QPoint> outs;
  int effect = 0;
  area().dragOutOfWindow = [&](int x, int y) {
    outs.emplace_back(x, y);
    return effect;
  };
  const TileRect b0 = rectOf(b_);
  const QPoint outside = frame().frameGeometry().bottomRight() + QPoint(40, 40);
  // A press as the window system gives it, so that the button is known to be down.
  pressed_ = &win(b_);
  QTest::mousePress(pressed_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  ASSERT_TRUE(area().moving());
  moveTo(outside);
  ASSERT_EQ(outs, std::vector<QPoint>{outside});
  EXPECT_TRUE(area().moving());  // resumed
  EXPECT_TRUE(tile(b_)->GetCaptureStatus());
  moveTo(pressPoint() + QPoint(60, 60));
  EXPECT_EQ(area().shownFrames().size(), 2u);
  effect = 1;  // the copies are dropped
  moveTo(outside);
  EXPECT_EQ(outs.size(), 2u);
  EXPECT_FALSE(area().moving());
  EXPECT_EQ(rectOf(b_).left, b0.left);
  QTest::mouseRelease(pressed_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

class TileDragVersionOne : public TileDrag {
 protected:
  void configure() override { replaceLine("MajorVer=2", "MajorVer=1"); }
};

TEST_F(TileDragVersionOne, NothingLeavesTheProgram) {
  bool called = false;
  area().dragOutOfWindow = [&](int, int) { return called = true, 1; };
  press(b_);
  moveTo(frame().frameGeometry().bottomRight() + QPoint(40, 40));
  EXPECT_FALSE(called);
  EXPECT_EQ(area().dragCursorState(), NoDrop);
  EXPECT_TRUE(area().moving());
  releaseAt(pressPoint());
  EXPECT_FALSE(area().moving());
}

}  // namespace
}  // namespace pdtest
