// Delete into the dust box, duplicate (whole and current page) and the
// moves and copies into another folder, on documents the store made in
// real folders, with their undo through the store's replay.
#include <gtest/gtest.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/dust_box.h>
#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/ui/message_box.h>
#include <testkit/suite_root.h>

#include <QLineEdit>
#include <QScrollBar>

#include <filesystem>
#include <map>
#include <sstream>

#include "dust_dialogs.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

using paperdesk::DocumentNo;
namespace ui = plat::ui;

class Commands : public ViewTest {
 protected:
  static constexpr FolderNo kOther = 4;
  void configure() override { replaceLine("DocumentNameCheck=0", "DocumentNameCheck=1"); }
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    folders[kOther] = {dir() + "/other/"};
    std::filesystem::create_directories(folders[kOther].path);
  }
  void select(const std::vector<DocumentNo>& order) {
    for (DocumentNo d : order) {
      ASSERT_TRUE(tile(d));
      ASSERT_EQ(tile(d)->Select(true, true, false, 0), 1);
    }
  }
  std::vector<DocumentNo> documentsOf(FolderNo f) {
    std::vector<DocumentNo> out;
    EXPECT_TRUE(area().store.ReadFolderDocumentList(f, out));
    return out;
  }
  std::string nameIn(FolderNo f, DocumentNo d) {
    std::string name;
    area().store.GetFolderDocumentName(f, d, &name);
    return name;
  }
  std::vector<std::string> namesIn(FolderNo f) {
    std::vector<std::string> out;
    for (DocumentNo d : documentsOf(f)) out.push_back(nameIn(f, d));
    return out;
  }
  // A document of type 1 with neither pages nor files: the dust box
  // refuses it.
  DocumentNo makeEmpty(FolderNo folder, const std::string& name) {
    const DocumentNo no = newNumber(folder);
    CFdrDocCtrl t;
    t.SetFolder(folder, folders[folder].path, paperdesk::DesktopFolder, true);
    EXPECT_EQ(t.SetDocumentNo(no), 1);
    std::vector<II_PGINFO*> list{nullptr};
    uint8_t* info = imageInformation(name, list);
    auto* files = static_cast<paperdesk::OriginalDataInformation*>(iiGlobalAlloc(paperdesk::originalDataBytes(0)));
    *files = {no, 0};
    EXPECT_EQ(t.CreateNewDocument(info, 1, files), 1) << name;
    iiGlobalFree(files);
    paperdesk::FreeOfImageInformation(&info);
    t.SetDocumentNo(0);
    return no;
  }
  // The viewer: a script that appends its process number and document to `log`.
  void useLoggingViewer(const std::string& log) {
    const std::string viewer = at("viewer.sh");
    ASSERT_TRUE(testkit::writeFile(viewer, "#!/bin/sh\necho \"$$ $1\" >> '" + log + "'\n"));
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    app().viewer().command = viewer;
    app().viewer().workFolder = dir();
    app().viewer().workFolderGiven = true;
  }
  uint32_t pagesIn(FolderNo f, DocumentNo d) { return area().store.GetFolderDocumentNumberOfPages(f, d); }
};

TEST_F(Commands, DuplicateLandsAQuarterOffWithCopyNamesAndOneUndo) {
  const DocumentNo invoice = makeDocument(kDesk, "Invoice", 2, 100, 100);
  const DocumentNo memo = makeDocument(kDesk, "Memo", 1, 400, 100);
  open(kDesk);
  const TileRect r = rectOf(invoice);
  select({invoice, memo});
  ASSERT_EQ(area().DuplicatingSelectedFolderDocument(), 1);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Invoice", "Memo", "Copy of Invoice", "Copy of Memo"}));
  const std::vector<DocumentNo> copies = selectedDocuments();
  ASSERT_EQ(copies.size(), 2u);  // the copies selected, the sources not
  EXPECT_EQ(pagesIn(kDesk, copies[0]), 2u);
  const TileRect c = rectOf(copies[0]);
  EXPECT_EQ(c.left, r.left + (r.right - r.left) / 4);
  EXPECT_EQ(c.top, r.top + (r.bottom - r.top) / 4);

  // Undo takes both copies away; a second duplicate of Invoice is numbered.
  ASSERT_EQ(area().Undo(), 1);
  EXPECT_EQ(namesIn(kDesk), (std::vector<std::string>{"Invoice", "Memo"}));
  area().AllUnselectionOfFolderDocument(0);
  select({invoice});
  ASSERT_EQ(area().DuplicatingSelectedFolderDocument(), 1);
  area().AllUnselectionOfFolderDocument(0);
  select({invoice});
  ASSERT_EQ(area().DuplicatingSelectedFolderDocument(), 1);
  EXPECT_EQ(namesIn(kDesk), (std::vector<std::string>{"Invoice", "Memo", "Copy of Invoice", "Copy (2) of Invoice"}));
}

