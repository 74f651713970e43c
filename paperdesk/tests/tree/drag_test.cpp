// Folder drags in a real frame: the drop rule as a table, a drag by the
// mouse with Control switching move and copy on the spot, moves inside
// the Desktop list with Edit > Undo, the move record given up once the
// Desktop list changes, a shared folder's rename undone with its
// directory, copies named "Copy of ...", and a shared folder moved to the
// Desktop only once the user agreed.
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>

#include <QTest>

#include "ops_fixture.h"

namespace {

namespace script = plat::ui::script;
using paperdesk::CPaperdeskFdrView;
using paperdesk::FolderNo;
using paperdesk::kSharedRoot;
using Drop = CPaperdeskFdrView::Drop;
using pdtest::fs::exists;

class FolderDrag : public pdtest::OpsTest {
 protected:
  // The Desktop of writeDesk, and Team (the share) with Plans and Q1 in it.
  void writeBoth() {
    start();
    writeDesk();
    sharedFolder("Plans");
    sharedFolder("Plans/Q1");
    team_ = view().AddShareTopFolder("Team", share());
    ASSERT_GT(team_, kSharedRoot);
    plans_ = folderNamed("Plans");
    q1_ = folderNamed("Q1");
  }
  uint32_t level(FolderNo f) {
    uint32_t l = 0;
    view().GetFolderLevel(f, &l);
    return l;
  }
  FolderNo team_ = 0, plans_ = 0, q1_ = 0;
};

TEST_F(FolderDrag, TheDropRule) {
  writeBoth();
  auto& v = view();
  // A second top folder for the same directory, and a third whose path differs only in case.
  const FolderNo mirror = v.AddShareTopFolder("Mirror", share());
  const FolderNo upper = v.AddShareTopFolder("Upper", share() + "/Plans");
  ASSERT_GT(mirror, kSharedRoot);
  ASSERT_GT(upper, kSharedRoot);
  v.FindFolderInformation(upper)->setDirectory(share() + "/PLANS/");
  const FolderNo q2 = v.CreateFolder(plans_, "Q2", share() + "/Plans/Q2", 0);
  ASSERT_GT(q2, kSharedRoot);
  v.FindFolderInformation(q2)->setState(true, true);  // read-only
  struct Row {
    FolderNo s, d;
    bool copy;
    Drop expect;
    const char* why;
  };
  const Row rows[] = {
      {5, 0, false, Drop::None, "a top folder is on the Desktop root already"},
      {5, 0, true, Drop::Copy, "a copy onto the Desktop root"},
      {3, 0, false, Drop::Move, "a deeper folder up to the root"},
      {2, 1, false, Drop::None, "onto its own parent"},
      {2, 1, true, Drop::Copy, "a copy beside itself"},
      {1, 1, true, Drop::None, "onto itself"},
      {1, 3, true, Drop::None, "into its own sub-tree"},
      {5, 2, false, Drop::Move, "into another folder"},
      {plans_, kSharedRoot, false, Drop::Link, "a shared folder onto the Shared root"},
      {5, kSharedRoot, true, Drop::None, "a Desktop folder onto the Shared root"},
      {team_, mirror, true, Drop::None, "two top folders of one directory"},
      {plans_, mirror, true, Drop::None, "into the directory of its own parent"},
      {mirror, plans_, true, Drop::None, "into a sub-folder of its own directory by another top folder"},
      {mirror, q1_, true, Drop::Copy, "two levels down is another directory"},
      {upper, plans_, true, Drop::None, "paths compared without case"},
      {5, q2, true, Drop::None, "into a read-only folder"},
      {q2, 5, true, Drop::Copy, "a read-only folder copied"},
      {q2, 5, false, Drop::None, "a read-only folder moved"},
      {5, plans_, false, Drop::Move, "a Desktop folder into a shared one"},
  };
  for (const Row& r : rows) EXPECT_EQ(v.DropAction(r.s, r.d, r.copy), r.expect) << r.why;
}

TEST_F(FolderDrag, AMouseDragMovesAndControlSwitchesToACopyOnTheSpot) {
  writeBoth();
  auto& v = view();
  QWidget& port = *widget().viewport();
  const auto at = [&](FolderNo f) { return QPointF(widget().visualItemRect(v.itemOf(f)).center()); };
  script::FrameDriver drive(frame());
  // Once the drag holds the pointer, the window system gives its events to
  // the window that grabbed it.
  const auto held = [&]() -> QWidget& { return QWidget::mouseGrabber() ? *QWidget::mouseGrabber() : port; };
  drive.pointerPress(port, at(5)).pointerMove(port, at(5) + QPointF(0, -6)).pointerMove(held(), at(1));
  ASSERT_EQ(v.draggedFolder(), std::optional<FolderNo>(5));
  EXPECT_EQ(v.dragDrop(), Drop::Move);
  QTest::keyPress(&widget(), Qt::Key_Control);
  EXPECT_EQ(v.dragDrop(), Drop::Copy);
  QTest::keyRelease(&widget(), Qt::Key_Control);
  EXPECT_EQ(v.dragDrop(), Drop::Move);
  drive.pointerMove(held(), at(0));
  EXPECT_EQ(v.dragDrop(), Drop::None);  // a top folder onto the Desktop root
  drive.pointerMove(held(), at(1)).pointerRelease(held(), at(1));
  EXPECT_FALSE(v.draggedFolder());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(v.GetParentFolderNo(5), 1u);
  EXPECT_EQ(level(5), 2u);
  EXPECT_TRUE(app().undo().valid);
  EXPECT_EQ(shape(v.itemOf(0)), "Letters+\n 2001+\n  Bills\n Archive\n");
  // Edit > Undo puts it back and selects it.
  frame().command(paperdesk::cmd::Undo);
  EXPECT_EQ(shape(v.itemOf(0)), "Letters+\n 2001+\n  Bills\nArchive\n");
  EXPECT_EQ(level(5), 1u);
  EXPECT_EQ(app().GetCurrentFolderNo(), 5u);
  EXPECT_FALSE(app().undo().valid);
  // The roots are never dragged.
  drive.pointerPress(port, at(0)).pointerMove(port, at(0) + QPointF(0, 8)).pointerMove(port, at(5));
  EXPECT_FALSE(v.draggedFolder());
  drive.pointerRelease(port, at(5));
  // A tree rebuilt between the press and the first move starts no drag of a deleted item.
  drive.pointerPress(port, at(5));
  v.RebuildFolderTree(5);
  drive.pointerMove(port, at(5) + QPointF(0, -8)).pointerMove(port, at(1));
  EXPECT_FALSE(v.draggedFolder());
  drive.pointerRelease(port, at(1));
  EXPECT_EQ(v.GetParentFolderNo(5), 0u);
}

TEST_F(FolderDrag, AMoveCarriesItsSubTreeAndItsRecordGoesWhenTheDesktopListChanges) {
  writeBoth();
  auto& v = view();
  ASSERT_EQ(v.CreateFolder(5, "2001", desk() + "A", 0), 4u);  // a name Letters' 2001 will meet
  ASSERT_EQ(v.MoveFolder(2, 5, 1), 1);
  std::string name;
  v.GetFolderName(2, &name, 0);
  EXPECT_EQ(name, "2001(2)");
  EXPECT_EQ(level(2), 2u);
  EXPECT_EQ(level(3), 3u);
  EXPECT_EQ(v.GetParentFolderNo(2), 5u);
  frame().command(paperdesk::cmd::Undo);
  v.GetFolderName(2, &name, 0);
  EXPECT_EQ(name, "2001");
  EXPECT_EQ(v.GetParentFolderNo(2), 1u);
  EXPECT_EQ(level(3), 3u);
  EXPECT_EQ(shape(v.itemOf(0)), "Letters+\n 2001+\n  Bills\nArchive+\n 2001\n");
  EXPECT_EQ(app().GetCurrentFolderNo(), 2u);
  // A move, then a new Desktop folder: the saved list no longer fits, and nothing is undone.
  ASSERT_EQ(v.MoveFolder(3, 0, 1), 1);
  EXPECT_TRUE(app().undo().valid);
  ASSERT_NE(app().CreateFolder(1, "Later", desk() + "L"), 0u);
  EXPECT_FALSE(app().undo().valid);
  EXPECT_EQ(v.GetParentFolderNo(3), 0u);
}

TEST_F(FolderDrag, UndoOfASharedRenameRenamesTheDirectoryBack) {
  writeBoth();
  ASSERT_EQ(view().RenameFolder(plans_, "Plans 2024", 1, 1), 1);
  EXPECT_TRUE(exists(share() + "/Plans 2024/Q1"));
  view().SelectFolder(5);
  frame().command(paperdesk::cmd::Undo);
  EXPECT_TRUE(exists(share() + "/Plans/Q1/subfdr.cfg"));
  EXPECT_FALSE(exists(share() + "/Plans 2024"));
  EXPECT_EQ(subFolderList(share()), (std::vector<std::string>{"Plans"}));
  EXPECT_EQ(app().GetCurrentFolderNo(), plans_);
}

TEST_F(FolderDrag, CopiesAreNamedAsCopiesWithTheirSubFoldersAndDocuments) {
  writeBoth();
  auto& docs = counted();
  docs.count = {{1, 2}, {3, 1}};
  ASSERT_EQ(view().CopyFolder(1, 0), 1);
  const FolderNo copy = folderNamed("Copy of Letters");
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(view().GetNumberOfSubFolders(copy), 2u);
  EXPECT_EQ(docs.count[copy], 2u);
  const FolderNo bills = view().GetSubFolderNo(copy, 1);
  EXPECT_EQ(docs.count[bills], 1u);
  EXPECT_EQ(level(bills), 3u);
  // Into a shared folder: a directory of the copy's name with its own list.
  ASSERT_EQ(view().CopyFolder(5, plans_), 1);
  EXPECT_TRUE(exists(share() + "/Plans/Copy of Archive/subfdr.cfg"));
  EXPECT_EQ(subFolderList(share() + "/Plans"), (std::vector<std::string>{"Q1", "Copy of Archive"}));
  EXPECT_FALSE(app().undo().valid);  // copies leave nothing to undo
}

TEST_F(FolderDrag, ASharedFolderMovesToTheDesktopOnlyOnceTheUserAgrees) {
  writeBoth();
  auto& docs = counted();
  docs.count = {{plans_, 2}};
  script::Script s;
  s.messageBox(plat::ui::id::No, "'Plans'");
  EXPECT_EQ(view().MoveFolder(plans_, 5, 1), 0);
  EXPECT_EQ(folderNamed("Plans"), plans_);
  EXPECT_EQ(view().GetNumberOfSubFolders(5), 0u);
  s.messageBox(plat::ui::id::Yes, "'Plans'");
  EXPECT_EQ(view().MoveFolder(plans_, 5, 1), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  const FolderNo moved = view().GetSubFolderNo(5, 0);
  std::string name;
  view().GetFolderName(moved, &name, 0);
  EXPECT_EQ(name, "Plans");
  EXPECT_EQ(docs.count[moved], 2u);
  EXPECT_EQ(view().GetNumberOfSubFolders(5), 2u);  // Q1 came along
  EXPECT_FALSE(exists(share() + "/Plans"));
  EXPECT_EQ(subFolderList(share()), std::vector<std::string>{});
  EXPECT_FALSE(app().undo().valid);
}

}  // namespace
