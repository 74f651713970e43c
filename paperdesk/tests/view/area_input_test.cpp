// The document area's own input by real events on its window: the rubber
// band (a set selected, a click unselecting, scrolling at the edge), the
// arrow and Space keys of the thumbnail form, the
// scroll codes as a table and the wheel, the list form's drag onto a
// folder of the tree with Ctrl switching to a copy on the spot, and files
// dropped from another program (local files only).
#include <gtest/gtest.h>
#include <paperdesk/document_undo.h>
#include <plat/ui/keyboard.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <QCursor>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>

#include "view_fixture.h"

namespace pdtest {
namespace {

using paperdesk::DocumentNo;
namespace script = plat::ui::script;

std::vector<DocumentNo> sorted(std::vector<DocumentNo> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(AreaScroll, TheCodesMoveByLinesOfTenAndPagesOfFiftyWithinThePlane) {
  using paperdesk::areaScrollPosition;
  struct Row {
    int code, position, track, largest, expected;
  };
  const Row rows[] = {
      {paperdesk::LineBack, 7, 0, 500, 0},        {paperdesk::LineBack, 0, 0, 500, 0},
      {paperdesk::LineOn, 495, 0, 500, 500},      {paperdesk::LineOn, 500, 0, 500, 500},
      {paperdesk::PageBack, 30, 0, 500, 0},       {paperdesk::PageOn, 200, 0, 500, 250},
      {paperdesk::PageOn, 480, 0, 500, 500},      {paperdesk::ToStart, 300, 0, 500, 0},
      {paperdesk::ToEnd, 3, 0, 500, 500},         {paperdesk::ThumbTrack, 3, 620, 500, 500},
      {paperdesk::ThumbPosition, 3, 120, 500, 120}, {paperdesk::EndScroll, 42, 0, 500, 42},
  };
  for (const Row& r : rows)
    EXPECT_EQ(areaScrollPosition(r.code, r.position, r.track, r.largest), r.expected) << r.code << " " << r.position;
}

class AreaBand : public ThreeDocumentsTest {
 protected:
  script::PointerDriver drive;
};

TEST_F(AreaBand, TheBandSelectsTheTilesItTouchesAndAClickUnselectsEveryDocument) {
  QWidget& w = *areaWindow();
  drive.pointerPress(w, QPointF(5, 5));
  EXPECT_TRUE(area().bandActive());
  EXPECT_TRUE(w.isAncestorOf(w.window()->focusWidget()));  // the area, which hands it to a tile
  drive.pointerMove(w, QPointF(230, 320));
  EXPECT_TRUE(tile(a_)->GetTemporarySelectionStatus());
  EXPECT_TRUE(tile(b_)->GetTemporarySelectionStatus());
  EXPECT_FALSE(tile(c_)->GetTemporarySelectionStatus());
  ASSERT_EQ(area().shownFrames().size(), 1u);
  EXPECT_EQ(area().shownFrames()[0], QRect(5, 5, 226, 316));
  drive.pointerRelease(w, QPointF(230, 320));
  EXPECT_FALSE(area().bandActive());
  EXPECT_TRUE(area().shownFrames().empty());
  EXPECT_FALSE(tile(a_)->GetTemporarySelectionStatus());
  EXPECT_EQ(sorted(selectedDocuments()), sorted({a_, b_}));
  // A movement of less than half a scroll bar is a click on the empty area.
  drive.pointerPress(w, QPointF(5, 5)).pointerMove(w, QPointF(8, 9)).pointerRelease(w, QPointF(8, 9));
  EXPECT_TRUE(selectedDocuments().empty());
}

// The thumbnail form's keys, as a file browser's: an arrow moves to the
// nearest tile that way and selects it alone, Shift adds it to the
// selection, Ctrl moves the focus alone and Space turns the focused tile's
// selection over.  B lies above, between A and C.
TEST_F(AreaBand, ArrowsMoveTheFocusAndSelectAsAFileBrowsersDo) {
  QWidget* top = areaWindow()->window();
  const auto focused = [&]() -> DocumentNo {
    for (DocumentNo d : {a_, b_, c_})
      if (tile(d)->window() && tile(d)->window() == top->focusWidget()) return d;
    return 0;
  };
  ASSERT_EQ(area().AllUnselectionOfFolderDocument(0), 1);
  ASSERT_EQ(area().SetFocusFolderDocument(a_), 1);
  ASSERT_EQ(focused(), a_);
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    DocumentNo focus;
    std::vector<DocumentNo> selected;
  };
  const Step steps[] = {
      {Qt::Key_Right, Qt::NoModifier, c_, {c_}},
      {Qt::Key_Right, Qt::NoModifier, c_, {c_}},  // the last that way
      {Qt::Key_Up, Qt::ShiftModifier, b_, {b_, c_}},
      {Qt::Key_Left, Qt::ControlModifier, a_, {b_, c_}},
      {Qt::Key_Space, Qt::NoModifier, a_, {a_, b_, c_}},
      {Qt::Key_Space, Qt::ControlModifier, a_, {b_, c_}},
      {Qt::Key_Up, Qt::NoModifier, b_, {b_}},
  };
  for (const Step& s : steps) {
    QTest::keyClick(top->focusWidget() ? top->focusWidget() : areaWindow(), s.key, s.mods);
    SCOPED_TRACE(std::to_string(int(&s - steps)));
    EXPECT_EQ(focused(), s.focus);
    EXPECT_EQ(sorted(selectedDocuments()), sorted(s.selected));
    EXPECT_EQ(app().GetNumberOfSelectedDocuments(), s.selected.size());
  }
  EXPECT_EQ(app().GetCurrentDocumentNo(), b_);
}

// Another computer holding the shared folder's handling lock: no band
// starts (the area still takes the focus) and a drag's steps are refused.
TEST_F(ViewTest, WhileAnotherHoldsTheSharedFolderNoBandStartsAndADragStepIsRefused) {
  const DocumentNo d = makeDocument(kShared, "Doc");
  open(kShared);
  ASSERT_EQ(area().SelectFolderDocument(d), 1);
  const TileRect before = rectOf(d);
  testkit::ToolProcess peer;
  ASSERT_TRUE(peer.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER,
                          programFolder(), folders[kShared].path, "hold"}));
  ASSERT_EQ(peer.readLine(std::chrono::seconds(60)), std::optional<std::string>("held"));
  QWidget& w = *areaWindow();
  script::PointerDriver drive;
  drive.pointerPress(w, QPointF(300, 300));
  EXPECT_FALSE(area().bandActive());
  EXPECT_TRUE(w.isAncestorOf(w.window()->focusWidget()));
  drive.pointerRelease(w, QPointF(300, 300));
  const QPoint at = w.mapToGlobal(QPoint(before.left + 10, before.top + 10));
  ASSERT_EQ(area().BeginMovingOfSelectedFolderDocument(at.x(), at.y()), 1);
  EXPECT_EQ(area().MovingOfSelectedFolderDocument(at.x() + 80, at.y()), 0);
  peer.closeInput();
  EXPECT_EQ(peer.wait(std::chrono::seconds(60)), 0);
  EXPECT_EQ(area().MovingOfSelectedFolderDocument(at.x() + 80, at.y()), 1);
  EXPECT_EQ(area().EndMovingOfSelectedFolderDocument(at.x() + 80, at.y()), 1);
  EXPECT_EQ(rectOf(d).left, before.left + 80);
  // The drag gave its lock back.
  EXPECT_FALSE(std::filesystem::exists(folders[kShared].path + "dochnd.cfg"));
}

