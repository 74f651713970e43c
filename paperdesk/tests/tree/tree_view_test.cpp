// The folder tree pane in a real frame, driven with real clicks and keys:
// the start from the list files (a missing record's zero slot), the folder
// questions, selection and expanded states across a restart, the in-place
// rename with its refusals, the keys and buttons the tree hands to the
// frame, the folders under screen points while documents are dragged, and
// arranging by name and date.
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/script_frame.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QScrollBar>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <thread>

#include <sys/stat.h>

#include "tree_fixture.h"

namespace {

namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
using paperdesk::FolderNo;
using paperdesk::tree::kFolderTreeId;

// Letters (1) with 2001 (2: Bills 3, Taxes 7, Rent 8) and Old (6); Notes
// (4) whose record is missing; Archive (5).
class FolderTree : public pdtest::TreeTest {
 protected:
  void writeSample(FolderNo current = 5) {
    const std::string d = desk();
    writeRecord(1, 0, 0, "Letters", d + "Letters", 1, true);
    writeRecord(2, 1, 1, "2001", d + "2001");
    writeRecord(3, 2, 2, "Bills", d + "Bills");
    writeRecord(7, 2, 2, "Taxes", d + "Taxes");
    writeRecord(8, 2, 2, "Rent", d + "Rent/");
    writeRecord(6, 1, 1, "Old", d + "Old", 0);  // not available
    writeRecord(5, 0, 0, "Archive", d + "Archive");
    writeDesktop({1, 2, 3, 7, 8, 6, 4, 5}, current);
  }
  script::ControlDriver tree() { return script::ControlDriver(&frame(), kFolderTreeId); }
  // The label editor opened again (in a call queued by the end of the last edit).
  bool editorOpens() {
    return testkit::waitUntil(
        [&] {
          QApplication::processEvents();
          return widget().labelEditor() != nullptr;
        },
        std::chrono::seconds(20));
  }
};

TEST_F(FolderTree, StartsFromTheListFilesAndDropsAMissingRecordAtTheNextWrite) {
  load();
  writeSample();
  EXPECT_EQ(shape(), "Desktop+\n Letters+\n  2001\n   Bills\n   Taxes\n   Rent\n  Old\n Archive\n");
  EXPECT_EQ(app().GetCurrentFolderNo(), 5u);
  EXPECT_EQ(view().folderOf(widget().currentItem()), 5u);
  EXPECT_EQ(view().GetNumberOfFolders(0), 8u);
  EXPECT_EQ(view().GetFolderNoByIndex(6, 0), 0u);  // Notes did not open
  ASSERT_EQ(view().WriteDesktopInformation(), 1);
  // Count 7, the numbers in order, a zero slot for Notes at the end.
  const auto b = pdtest::rawBytes(deskFile("desktop.cfg"));
  ASSERT_EQ(b.size(), 28u + 4 * 8);
  EXPECT_EQ(plat::bytes::le32(&b[16]), 1u);
  EXPECT_EQ(plat::bytes::le32(&b[20]), 5u);
  EXPECT_EQ(plat::bytes::le32(&b[24]), 7u);
  std::vector<uint32_t> listedNumbers;
  for (size_t i = 28; i < b.size(); i += 4) listedNumbers.push_back(plat::bytes::le32(&b[i]));
  EXPECT_EQ(listedNumbers, (std::vector<uint32_t>{1, 2, 3, 7, 8, 6, 5, 0}));
  // The same values again leave the file in place (no new file is put there).
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(deskFile("desktop.cfg").c_str(), &before), 0);
  ASSERT_EQ(view().WriteDesktopInformation(), 1);
  ASSERT_EQ(::stat(deskFile("desktop.cfg").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(pdtest::rawBytes(deskFile("desktop.cfg")), b);
  EXPECT_EQ(view().ReadDesktopFolderNo(7), 0u);
  EXPECT_EQ(view().ReadDesktopFolderNo(8), 0u);  // index equal to the count
  EXPECT_EQ(view().ReadShareFolderNo(0), 0x10000u);
}

// Folders ten deep with long names are not cut to the pane: the tree
// scrolls sideways, and the deepest row is as wide as its name.
TEST_F(FolderTree, ADeepFolderScrollsSidewaysIntoView) {
  load();
  std::vector<FolderNo> folders;
  for (FolderNo no = 1; no <= 10; ++no) {
    writeRecord(no, no - 1, no - 1,
                "\xc3\x9c"
                "berweisungen und Rechnungen " +
                    std::to_string(no),
                desk() + "F" + std::to_string(no), 1, true);
    folders.push_back(no);
  }
  writeDesktop(folders, 10);
  auto& w = widget();
  QApplication::processEvents();
  QTreeWidgetItem* deepest = view().itemOf(10);
  ASSERT_NE(deepest, nullptr);
  EXPECT_GT(w.horizontalScrollBar()->maximum(), 0);
  EXPECT_GE(w.visualItemRect(deepest).width(), w.fontMetrics().horizontalAdvance(deepest->text(0)));
}

TEST_F(FolderTree, AnswersTheFolderQuestions) {
  load();
  writeSample();
  auto& v = view();
  struct Kind {
    FolderNo f;
    int result, kind, readOnly, available;
  };
  for (const Kind& k : {Kind{0, 1, 0, 0, 1}, Kind{1, 1, 0, 0, 1}, Kind{6, 1, 0, 0, 0}, Kind{4, 1, 0, 0, 0},
                        Kind{0x10000, 1, 1, 1, 1}, Kind{0x10003, 1, 1, 1, 0}, Kind{0x20001, 0, 9, 9, 9}}) {
    uint8_t kind = 9;
    int readOnly = 9, available = 9;
    EXPECT_EQ(v.GetFolderKind(k.f, &kind, &readOnly, &available), k.result) << k.f;
    if (k.result) {
      EXPECT_EQ((std::tuple<int, int, int>{kind, readOnly, available}),
                (std::tuple<int, int, int>{k.kind, k.readOnly, k.available}))
          << k.f;
    }
  }
  std::string s;
  EXPECT_EQ(v.GetFolderName(3, &s, 1), 1);
  EXPECT_EQ(s, "Desktop\\Letters\\2001\\Bills");
  EXPECT_EQ(v.GetFolderName(3, &s, 0), 1);
  EXPECT_EQ(s, "Bills");
  EXPECT_EQ(v.GetFolderName(0x10000, &s, 1), 1);
  EXPECT_EQ(s, "Share folder");
  EXPECT_EQ(v.GetFolderName(4, &s, 0), 0);
  EXPECT_EQ(v.GetFolderPath(0, &s), 1);
  EXPECT_EQ(s, desk());
  EXPECT_EQ(v.GetFolderPath(3, &s), 1);
  EXPECT_EQ(s, desk() + "Bills/");
  EXPECT_EQ(v.GetFolderPath(8, &s), 1);
  EXPECT_EQ(s, desk() + "Rent/");
  EXPECT_EQ(v.GetFolderPath(0x10000, &s), 0);
  EXPECT_EQ(v.GetFolderKindName(1, &s), 1);
  EXPECT_EQ(s, "Desktop Folder");
  EXPECT_EQ(v.GetFolderKindName(0x10000, &s), 1);
  EXPECT_EQ(s, "Shared Folder (Read only)");
  uint32_t level = 9;
  EXPECT_EQ(v.GetFolderLevel(0, &level), 1);
  EXPECT_EQ(level, 0u);
  EXPECT_EQ(v.GetFolderLevel(3, &level), 1);
  EXPECT_EQ(level, 3u);
  EXPECT_EQ(v.GetFolderLevel(4, &level), 0);
  // Sub-trees at every depth.
  EXPECT_EQ(v.GetNumberOfSubFolders(0), 8u);
  EXPECT_EQ(v.GetNumberOfSubFolders(1), 5u);
  EXPECT_EQ(v.GetNumberOfSubFolders(2), 3u);
  EXPECT_EQ(v.GetNumberOfSubFolders(5), 0u);
  EXPECT_EQ(v.GetNumberOfSubFolders(4), 0u);
  EXPECT_EQ(v.GetSubFolderNo(1, 4), 6u);
  EXPECT_EQ(v.GetSubFolderNo(1, 5), 0u);
  EXPECT_EQ(v.GetParentFolderNo(3), 2u);
  EXPECT_EQ(v.GetParentFolderNo(0x10009), 0x10000u);
  for (FolderNo none : {0u, 0x10000u, 0x20001u, 4u}) EXPECT_FALSE(v.FindFolderInformation(none)) << none;
  // Stored view positions: folder 0 in desktop.cfg, the others in their records.
  EXPECT_EQ(v.SetFolderViewOrigin(0, -3, 4), 1);
  QApplication::processEvents();  // desktop.cfg is written from the event loop
  EXPECT_EQ(wordOf("desktop.cfg", 8), uint32_t(-3));
  EXPECT_EQ(v.SetFolderViewExtent(7, 640, 480), 1);
  EXPECT_EQ(wordOf("dskfdr7.cfg", 552), 640u);
  int x = 0, y = 0;
  EXPECT_EQ(v.GetFolderViewExtent(7, &x, &y), 1);
  EXPECT_EQ(y, 480);
  EXPECT_EQ(v.GetFolderViewOrigin(4, &x, &y), 0);
  // The record file's creation time, to the second.
  paperdesk::FolderFileStatus st;
  uint16_t date[7] = {};
  EXPECT_EQ(v.GetFolderStatus(1, &st), 1);
  EXPECT_NEAR(double(st.created), double(time(nullptr)), 120);
  EXPECT_EQ(v.GetFolderInformationFileStatus(1, date), 1);
  EXPECT_GE(date[0], 2024);
  EXPECT_EQ(v.GetFolderStatus(0, &st), 0);
}

// The Desktop root's view values set again and again by one run of calls
// (the area sets them after each imported tile) reach desktop.cfg once,
// from the event loop, as the last ones; values still due when the tree
// closes are written by the close.
TEST_F(FolderTree, TheDesktopViewValuesOfARunAreWrittenOnceAsTheLast) {
  load();
  writeSample();
  auto& v = view();
  ASSERT_EQ(v.WriteDesktopInformation(), 1);
  const auto inode = [&] {
    struct stat st {};
    return ::stat(deskFile("desktop.cfg").c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const ino_t first = inode();
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(v.SetFolderViewOrigin(0, 0, 10 * i), 1);
    EXPECT_EQ(v.SetFolderViewExtent(0, 320, 100 + 10 * i), 1);
  }
  int x = 0, y = 0;
  EXPECT_EQ(v.GetFolderViewOrigin(0, &x, &y), 1);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(inode(), first);  // not yet written
  QApplication::processEvents();
  const ino_t written = inode();
  EXPECT_NE(written, first);
  EXPECT_EQ(wordOf("desktop.cfg", 0), 320u);
  EXPECT_EQ(wordOf("desktop.cfg", 4), 300u);
  EXPECT_EQ(wordOf("desktop.cfg", 12), 200u);
  // The bytes are those a write made now would make: it leaves them.
  ASSERT_EQ(v.WriteDesktopInformation(), 1);
  EXPECT_EQ(inode(), written);
  // Set, then closed before the event loop ran again.
  EXPECT_EQ(v.SetFolderViewOrigin(0, 0, 480), 1);
  closeFrame();
  EXPECT_EQ(wordOf("desktop.cfg", 12), 480u);
  EXPECT_EQ(wordOf("desktop.cfg", 4), 300u);
}

TEST_F(FolderTree, ClicksMakeFoldersCurrentAndExpandedStatesLastAcrossARestart) {
  load();
  writeSample();
  tree().clickTreeItem({0, 0, 0});  // 2001
  EXPECT_EQ(app().GetCurrentFolderNo(), 2u);
  EXPECT_EQ(wordOf("desktop.cfg", 20), 2u);
  tree().expandTreeItem({0, 0, 0});
  tree().expandTreeItem({0, 0}, false);
  EXPECT_EQ(wordOf("dskfdr2.cfg", 16), 1u);
  EXPECT_EQ(wordOf("dskfdr1.cfg", 16), 0u);
  tree().expandTreeItem({0}, false);
  EXPECT_EQ(wordOf("desktop.cfg", 16), 0u);
  closeFrame();
  // The records are free again once the tree has gone.
  paperdesk::tree::RecordFile r;
  EXPECT_EQ(r.open(deskFile("dskfdr2.cfg")), plat::file::Status::Ok);
  r.close();
  EXPECT_EQ(shape(), "Desktop\n Letters\n  2001+\n   Bills\n   Taxes\n   Rent\n  Old\n Archive\n");
  // The last click (to collapse the root) made the root current.
  EXPECT_EQ(view().folderOf(widget().currentItem()), 0u);
  // A shared folder stored as current gives the Desktop root.
  closeFrame();
  writeDesktop({1}, 0x10001);
  EXPECT_EQ(view().folderOf(widget().currentItem()), 0u);
  EXPECT_EQ(app().GetCurrentFolderNo(), 0u);
}

TEST_F(FolderTree, RenamesInPlaceWithItsRefusals) {
  replaceLine("FolderNameCheck=0", "FolderNameCheck=1");
  load();
  writeSample();
  auto t = tree();
  // The editor takes the frame's accelerators away while it is open.
  t.clickTreeItem({0, 0, 0, 0});
  QTest::keyClick(&widget(), Qt::Key_F2);
  ASSERT_NE(widget().labelEditor(), nullptr);
  EXPECT_EQ(widget().labelEditor()->maxLength(), 255);
  EXPECT_FALSE(frame().hasAcceleratorTable());
  QTest::keyClick(widget().labelEditor(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(frame().hasAcceleratorTable());
  // A new name: the record, the item and one pending undo record.
  t.editTreeLabel({0, 0, 0, 0}, "Receipts");
  std::string name;
  view().GetFolderName(3, &name, 0);
  EXPECT_EQ(name, "Receipts");
  EXPECT_EQ(widget().currentItem()->text(0), "Receipts");
  EXPECT_TRUE(app().undo().valid);
  void* const record = app().undo().data;
  // The same name changes nothing and keeps the pending record.
  t.editTreeLabel({0, 0, 0, 0}, "Receipts");
  EXPECT_EQ(app().undo().data, record);
  // A sibling's name (case counts): refused with a message, and the editor opens again.
  {
    script::Script s;
    s.messageBox(plat::ui::id::Ok, "Cannot rename Receipts: A folder with the name you specified already exists.");
    t.editTreeLabel({0, 0, 0, 0}, "Taxes");
    EXPECT_EQ(s.unanswered(), 0u);
    ASSERT_TRUE(editorOpens());
    QTest::keyClick(widget().labelEditor(), Qt::Key_Escape);
  }
  view().GetFolderName(3, &name, 0);
  EXPECT_EQ(name, "Receipts");
  t.editTreeLabel({0, 0, 0, 0}, "taxes");
  view().GetFolderName(3, &name, 0);
  EXPECT_EQ(name, "taxes");
  // An empty text keeps the name and opens the editor again.
  t.editTreeLabel({0, 0, 0, 0}, "");
  ASSERT_TRUE(editorOpens());
  QTest::keyClick(widget().labelEditor(), Qt::Key_Escape);
  view().GetFolderName(3, &name, 0);
  EXPECT_EQ(name, "taxes");
  // The roots and unavailable folders are not renamed.
  t.clickTreeItem({0});
  EXPECT_EQ(view().RenameSelectedFolder(), 0);
  t.clickTreeItem({0, 0, 1});  // Old, not available
  EXPECT_EQ(view().RenameSelectedFolder(), 1);
  EXPECT_EQ(widget().labelEditor(), nullptr);
  EXPECT_EQ(view().RenameFolder(6, "New", 0, 0), 0);
  // Through the facade: with the check, a taken name is refused.
  script::Script s;
  s.messageBox(plat::ui::id::Ok, "already exists");
  EXPECT_EQ(app().RenameFolder(2, "Old", 1, 0), 0);
  EXPECT_EQ(app().RenameFolder(2, "2002", 1, 0), 1);
  EXPECT_EQ(wordOf("dskfdr2.cfg", 20), uint32_t('2' | '0' << 8 | '0' << 16 | '2' << 24));
}

TEST_F(FolderTree, HandsKeysAndTheRightButtonToTheFrame) {
  load();
  writeSample();
  auto t = tree();
  t.clickTreeItem({0, 1});
  const FolderNo before = app().GetCurrentFolderNo();
  // Each pop-up menu closes as soon as it shows.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  closer.start(20);
  // The right button shows the pop-up menu and selects nothing.
  script::FrameDriver(frame()).pointerPress(*widget().viewport(), widget().visualItemRect(view().itemOf(1)).center(),
                                            Qt::RightButton);
  EXPECT_EQ(frame().popupRequests(0), 1);
  EXPECT_EQ(app().GetCurrentFolderNo(), before);
  t.press(vk::Apps);
  EXPECT_EQ(frame().popupRequests(0), 2);
  closer.stop();
  EXPECT_TRUE(testkit::activeAfterPopups(widget()));
  // Tab goes to the document area; the selected folder's mark shows
  // whether the tree has the focus.
  widget().setFocus();
  const QColor focusedMark = widget().palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(focusedMark, QApplication::palette().color(QPalette::Active, QPalette::Highlight));
  t.press(vk::Tab);
  EXPECT_TRUE(frame().area()->widget()->hasFocus());
  EXPECT_NE(widget().palette().color(QPalette::Active, QPalette::Highlight), focusedMark);
  // Escape withdraws a cut.
  plat::memory::Global cut = app().AllocClipboardInformation(1);
  paperdesk::clipboardHeader(cut)->kind = paperdesk::ClipboardCut;
  app().SetClipboardInformation(cut);
  t.press(vk::Escape);
  EXPECT_EQ(app().GetClipboardInformation(), 0u);
  // Arrow keys move the current folder, and desktop.cfg follows.
  t.clickTreeItem({0, 0});
  t.press(vk::Down);
  EXPECT_EQ(app().GetCurrentFolderNo(), 2u);
  EXPECT_EQ(wordOf("desktop.cfg", 20), 2u);
}

TEST_F(FolderTree, AnswersDropTargetsAtScreenPoints) {
  load(true);
  writeSample();
  testkit::TempFolder share;
  paperdesk::tree::SubFolderList l;
  ASSERT_EQ(l.create(share.path()), plat::file::Status::Ok);
  l.close();
  writeRecord(0x10001, 0x10000, 0, "Team", share.path() + "/");
  writeShareTop({0x10001});
  auto& v = view();
  struct Case {
    FolderNo over;
    int result;
  };
  const Case cases[] = {{0, 1}, {3, 1}, {5, 0} /* current */, {6, 0} /* not available */, {0x10000, 0}, {0x10001, 1}};
  for (const Case& c : cases) {
    const QPoint p = pointOf(c.over);
    FolderNo got = 99;
    EXPECT_EQ(v.GetDropTargetFolder(&got, p.x(), p.y()), c.result) << c.over;
    EXPECT_EQ(v.dropHighlighted(), c.result ? std::optional<FolderNo>(c.over) : std::nullopt) << c.over;
    if (c.result) {
      EXPECT_EQ(got, c.over);
    }
    got = 99;
    EXPECT_EQ(v.GetFolderAtPoint(&got, p.x(), p.y()), c.over == 5 ? 0 : 1) << c.over;
    EXPECT_FALSE(v.dropHighlighted());
  }
  // The client rectangle's border is outside it.
  const QPoint root = pointOf(0);
  const QPoint left = widget().viewport()->mapToGlobal(QPoint(0, 0));
  FolderNo got = 99;
  EXPECT_EQ(v.GetDropTargetFolder(&got, left.x(), root.y()), 0);
  EXPECT_EQ(v.GetDropTargetFolder(&got, left.x() + 1, root.y()), 1);
  EXPECT_EQ(v.GetFolderAtPoint(&got, left.x(), root.y()), 0);
  // A share whose list cannot be opened for writing (another computer
  // reads it and lets nobody write) is read-only and takes no drops.
  closeFrame();
  plat::file::File reader;
  ASSERT_EQ(reader.open(share.path() + "/subfdr.cfg", plat::file::kRead, plat::file::kShareRead,
                        plat::file::Create::OpenExisting),
            plat::file::Status::Ok);
  const QPoint team = pointOf(0x10001);
  EXPECT_EQ(view().GetDropTargetFolder(&got, team.x(), team.y()), 0);
  int readOnly = 0;
  uint8_t kind = 0;
  view().GetFolderKind(0x10001, &kind, &readOnly, nullptr);
  EXPECT_EQ(readOnly, 1);
}

TEST_F(FolderTree, ArrangesEachParentsFoldersByNameAndDate) {
  load();
  const std::string d = desk();
  writeRecord(1, 0, 0, "beta", d + "b", 1, true);
  writeRecord(2, 1, 1, "Zed", d + "z");
  writeRecord(3, 1, 1, "apple", d + "a");
  writeRecord(4, 3, 2, "kept", d + "k");
  // Alpha's record is made a second later than the others: creation times
  // count whole seconds and cannot be set, so the test waits one out.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  writeRecord(5, 0, 0, "Alpha", d + "al");
  writeDesktop({1, 2, 3, 4, 5}, 0);
  frame();
  const auto order = [&] {
    std::string out;
    for (uint32_t i = 0; i < view().GetNumberOfFolders(0); ++i) {
      std::string n;
      view().GetFolderName(view().GetFolderNoByIndex(i, 0), &n, 0);
      out += n + " ";
    }
    return out;
  };
  // By name in the locale's order (letters before their case), then the reverse.
  EXPECT_EQ(view().ArrangeFolder(1), 1);
  EXPECT_EQ(order(), "Alpha beta apple kept Zed ");
  EXPECT_EQ(shape(), "Desktop+\n Alpha\n beta+\n  apple\n   kept\n  Zed\n");
  EXPECT_EQ(view().ArrangeFolder(1), 1);
  EXPECT_EQ(order(), "beta Zed apple kept Alpha ");
  // By date: the later record last; then by name starts ascending again.
  EXPECT_EQ(view().ArrangeFolder(4), 1);
  EXPECT_EQ(view().sortMode(), 12);
  EXPECT_EQ(view().GetFolderNoByIndex(0, 0), 1u);
  EXPECT_EQ(view().GetFolderNoByIndex(4, 0), 5u);
  EXPECT_EQ(view().ArrangeFolder(4), 1);
  EXPECT_EQ(view().GetFolderNoByIndex(0, 0), 5u);
  EXPECT_EQ(view().ArrangeFolder(1), 1);
  EXPECT_EQ(view().sortMode(), 1);
  // Every folder keeps its sub-folders behind it.
  EXPECT_EQ(view().GetNumberOfSubFolders(3), 1u);
  EXPECT_EQ(view().GetSubFolderNo(3, 0), 4u);
  EXPECT_EQ(view().FolderTreeItemCompare(2, 4, 1), -1);  // the smaller level first
  // The new order reaches desktop.cfg with the next write.
  view().WriteDesktopInformation();
  EXPECT_EQ(wordOf("desktop.cfg", 28), 5u);
}

}  // namespace