TEST_F(Commands, CurrentPageDuplicateIsOnePageCopyOfThatPage) {
  const DocumentNo invoice = makeDocument(kDesk, "Invoice", 3);
  const DocumentNo single = makeDocument(kDesk, "Single", 1);
  open(kDesk);
  area().AllUnselectionOfFolderDocument(0);
  select({invoice, single});
  ASSERT_EQ(tile(invoice)->SetCurrentPage(3, false), 1);
  ASSERT_EQ(area().CurrentPageDuplicatingSelectedFolderDocument(), 1);
  // A one-page document gives nothing; the source keeps its pages.
  EXPECT_EQ(namesIn(kDesk), (std::vector<std::string>{"Invoice", "Single", "Copy of Invoice-3"}));
  const DocumentNo copy = documentsOf(kDesk).back();
  EXPECT_EQ(pagesIn(kDesk, copy), 1u);
  EXPECT_EQ(pagesIn(kDesk, invoice), 3u);
}

TEST_F(Commands, DeleteAsksByNameAndPutsTheDocumentInTheDustBox) {
  makeDocument(kDesk, "Current", 1);
  const DocumentNo invoice = makeDocument(kDesk, "Invoice", 1);
  open(kDesk);
  select({invoice});
  {
    ui::script::Script s;
    s.messageBox(ui::id::No, "Are you sure you want to delete the document 'Invoice' ?");
    ASSERT_EQ(area().DeleteSelectedFolderDocument(), 1);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(namesIn(kDesk), (std::vector<std::string>{"Current", "Invoice"}));
  {
    ui::script::Script s;
    s.messageBox(ui::id::Yes, "'Invoice'");
    ASSERT_EQ(area().DeleteSelectedFolderDocument(), 1);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(namesIn(kDesk), (std::vector<std::string>{"Current"}));
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Current"}));
  paperdesk::CDustBoxWnd box;
  EXPECT_EQ(box.GetNumberOfDustDocument(), 1u);
}

// The tiles keep their places after a delete; when none of them shows any
// more (the first screen's deleted, or removed while the folder was
// closed), the area scrolls to the first of them rather than show an empty
// screen of a folder that holds documents.
TEST_F(Commands, AfterADeleteTheAreaShowsTheTilesLeft) {
  const DocumentNo first = makeDocument(kDesk, "First", 1, 40, 40);
  const DocumentNo far = makeDocument(kDesk, "Far", 1, 300, 3000);
  makeDocument(kDesk, "Farther", 1, 40, 3400);
  open(kDesk);
  ASSERT_EQ(folders[kDesk].originY, 0);
  const auto farShows = [&] {
    const int y = folders[kDesk].originY;
    EXPECT_EQ(folders[kDesk].originX, 0);
    EXPECT_GT(y, 3000 - area().widget()->height());
    EXPECT_LE(y, 3000 - cy);
    EXPECT_EQ(area().verticalBar()->value(), y);
    ASSERT_NE(tile(far), nullptr);
    ASSERT_NE(tile(far)->window(), nullptr);
    EXPECT_TRUE(tile(far)->window()->isVisible());
  };
  select({first});
  {
    ui::script::Script s;
    s.messageBox(ui::id::Yes, "'First'");
    ASSERT_EQ(area().DeleteSelectedFolderDocument(), 1);
  }
  EXPECT_EQ(rectOf(far).top, 3000);
  EXPECT_EQ(rectOf(far).left, 300);
  farShows();
  // Opened at its start again, as a new run first shows it.
  open(kOther);
  folders[kDesk].originY = 0;
  open(kDesk);
  farShows();
}

// The origin that shows the tiles left after a delete, held back by the
// plane's end, comes as near to them as the area allows when the area
// changes size before the user scrolls (a start lays the area out after
// its first measure): the last row then ends the area, not cut below it.
// Once the user has scrolled, a resize leaves the origin where it was.
TEST_F(Commands, TheTilesShownAfterADeleteStayWholeWhenTheAreaChangesSize) {
  const DocumentNo first = makeDocument(kDesk, "First", 1, 40, 40);
  const DocumentNo far = makeDocument(kDesk, "Far", 1, 40, 3000);
  open(kDesk);
  select({first});
  {
    ui::script::Script s;
    s.messageBox(ui::id::Yes, "'First'");
    ASSERT_EQ(area().DeleteSelectedFolderDocument(), 1);
  }
  // The origin at the plane's end: the bar at its maximum, the far tile in view.
  const auto lastRowEndsTheArea = [&] {
    EXPECT_EQ(folders[kDesk].originY, area().verticalBar()->maximum());
    EXPECT_EQ(area().verticalBar()->value(), folders[kDesk].originY);
    ASSERT_NE(tile(far)->window(), nullptr);
    EXPECT_TRUE(tile(far)->window()->isVisible());
  };
  ASSERT_LT(folders[kDesk].originY, 3000);  // held back by the plane's end
  lastRowEndsTheArea();
  for (const int height : {675, 725}) {
    SCOPED_TRACE(height);
    frame().resize(900, height);
    QApplication::processEvents();
    lastRowEndsTheArea();
  }
  area().verticalBar()->setValue(area().verticalBar()->value() - 100);
  const int scrolled = folders[kDesk].originY;
  frame().resize(900, 650);
  QApplication::processEvents();
  EXPECT_EQ(folders[kDesk].originY, scrolled);
}

// The dust box's undo brings the document back into the open folder at
// once: a tile with a row, as tall as the tile it had, also after the
// folder opens again.
TEST_F(Commands, DustBoxUndoShowsTheDocumentAtOnceWithItsWholeTile) {
  makeDocument(kDesk, "Current", 1);
  const DocumentNo invoice = makeDocument(kDesk, "Invoice", 3);
  open(kDesk);
  const TileRect before = rectOf(invoice);
  select({invoice});
  {
    ui::script::Script s;
    s.messageBox(ui::id::Yes, "'Invoice'");
    ASSERT_EQ(area().DeleteSelectedFolderDocument(), 1);
  }
  ASSERT_EQ(rowNames(), (std::vector<std::string>{"Current"}));
  {
    // As Edit > Undo does it: through a dust box window over the frame.
    paperdesk::CDustBoxWnd box;
    ASSERT_TRUE(box.Create(0, 0, 0, 0, &frame()));
    ASSERT_EQ(box.Undo(), 1);
    box.DestroyWindow();
  }
  QApplication::processEvents();
  EXPECT_EQ(namesIn(kDesk), (std::vector<std::string>{"Current", "Invoice"}));
  ASSERT_EQ(rowNames(), (std::vector<std::string>{"Current", "Invoice"}));
  const DocumentNo back = area().tileOfRow(1)->GetDocumentNo();
  EXPECT_EQ(pagesIn(kDesk, back), 3u);
  EXPECT_EQ(rectOf(back).height(), before.height());
  ASSERT_TRUE(tile(back)->window());
  EXPECT_TRUE(tile(back)->window()->isVisible());
  area().CloseSelectFolder();
  ASSERT_EQ(area().OpenSelectFolder(0), 1);
  ASSERT_TRUE(tile(back));
  EXPECT_EQ(rectOf(back).height(), before.height());
  EXPECT_EQ(paperdesk::CDustBoxWnd().GetNumberOfDustDocument(), 0u);
}

// Page-less image documents are refused by the dust box: dialog 164 asks
// for each, and its answers decide.
TEST_F(Commands, DustBoxRefusalsFollowTheFourAnswers) {
  using Err = paperdesk::CDustBoxErrorDlg;
  struct Case {
    std::vector<int> answers;
    std::vector<std::string> left;
  } cases[] = {
      {{Err::IdNo, Err::IdYes, Err::IdNo}, {"A", "C"}},
      {{Err::IdAllDelete}, {}},
      {{Err::IdYes, Err::IdCancel}, {"B", "C"}},
  };
  open(kDesk);
  for (const Case& c : cases) {
    area().CloseSelectFolder();
    for (DocumentNo d : documentsOf(kDesk)) area().store.DeleteFolderDocumentToFolderDocumentInformation(kDesk, d);
    for (const char* name : {"A", "B", "C"}) makeEmpty(kDesk, name);
    ASSERT_EQ(area().OpenSelectFolder(0), 1);
    ASSERT_EQ(rowNames().size(), 3u);
    area().AllUnselectionOfFolderDocument(0);
    select(documentsOf(kDesk));
    ui::script::Script s;
    s.messageBox(ui::id::Yes, "delete these 3 documents ?");
    for (int button : c.answers)
      s.dialog("Dust box", [button](ui::script::DialogDriver& d) {
        EXPECT_TRUE(d.visible(Err::IdAllDelete));
        d.click(button);
      });
    ASSERT_EQ(area().DeleteSelectedFolderDocument(), 1);
    EXPECT_EQ(s.unanswered(), 0u);
    EXPECT_EQ(namesIn(kDesk), c.left);
    EXPECT_EQ(rowNames(), c.left);
  }
}

TEST_F(Commands, MoveAndCopyIntoAnotherFolderWithUndo) {
  const DocumentNo a = makeDocument(kDesk, "Invoice", 2);
  const DocumentNo b = makeDocument(kDesk, "Memo", 1);
  makeDocument(kDesk, "Stays", 1);
  makeDocument(kOther, "Memo", 1);
  open(kDesk);
  select({a, b});
  ASSERT_EQ(area().MoveToFolderSelectedFolderDocument(kOther, 0), 1);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Stays"}));
  EXPECT_EQ(namesIn(kOther), (std::vector<std::string>{"Memo", "Invoice", "Memo(2)"}));
  EXPECT_EQ(pagesIn(kOther, documentsOf(kOther)[1]), 2u);
  // The record names each document as it was called here.
  const paperdesk::UndoInformation& u = app().undo();
  ASSERT_TRUE(u.valid);
  ASSERT_EQ(u.operation, paperdesk::UndoMoveToFolder);
  auto* record = static_cast<paperdesk::MoveUndoRecord*>(u.data);
  ASSERT_EQ(record->count, 2u);
  EXPECT_EQ(record->entrySize, 260u);
  EXPECT_STREQ(reinterpret_cast<const char*>(record->entry(1) + 4), "Memo");

  ASSERT_EQ(area().Undo(), 1);
  EXPECT_EQ(namesIn(kOther), (std::vector<std::string>{"Memo"}));
  EXPECT_EQ(namesIn(kDesk), (std::vector<std::string>{"Stays", "Invoice", "Memo"}));
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Stays", "Invoice", "Memo"}));
  EXPECT_EQ(pagesIn(kDesk, documentsOf(kDesk)[1]), 2u);

  // A copy leaves the documents here; its undo deletes the copies.
  area().AllUnselectionOfFolderDocument(0);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  ASSERT_EQ(area().MoveToFolderSelectedFolderDocument(kOther, 1), 1);
  EXPECT_EQ(rowNames().size(), 3u);
  EXPECT_EQ(namesIn(kOther).size(), 4u);
  ASSERT_EQ(area().Undo(), 1);
  EXPECT_EQ(namesIn(kOther), (std::vector<std::string>{"Memo"}));
}

// A document whose page 2 cannot be read would lose it on the way: the
// copy written so far is taken away, the document stays, and the
// operation stops at it with the operation box; the one before it moved.
TEST_F(Commands, AMoveThatCannotCopyEveryPageLeavesNothingBehind) {
  const DocumentNo first = makeDocument(kDesk, "A first", 1), broken = makeDocument(kDesk, "B broken", 2);
  const DocumentNo last = makeDocument(kDesk, "C last", 1);
  open(kDesk);
  std::string file;
  ASSERT_EQ(tile(broken)->GetPageFileName(file, 2), 1);
  ASSERT_TRUE(std::filesystem::remove(file));
  select({first, broken, last});
  ui::script::Script s;
  s.messageBox(ui::id::Ok, "B broken");
  EXPECT_EQ(area().MoveToFolderSelectedFolderDocument(kOther, 0), 0);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(namesIn(kOther), (std::vector<std::string>{"A first"}));
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"B broken", "C last"}));
  auto* record = static_cast<paperdesk::MoveUndoRecord*>(app().undo().data);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->count, 1u);
  // Nothing of the copy is left in the other folder's directory.
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folders[kOther].path)) files += e.is_regular_file();
  const size_t withOne = files;
  ASSERT_EQ(area().Undo(), 1);
  files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folders[kOther].path)) files += e.is_regular_file();
  EXPECT_LT(files, withOne);  // "A first" went back and took all its files
  EXPECT_EQ(namesIn(kOther), (std::vector<std::string>{}));
}

