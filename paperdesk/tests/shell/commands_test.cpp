// The main frame's commands: the enable rules as a table of states, the
// commands run by real menu clicks, tool-bar buttons and keys over the
// recording panes (the pane call and its arguments), Paste of this
// program's own documents and of another program's files, the refusal of
// commands and the deferred close while a progress runs, closing, and the
// window's minimum width.
#include <paperdesk/app.h>
#include <plat/ui/beep.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "command_rules.h"
#include "frame_fixture.h"
#include <testkit/wait.h>

namespace {

namespace ui = plat::ui;
namespace cmd = paperdesk::cmd;
using paperdesk::CMainFrame;
using paperdesk::CommandState;
using paperdesk::IsCommandEnabled;

// A writable user folder at depth 1 with one selected one-page document.
CommandState writableFolder() {
  CommandState s;
  s.S = 2;
  s.F = 5;
  s.OK = true;
  s.U = true;
  s.L = 1;
  s.N = 1;
  s.P = 1;
  s.T = 3;
  s.DF = 4;
  s.majorVer = 2;
  return s;
}

TEST(CommandRules, TheEdgeCasesOfTheRules) {
  struct Case {
    const char* what;
    void (*change)(CommandState&);
    std::vector<int> on, off;
  };
  const Case cases[] = {
      {"no document selected",
       [](CommandState& s) {
         s.N = 0, s.P = 0;
         s.dropFiles = true;
       },
       {cmd::Paste},
       {cmd::DeleteDocument, cmd::Cut, cmd::Copy, cmd::Print, cmd::Rotate90, cmd::NextPage, cmd::GoToPage}},
      {"the Shared root open",
       [](CommandState& s) {
         s.F = paperdesk::kSharedRoot, s.K = 1, s.RO = true, s.U = false, s.L = 0, s.S = 1;
       },
       {},
       {cmd::Open, cmd::Acquire, cmd::NewFolder, cmd::Rename, cmd::Delete}},
      {"a read-only shared top folder", [](CommandState& s) { s.K = 1, s.RO = true, s.S = 1; },
       {cmd::Rename, cmd::Delete, cmd::RenameFolder, cmd::DeleteFolder}, {cmd::Open, cmd::Cut}},
      {"a deeper read-only folder", [](CommandState& s) { s.K = 1, s.RO = true, s.S = 1, s.L = 2; }, {},
       {cmd::Rename, cmd::Delete}},
      {"two documents", [](CommandState& s) { s.N = 2, s.P = 3; },
       {cmd::GroupReverseTrumping, cmd::GroupTrumping, cmd::Group, cmd::UnGroup}, {cmd::SaveAs}},
      {"three documents", [](CommandState& s) { s.N = 3, s.P = 3; }, {cmd::GroupTrumping, cmd::Group},
       {cmd::GroupReverseTrumping, cmd::UnGroup}},
      {"one one-page document", [](CommandState&) {}, {cmd::Duplicate}, {cmd::UnGroup, cmd::Group}},
      {"corrections by image type",
       [](CommandState& s) {
         s.types = 1 << 6;  // full colour
         s.currentType = 1 << 1;
       },
       {cmd::SlantCorrect, cmd::EdgeEnhance, cmd::SlantCorrectCurrentPage},
       {cmd::EdgeEnhanceCurrentPage, cmd::InvertCurrentPage}},
      {"an attached-only document selected", [](CommandState& s) { s.A = 1, s.types = 1; }, {cmd::Duplicate},
       {cmd::Print, cmd::Rotate90, cmd::SlantCorrect}},
      {"a viewer without its work folder", [](CommandState& s) { s.pagesOfD = 1; }, {}, {cmd::DocumentOpen}},
      {"a viewer with its work folder",
       [](CommandState& s) {
         s.pagesOfD = 1;
         s.viewerGiven = true;
       },
       {cmd::DocumentOpen}, {}},
      {"the Find sheet open", [](CommandState& s) { s.findOpen = true; }, {}, {cmd::Find}},
      {"pages turned to the last", [](CommandState& s) { s.P = 3, s.currentPage = 3, s.pageCount = 3; },
       {cmd::PrePage, cmd::FirstPage, cmd::GoToPage}, {cmd::NextPage, cmd::EndPage}},
      {"an empty dust box and a print job", [](CommandState& s) { s.PR = true; }, {cmd::Print},
       {cmd::OpenDustBox, cmd::EmptyDustBox, cmd::PrintSetup}},
      {"two plug-in applications", [](CommandState& s) { s.plugins = 2; }, {cmd::FirstPlugin, cmd::FirstPlugin + 1},
       {cmd::FirstPlugin + 2}},
      {"attached files of a page-less document",
       [](CommandState& s) {
         s.expand = 1;
         s.attachedKnown = true;
         s.attachedFiles = 2;
       },
       {cmd::AttachedFile, cmd::CreateImage}, {}},
  };
  for (const Case& c : cases) {
    CommandState s = writableFolder();
    c.change(s);
    for (int id : c.on) EXPECT_TRUE(IsCommandEnabled(id, s)) << c.what << ": " << id;
    for (int id : c.off) EXPECT_FALSE(IsCommandEnabled(id, s)) << c.what << ": " << id;
  }
}

class Commands : public pdtest::FrameTest {
 protected:
  // `documents` selected in the open folder 5 (a writable Desktop folder), the current one 9.
  void select(uint32_t documents, uint32_t pages) {
    auto& s = app().selection();
    s.kind = documents ? 2 : 1;
    s.folder = 5;
    s.document = documents ? 9 : 0;
    s.selectedDocuments = documents;
    s.selectedPages = pages;
    frame().UpdateMenuStatus();
  }
  CMainFrame& shown() {
    CMainFrame& f = frame();
    f.resize(800, 600);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    return f;
  }
};

TEST_F(Commands, MenuClicksButtonsAndKeysReachTheirPanes) {
  CMainFrame& f = shown();
  select(1, 3);
  log.answers["GetCurrentPageNumberOfADocument"] = 2;
  log.answers["GetNumberOfPagesOfADocument"] = 3;
  struct Row {
    int command;
    const char* call;
  };
  const Row menuRows[] = {
      {cmd::Open, "ImportDocumentFromFile()"},
      {cmd::Rename, "RenameSelectedFolderDocument()"},
      {cmd::Property, "PropetyOpenFolderDocument(9)"},
      {cmd::Print, "PrintSelectedFolderDocument()"},
      {cmd::Delete, "DeleteSelectedFolderDocument()"},
      {cmd::AllSelect, "AllSelectionOfFolderDocument()"},
      {cmd::ArrangeDocumentByType, "ArrangeOfFolderDocument(3,1)"},
      {cmd::ArrangeDocumentBySize, "ArrangeOfFolderDocument(2,1)"},
      {cmd::LineUp, "LineupOfFolderDocument(1)"},
      {cmd::ArrangeFolderByDate, "ArrangeFolder(4)"},
      {cmd::DuplicateCurrentPage, "CurrentPageDuplicatingSelectedFolderDocument()"},
      {cmd::UnGroupCurrentPage, "CurrentPageUngroupingSelectedFolderDocument()"},
      {cmd::PrePage, "PageDownOfSelectedFolderDocument()"},
      {cmd::NextPage, "PageUpOfSelectedFolderDocument()"},
      {cmd::GoToPage, "SpecificationCurrentPageOfSelectedFolderDocument()"},
      {cmd::PageRearrangement, "PageRearrangeOfSelectedFolderDocument()"},
  };
  ui::script::FrameDriver drive(f);
  for (const Row& r : menuRows) {
    log.calls.clear();
    drive.chooseMenuCommand(r.command);
    EXPECT_TRUE(log.has(r.call)) << r.command;
  }
  // The rotations sit two sub-menus deep: their commands as the items send them.
  const Row sentRows[] = {{cmd::Rotate180, "RotationSelectedFolderDocument(2)"},
                          {cmd::Rotate270CurrentPage, "CurrentPageRotationSelectedFolderDocument(3)"},
                          {cmd::GroupTrumping, ""}};
  for (const Row& r : sentRows) {
    log.calls.clear();
    EXPECT_EQ(f.command(r.command), *r.call != 0) << r.command;  // trumping needs two documents
    if (*r.call) {
      EXPECT_TRUE(log.has(r.call)) << r.command;
    }
  }
  // Tool-bar buttons and the frame's own keys.
  log.calls.clear();
  f.updateCommands();
  drive.clickButton(cmd::Rotate90);
  EXPECT_TRUE(log.has("RotationSelectedFolderDocument(1)"));
  log.calls.clear();
  drive.press('D', Qt::ControlModifier);
  EXPECT_TRUE(log.has("DuplicatingSelectedFolderDocument()"));
  // A folder selected: the shared commands reach the folder tree.
  select(0, 0);
  log.calls.clear();
  drive.chooseMenuCommand(cmd::Rename).chooseMenuCommand(cmd::Backup);
  EXPECT_TRUE(log.has("RenameSelectedFolder()"));
  EXPECT_TRUE(log.has("BackupFolder(5)"));
  log.calls.clear();
  drive.press(0x2E);
  EXPECT_TRUE(log.has("DeleteFolder(0,1,1,1,1)"));
}

TEST_F(Commands, ViewHelpAndTheEmptyDustBox) {
  CMainFrame& f = shown();
  select(0, 0);
  ui::script::FrameDriver drive(f);
  // The view form toggles in the application and the area.
  drive.chooseMenuCommand(cmd::ViewForm);
  EXPECT_EQ(app().GetViewMode(), 1);
  EXPECT_TRUE(log.has("SetViewMode(1)"));
  // The tool bar hides and its item loses the check mark.
  drive.chooseMenuCommand(cmd::ToolBar);
  EXPECT_FALSE(f.commandBars().front()->isVisible());
  EXPECT_FALSE(app().GetToolBarStatus());
  // An empty dust box only beeps.
  const uint32_t beeps = ui::beepCount();
  f.OnPluginDustBox();
  EXPECT_EQ(ui::beepCount(), beeps + 1);
  EXPECT_FALSE(f.command(cmd::EmptyDustBox));
}

TEST_F(Commands, ACopyPastesTwiceACutOnceAndAnotherProgramsFilesAreImported) {
  CMainFrame& f = frame();
  select(2, 2);
  const auto block = [&](uint8_t kind) {
    const plat::memory::Global b = app().AllocClipboardInformation(2);
    paperdesk::clipboardHeader(b)->kind = kind;
    paperdesk::clipboardHeader(b)->count = 2;
    paperdesk::ClipboardEntry* e = paperdesk::clipboardEntries(b);
    e[0].folder = 7, e[0].document = 1;
    e[1].folder = 7, e[1].document = 2;
    return b;
  };
  // Copy: the area's buffer goes to the application, the clipboard holds this program's object.
  log.answers["SetClipboardCopySelectedFolderDocument"] = int(block(paperdesk::ClipboardCopy));
  ASSERT_TRUE(f.command(cmd::Copy));
  for (int round = 0; round < 2; ++round) {
    log.calls.clear();
    ASSERT_TRUE(f.command(cmd::Paste));
    EXPECT_EQ(log.starting("DuplicatingFolderDocumentToSpecificFolder"),
              (std::vector<std::string>{"DuplicatingFolderDocumentToSpecificFolder(7,1,5,0,50)",
                                        "DuplicatingFolderDocumentToSpecificFolder(7,2,5,50,100)"}));
    EXPECT_TRUE(log.starting("DeletefolderDocumentInSpecificFolder").empty());
  }
  // A drag out replaced the record while this program's object is still on
  // the clipboard: pasted as a copy, its sources stay.
  app().SetClipboardInformation(block(paperdesk::ClipboardDragOut));
  log.calls.clear();
  ASSERT_TRUE(f.command(cmd::Paste));
  EXPECT_EQ(log.starting("DuplicatingFolderDocumentToSpecificFolder").size(), 2u);
  EXPECT_TRUE(log.starting("DeletefolderDocumentInSpecificFolder").empty());
  EXPECT_NE(app().GetClipboardInformation(), 0u);
  // Cut: pasted once as moves (each source deleted once its copy is whole),
  // the clipboard and the record gone.
  log.answers["SetCutSelectedFolderDocument"] = int(block(paperdesk::ClipboardCut));
  ASSERT_TRUE(f.command(cmd::Cut));
  log.calls.clear();
  ASSERT_TRUE(f.command(cmd::Paste));
  EXPECT_EQ(log.starting("MovingFolderDocumentToSpecificFolder"),
            (std::vector<std::string>{"MovingFolderDocumentToSpecificFolder(7,1,5,0,50)",
                                      "MovingFolderDocumentToSpecificFolder(7,2,5,50,100)"}));
  EXPECT_TRUE(log.starting("DuplicatingFolderDocumentToSpecificFolder").empty());
  EXPECT_EQ(app().GetClipboardInformation(), 0u);
  // Another program puts files on the clipboard while a cut record is
  // pending: its files are imported, the cut's sources stay.
  log.answers["SetCutSelectedFolderDocument"] = int(block(paperdesk::ClipboardCut));
  ASSERT_TRUE(f.command(cmd::Cut));
  auto* other = new QMimeData;
  other->setUrls({QUrl::fromLocalFile("/tmp/other.tif")});
  QGuiApplication::clipboard()->setMimeData(other);
  log.calls.clear();
  log.answers["GetDropFilesfromOLEGDataObject"] = 0;  // the recording area lists no names
  ASSERT_TRUE(f.command(cmd::Paste));
  EXPECT_TRUE(log.starting("DuplicatingFolderDocumentToSpecificFolder").empty());
  EXPECT_TRUE(log.starting("DeletefolderDocumentInSpecificFolder").empty());
  EXPECT_TRUE(log.has("GetDropFilesfromOLEGDataObject(p,p)"));
  EXPECT_NE(app().GetClipboardInformation(), 0u);
}

TEST_F(Commands, DuringAProgressCommandsAreRefusedAndACloseWaitsForItsEnd) {
  CMainFrame& f = shown();
  select(1, 1);
  log.answers["CloseOfFolderDocumentViewer"] = 0;  // no document open in the viewer
  bool refused = false, closedInside = false;
  // Inside the import of each file (a long operation with progress), the
  // user chooses Delete and closes the window.
  log.during = [&](const std::string& call) {
    if (call.rfind("Import(", 0) != 0) return;
    refused = !f.command(cmd::DeleteDocument);
    f.close();
    closedInside = !f.isVisible();
  };
  app().ParseStartRequest("a b c");
  EXPECT_EQ(app().ExecuteStartRequest(false, false), 1);
  EXPECT_TRUE(refused);
  EXPECT_FALSE(closedInside);
  EXPECT_EQ(log.starting("Import").size(), 3u);
  EXPECT_TRUE(log.starting("DeleteSelectedFolderDocument").empty());
  // The deferred close comes once the progress ended.
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return !f.isVisible();
  }));
}