// A plane wider than the client: only the horizontal bar shows.
class WidePlane : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    near_ = makeDocument(kDesk, "Near", 1, 40, 40);
    makeDocument(kDesk, "Far", 1, 2400, 40);
    open(kDesk);
    ASSERT_TRUE(area().horizontalBar()->isVisible());
    ASSERT_FALSE(area().verticalBar()->isVisible());
  }
  int originX() { return area().store.viewOrigin.first; }
  void wheel(int delta) {
    QWheelEvent e(QPointF(50, 50), areaWindow()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(areaWindow(), &e);
  }
  script::PointerDriver drive;
  DocumentNo near_ = 0;
};

TEST_F(WidePlane, TheWheelTurnsPagesOnTheHorizontalBarAndTheBandScrollsAtTheEdge) {
  ASSERT_EQ(originX(), 0);
  wheel(-120);  // towards the user
  EXPECT_EQ(originX(), 50);
  EXPECT_EQ(area().horizontalBar()->value(), 50);
  wheel(120);
  EXPECT_EQ(originX(), 0);
  // The bars' own line step is the area's.
  area().horizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(originX(), 10);
  area().OnHScroll(paperdesk::LineBack);
  EXPECT_EQ(originX(), 0);
  // Held on the right edge, the band scrolls a line a move.
  QWidget& w = *areaWindow();
  const int right = w.width() - 1;
  drive.pointerPress(w, QPointF(20, 20));
  for (int i = 1; i <= 3; ++i) {
    drive.pointerMove(w, QPointF(right, 60));
    EXPECT_EQ(originX(), 10 * i);
  }
  drive.pointerRelease(w, QPointF(right, 60));
  // The band reached 30 pixels beyond the client's first view, well short of "Far".
  EXPECT_EQ(selectedDocuments(), std::vector<DocumentNo>{near_});
}