TEST_F(Commands, MovingThreeIntoAFolderOf99998MovesTwo) {
  std::vector<uint8_t> list(4 + 4 * 99998);
  plat::bytes::putLe32(list.data(), 99998);
  for (uint32_t i = 0; i < 99998; ++i) plat::bytes::putLe32(list.data() + 4 + 4 * size_t(i), i + 1);
  ASSERT_EQ(plat::file::replaceContent(folders[kOther].path + "dfdocs4.cfg", list), plat::file::Status::Ok);
  const DocumentNo a = makeDocument(kDesk, "A", 1), b = makeDocument(kDesk, "B", 1), c = makeDocument(kDesk, "C", 1);
  open(kDesk);
  select({a, b, c});
  ui::script::Script s;
  s.messageBox(ui::id::Ok, "C");
  ASSERT_EQ(area().MoveToFolderSelectedFolderDocument(kOther, 0), 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"C"}));
  EXPECT_EQ(area().store.GetNumberOfFolderDocument(kOther), 100000u);
  // Full: nothing more goes in.
  EXPECT_EQ(area().MoveToFolderSelectedFolderDocument(kOther, 0), 0);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"C"}));
}

// Open starts one viewer process for each selected document in the order
// they were selected; the viewer here records its process number and the
// file it was given.
TEST_F(Commands, OpenStartsOneViewerEachInSelectionOrder) {
  const DocumentNo a = makeDocument(kDesk, "A", 1), b = makeDocument(kDesk, "B", 1), c = makeDocument(kDesk, "C", 2);
  open(kDesk);
  const std::string log = at("viewers.log");
  ASSERT_NO_FATAL_FAILURE(useLoggingViewer(log));
  EXPECT_EQ(area().OpenSelectedFolderDocument(), 0);  // nothing selected
  select({c, a, b});
  ASSERT_EQ(area().OpenSelectedFolderDocument(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(area().store.CloseOfFolderDocumentViewer() == 0, 60000);
  // Process numbers are handed out in the order the processes start.
  std::map<long, std::string> started;
  std::istringstream in(testkit::readFile(log));
  for (long pid = 0; in >> pid;) {
    std::string path;
    std::getline(in >> std::ws, path);
    started[pid] = path.substr(path.rfind('/') + 1);
  }
  std::vector<std::string> files;
  for (const auto& [pid, file] : started) files.push_back(file);
  const auto fileOf = [&](DocumentNo d) {
    std::string path;
    tile(d)->GetDocumentFileName(path, true, true);
    return path.substr(path.rfind('/') + 1);
  };
  EXPECT_EQ(files, (std::vector<std::string>{fileOf(c), fileOf(a), fileOf(b)}));
}

// Find's Open and a double click on a result reach the real area: the
// found document, not the one selected before, opens in the viewer.
TEST_F(Commands, OpenOfAFoundDocumentStartsTheViewerOnIt) {
  const DocumentNo a = makeDocument(kDesk, "A", 1), b = makeDocument(kDesk, "B", 2);
  open(kDesk);
  select({a});
  const std::string log = at("viewers.log");
  ASSERT_NO_FATAL_FAILURE(useLoggingViewer(log));
  ASSERT_EQ(app().OpenFoundDocument(kDesk, b), 1);
  QTRY_VERIFY_WITH_TIMEOUT(area().store.CloseOfFolderDocumentViewer() == 0, 60000);
  const auto fileOf = [&](DocumentNo d) {
    std::string path;
    tile(d)->GetDocumentFileName(path, true, true);
    return path.substr(path.rfind('/') + 1) + "\n";
  };
  const std::string opened = testkit::readFile(log);
  EXPECT_EQ(opened.substr(opened.rfind('/') + 1), fileOf(b));  // lines are "<pid> <path>"
}

// Rename opens the tile's name editor in the thumbnail form and the row's
// in the list form; the name typed is the document's.
TEST_F(Commands, RenameEditsTheSelectedDocumentsNameInBothForms) {
  const DocumentNo memo = makeDocument(kDesk, "Memo", 1);
  open(kDesk);
  select({memo});
  const auto type = [](QLineEdit* edit, const char* name) {
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
  };
  EXPECT_TRUE(frame().command(paperdesk::cmd::RenameDocument));
  type(dynamic_cast<QLineEdit*>(tile(memo)->renameEditor()), "Letter");
  QTRY_VERIFY_WITH_TIMEOUT(tile(memo)->renameEditor() == nullptr, 10000);
  EXPECT_EQ(nameIn(kDesk, memo), "Letter");
  ASSERT_EQ(area().SetViewMode(1), 1);
  QApplication::processEvents();
  EXPECT_EQ(area().RenameSelectedFolderDocument(), 1);
  QLineEdit* edit = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (edit = list().findChild<QLineEdit*>("RenameEdit")) != nullptr; }, 10000));
  type(edit, "Note");
  QTRY_COMPARE_WITH_TIMEOUT(nameIn(kDesk, memo), std::string("Note"), 10000);
  EXPECT_EQ(rowNames(), std::vector<std::string>{"Note"});
}