TEST_F(Commands, ClosingKeepsTheWindowForAnOpenViewerElseStoresThePlacement) {
  CMainFrame& f = shown();
  log.answers["CloseOfFolderDocumentViewer"] = 1;
  {
    ui::script::Script s;
    s.messageBox(ui::id::Ok, "Some documents are still being opened.\n\nExit it after you close a document.");
    f.close();
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_TRUE(f.isVisible());
  log.answers["CloseOfFolderDocumentViewer"] = 0;
  static int record;
  app().undo().valid = 1;
  app().undo().kind = 0;
  app().undo().data = &record;
  f.close();
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(log.has("CancelFolderUndo()"));
  int32_t rect[4] = {};
  app().GetMainWindowPosition(rect);
  EXPECT_EQ(rect[2] - rect[0], f.placement().normal.width());
  EXPECT_EQ(app().GetDocumentViewArea(), f.placement().normal.width() - f.mainSplitter()->paneSizes()[0]);
}

TEST_F(Commands, TheWindowIsNeverNarrowerThan240Pixels) {
  CMainFrame& f = shown();
  f.resize(100, 400);
  QApplication::processEvents();
  EXPECT_EQ(f.width(), 240);
}

TEST_F(Commands, HelpContentsGoesThroughTheHelpService) {
  replaceLine("HelpFile=Paperdesk.hlp", "HelpFile=paperdesk.hlp");
  CMainFrame& f = frame();
  const size_t before = ui::helpCalls().size();
  ASSERT_TRUE(f.command(cmd::HelpContents));
  const auto calls = ui::helpCalls();
  ASSERT_EQ(calls.size(), before + 2);
  EXPECT_EQ(calls[before].command, ui::help::Quit);
  EXPECT_EQ(calls[before + 1].command, ui::help::Finder);
}

}  // namespace