// A tile raised by a click or by its selection comes above the other
// tiles, never above the area's scroll bars: a tile under a bar stays
// under it.
TEST_F(WidePlane, ARaisedTileStaysUnderTheScrollBars) {
  QWidget* w = tile(near_)->window();
  ASSERT_NE(w, nullptr);
  const auto barsAbove = [&] {
    const QObjectList& kids = areaWindow()->children();
    const auto at = [&](const QObject* o) { return std::find(kids.begin(), kids.end(), o) - kids.begin(); };
    ASSERT_LT(at(w), kids.size());
    EXPECT_GT(at(area().horizontalBar()), at(w));
    EXPECT_GT(at(area().verticalBar()), at(w));
  };
  drive.pointerPress(*w, QPointF(10, 10));
  drive.pointerRelease(*w, QPointF(10, 10));
  barsAbove();
  area().AllUnselectionOfFolderDocument(0);
  ASSERT_EQ(tile(near_)->SetCurrentPage(1, true), 1);
  barsAbove();
}

TEST_F(ViewTest, TheWheelDoesNothingHereWithoutABar) {
  makeDocument(kDesk, "Only", 1, 40, 40);
  open(kDesk);
  EXPECT_FALSE(area().OnMouseWheel(-120));
}

class ListDrag : public ViewTest {
 protected:
  static constexpr FolderNo kOther = kDropFolder;
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    addDropFolder();
    makeDocument(kDesk, "Invoice", 1, 40, 40);
    makeDocument(kDesk, "Memo", 2, 200, 40);
    open(kDesk);
    area().SetViewMode(1);
    QApplication::processEvents();
  }
  void TearDown() override {
    plat::ui::setKeyboardStateForTesting(std::nullopt);
    ViewTest::TearDown();
  }
  // A press on the row and a move down far enough to start the list's drag.
  void startDrag(int row) {
    QWidget& port = *list().viewport();
    const QPointF at = rowCentre(row);
    const QPointF down(0, 2 * QApplication::startDragDistance());
    drive.pointerPress(port, at).pointerMove(port, at + down).pointerMove(port, at + 2 * down);
  }
  void moveTo(QPoint screen) {
    QCursor::setPos(screen);
    drive.pointerMove(*areaWindow(), areaWindow()->mapFromGlobal(screen));
  }
  size_t documentsIn(FolderNo f) {
    std::vector<DocumentNo> out;
    area().store.ReadFolderDocumentList(f, out);
    return out.size();
  }
  script::PointerDriver drive;
};