// Emptying the open folder within the progress range 40 to 60: progress
// from 40, and the status bar still in progress at the end; Cancel at the
// second refusal keeps what was not yet deleted and answers 0.
TEST_F(Commands, DeleteAllWithinAProgressRange) {
  makeDocument(kDesk, "A", 1);
  makeDocument(kDesk, "B", 2);
  open(kDesk);
  ASSERT_EQ(area().DeleteAllFolderDocumentInSpecificFolder(kDesk, 1, 40, 60), 1);
  EXPECT_TRUE(documentsOf(kDesk).empty());
  EXPECT_TRUE(rowNames().empty());
  EXPECT_EQ(paperdesk::CDustBoxWnd().GetNumberOfDustDocument(), 2u);
  EXPECT_EQ(frame().GetStatusMode(), 1);
  EXPECT_EQ(frame().progressPercent(), 60u);
  app().SetProgressStatus(0, 0, 0);

  area().CloseSelectFolder();
  for (const char* name : {"C", "D", "E"}) makeEmpty(kDesk, name);
  ASSERT_EQ(area().OpenSelectFolder(0), 1);
  using Err = paperdesk::CDustBoxErrorDlg;
  std::vector<uint32_t> seen;
  ui::script::Script s;
  for (int button : {Err::IdYes, Err::IdCancel})
    s.dialog("Dust box", [&, button](ui::script::DialogDriver& d) {
      seen.push_back(frame().progressPercent());
      d.click(button);
    });
  EXPECT_EQ(area().DeleteAllFolderDocumentInSpecificFolder(kDesk, 1, 40, 60), 0);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(namesIn(kDesk), (std::vector<std::string>{"D", "E"}));
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"D", "E"}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], 40u);
  EXPECT_GT(seen[1], 40u);
  EXPECT_LT(seen[1], 60u);
  EXPECT_EQ(frame().GetStatusMode(), 1);
  app().SetProgressStatus(0, 0, 0);
}

// The Properties command opens the selected document's Document Properties
// dialog.
TEST_F(Commands, PropertiesOpensTheSelectedDocumentsDialog) {
  paperdesk::InstallDocumentPropertyDialog();
  const DocumentNo memo = makeDocument(kDesk, "Memo", 2), other = makeDocument(kDesk, "Other", 1);
  open(kDesk);
  select({memo});
  EXPECT_TRUE(frame().command(paperdesk::cmd::PropertyDocument));
  QWidget* dialog = tile(memo)->propertyDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(tile(other)->propertyDialog(), nullptr);
  delete dialog;
  paperdesk::CFdrDocCtrl::documentPropertyDialog = nullptr;
}

}  // namespace
}  // namespace pdtest