TEST_F(ListDrag, RowsDraggedOntoAFolderMoveAndWithCtrlCopy) {
  startDrag(0);
  ASSERT_TRUE(area().moving());
  EXPECT_EQ(area().dragCursorState(), 3);
  // Files from another program entering during the area's own drag: no
  // effect on entry, the copy effect over the area.
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(at("a.png")))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(areaWindow(), &enter);
  EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);
  QDragMoveEvent over(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(areaWindow(), &over);
  EXPECT_EQ(over.dropAction(), Qt::CopyAction);
  moveTo(treePoint(true));
  EXPECT_EQ(area().dragCursorState(), 1);
  moveTo(treePoint(false));
  EXPECT_EQ(area().dragCursorState(), 3);
  moveTo(treePoint(true));
  // Ctrl pressed and released over the folder switches the cursor without a move.
  plat::ui::setKeyboardStateForTesting(plat::ui::KeyboardState{true, false, false});
  QTest::keyPress(areaWindow(), Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(area().dragCursorState(), 2);
  EXPECT_TRUE(area().dragCopy());
  QTest::keyRelease(areaWindow(), Qt::Key_Control);
  EXPECT_EQ(area().dragCursorState(), 1);
  QTest::keyPress(areaWindow(), Qt::Key_Control, Qt::ControlModifier);
  drive.pointerRelease(*areaWindow(), areaWindow()->mapFromGlobal(treePoint(true)));
  EXPECT_FALSE(area().moving());
  EXPECT_EQ(rowNames().size(), 2u);
  EXPECT_EQ(documentsIn(kOther), 1u);
  EXPECT_EQ(app().undo().operation, paperdesk::UndoCopyToFolder);
  // Without Ctrl the row's document moves.
  QTest::keyRelease(areaWindow(), Qt::Key_Control);
  plat::ui::setKeyboardStateForTesting(std::nullopt);
  startDrag(1);
  moveTo(treePoint(true));
  drive.pointerRelease(*areaWindow(), areaWindow()->mapFromGlobal(treePoint(true)));
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Invoice"}));
  EXPECT_EQ(documentsIn(kOther), 2u);
  EXPECT_EQ(app().undo().operation, paperdesk::UndoMoveToFolder);
}

class FileDrop : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    open(kDesk);
  }
  // A small picture made by a tool, as another program would leave it.
  std::string picture(const std::string& name) {
    const std::string pnm = at(name + ".pnm"), out = at(name);
    EXPECT_TRUE(testkit::writePnm(testkit::greyPage(40, 30, 1), pnm));
    EXPECT_TRUE(testkit::runTool({"pnmtopng", pnm}, out).ok());
    std::filesystem::remove(pnm);
    return out;
  }
  static std::unique_ptr<QMimeData> urls(const std::vector<QUrl>& list) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(QList<QUrl>(list.begin(), list.end()));
    return data;
  }
  // The drop target's answers to a drag entering, moving over and dropped on the area.
  struct Answers {
    Qt::DropAction enter, over, drop;
    bool dropTaken;
  };
  Answers dragOnto(const QMimeData& data) {
    const QPoint at(60, 60);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(areaWindow(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(areaWindow(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(areaWindow(), &drop);
    return {enter.dropAction(), move.isAccepted() ? move.dropAction() : Qt::IgnoreAction, drop.dropAction(),
            drop.isAccepted()};
  }
};

TEST_F(FileDrop, LocalFilesBecomeDocumentsAndOtherDataIsRefused) {
  const std::string one = picture("one.png"), two = picture("two.png");
  const auto data = urls({QUrl::fromLocalFile(QString::fromStdString(one)), QUrl("https://example.com/x.png"),
                          QUrl::fromLocalFile(QString::fromStdString(two))});
  const Answers a = dragOnto(*data);
  EXPECT_EQ(a.enter, Qt::CopyAction);
  EXPECT_EQ(a.over, Qt::CopyAction);
  EXPECT_TRUE(a.dropTaken);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"one", "two"}));
  // Each import selects its document after unselecting the others.
  ASSERT_EQ(selectedDocuments().size(), 1u);
  EXPECT_EQ(selectedDocuments()[0], area().tileOfRow(1)->GetDocumentNo());

  // Text, or only URLs of other machines: no effect and nothing taken in.
  QMimeData text;
  text.setText("hello");
  for (const QMimeData* d : {static_cast<const QMimeData*>(&text),
                             static_cast<const QMimeData*>(urls({QUrl("https://example.com/y.png"),
                                                                 QUrl("file://elsewhere/tmp/z.png")}).release())}) {
    const Answers r = dragOnto(*d);
    EXPECT_EQ(r.enter, Qt::IgnoreAction);
    EXPECT_EQ(r.over, Qt::IgnoreAction);
    EXPECT_FALSE(r.dropTaken);
    if (d != &text) delete d;
  }
  EXPECT_EQ(rowNames().size(), 2u);
}

TEST_F(FileDrop, AFileThatCannotBeTakenInStopsTheDropAfterTheOnesBefore) {
  const std::string one = picture("one.png"), bad = at("broken.png"), three = picture("three.png");
  testkit::writeFile(bad, "not a picture");
  script::Script answers;
  answers.messageBox(plat::ui::id::Ok, "broken.png");
  const auto data = urls({QUrl::fromLocalFile(QString::fromStdString(one)),
                          QUrl::fromLocalFile(QString::fromStdString(bad)),
                          QUrl::fromLocalFile(QString::fromStdString(three))});
  EXPECT_TRUE(dragOnto(*data).dropTaken);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"one"}));
  EXPECT_EQ(answers.unanswered(), 0u);
}

}  // namespace
}  // namespace pdtest
