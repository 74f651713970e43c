// Opening documents in the viewer: real viewer processes (a stand-in that
// logs its arguments, rewrites a page through the image file library,
// waits or crashes), the wait threads and their end applied to the live
// tile or, once the folder closed, to a temporary one; the missing-page
// question; a second process as another user holding the open record.
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/crash_point.h>
#include <plat/document_journal.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <testkit/crash_steps.h>
#include <testkit/program.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>

#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "area_fixture.h"

namespace {

using namespace std::chrono_literals;
using paperdesk::CFdrDocCtrl;
namespace ui = plat::ui;

constexpr const char* kNotOpened = "The document was not able to be opened.";

class Viewer : public pdtest::AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    work_ = at("work folder");
    std::filesystem::create_directories(work_);
    release_ = at("release");
    setViewer(VIEWER);
    ::setenv("NORVALENT_TEST_VIEWER_LOG", at("viewer.log").c_str(), 1);
    ::setenv("NORVALENT_TEST_VIEWER_PROGRAM", programFolder().c_str(), 1);
    ::setenv("NORVALENT_TEST_VIEWER_RELEASE", release_.c_str(), 1);
    mode("rewrite");
  }
  void TearDown() override {
    release();
    for (const char* v : {"NORVALENT_TEST_VIEWER_LOG", "NORVALENT_TEST_VIEWER_PROGRAM", "NORVALENT_TEST_VIEWER_RELEASE",
                          "NORVALENT_TEST_VIEWER_MODE", "NORVALENT_TEST_VIEWER_DOCUMENT"})
      ::unsetenv(v);
    AreaTest::TearDown();
  }
  // The "Viewer" and "Viewer work folder" values as start-up read them.
  void setViewer(const std::string& path) {
    app().viewer().command = path;
    app().viewer().workFolder = work_;
    app().viewer().workFolderGiven = true;
  }
  void mode(const std::string& m, paperdesk::DocumentNo document = 0) {
    ::setenv("NORVALENT_TEST_VIEWER_MODE", m.c_str(), 1);
    ::setenv("NORVALENT_TEST_VIEWER_DOCUMENT", std::to_string(document).c_str(), 1);
  }
  void release() { testkit::writeFile(release_, "go"); }
  // Until every viewer waited for has ended and been applied (a minute at most).
  void ended() { QTRY_VERIFY_WITH_TIMEOUT(view().CloseOfFolderDocumentViewer() == 0, 60000); }
  // The viewer's arguments and, last, its working folder.
  std::vector<std::string> viewerLog() {
    std::vector<std::string> lines;
    std::istringstream in(testkit::readFile(at("viewer.log")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string imagePath(CFdrDocCtrl& t) {
    std::string path;
    t.GetDocumentFileName(path, true, true);
    return path;
  }
  void doubleClick(CFdrDocCtrl& t) {
    ui::script::PointerDriver d;
    d.pointerDoubleClick(*t.window(), t.window()->rect().center());
  }
  uint32_t pageWidth(CFdrDocCtrl& t, uint32_t page) {
    std::vector<uint8_t> info(paperdesk::imageInformationBytes(0));
    II_PGIMGINFO head{};
    return t.GetDocumentInformation(info.data(), page, &head) ? head.dwNumHPxl : 0;
  }
  std::pair<uint32_t, uint32_t> thumbnailSize(CFdrDocCtrl& t) {
    paperdesk::DocumentInformation* r = t.LockDocumentInformation(false);
    if (!r) return {};
    const std::pair<uint32_t, uint32_t> size{r->thumbnailWidth, r->thumbnailHeight};
    t.UnlockDocumentInformation(r, false);
    return size;
  }

  std::string work_, release_;
};

TEST_F(Viewer, ADoubleClickStartsItWithThePathAsOneArgumentAndItsEndRereadsTheTile) {
  openFolder(kFolder, at("my \"docs\" 1"), paperdesk::DesktopFolder);  // spaces and quotes
  CFdrDocCtrl& t = addDocument(4, "Report", 2);
  mode("hold-rewrite", 4);
  ASSERT_LT(thumbnailSize(t).first, 120u);  // portrait pages
  doubleClick(t);
  ASSERT_TRUE(t.openStatus);
  EXPECT_EQ(view().CloseOfFolderDocumentViewer(), 1);
  EXPECT_EQ(t.GetSelectedNumber(false), 0u);
  EXPECT_FALSE(t.pageNumberControl().window()->isEnabled());
  // Open: input is ignored and it is not opened twice.
  doubleClick(t);
  EXPECT_EQ(t.DocumentOpenByViewer(), 0);
  EXPECT_EQ(view().CloseOfFolderDocumentViewer(), 1);
  {  // the main window may not close meanwhile
    ui::script::Script s;
    s.messageBox(ui::id::Ok, "Some documents are still being opened.\n\nExit it after you close a document.");
    EXPECT_EQ(app().MayCloseMainWindow(), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  release();
  ASSERT_NO_FATAL_FAILURE(ended());
  QTRY_VERIFY_WITH_TIMEOUT(!t.openStatus, 10000);
  EXPECT_EQ(app().MayCloseMainWindow(), 1);
  EXPECT_EQ(viewerLog(), (std::vector<std::string>{imagePath(t), work_}));
  // The viewer's page 1 is landscape now: the tile took the new page, and
  // the thumbnail box that holds both pages grew to the full width.
  EXPECT_EQ(pageWidth(t, 1), 240u);
  EXPECT_EQ(thumbnailSize(t), std::make_pair(120u, 120u));
  ASSERT_NE(t.thumbnailCache(), nullptr);
  EXPECT_GT(t.thumbnailCache()->dwNumHPxl, t.thumbnailCache()->dwNumVPxl);
  EXPECT_NE(t.GetSelectedNumber(false), 0u);  // the end selects the tile
  EXPECT_TRUE(t.pageNumberControl().window()->isEnabled());
}

TEST_F(Viewer, BadViewersWarnAndLeaveTheTileClosed) {
  CFdrDocCtrl& t = addDocument(4, "Report", 1);
  const std::string text = at("viewer.txt");
  testkit::writeFile(text, "not a program");
  for (const std::string& bad : {at("no such viewer"), text}) {
    setViewer(bad);
    ui::script::Script s;
    s.messageBox(ui::id::Ok, kNotOpened);
    EXPECT_EQ(t.DocumentOpenByViewer(), 0) << bad;
    EXPECT_EQ(s.unanswered(), 0u) << bad;
    EXPECT_FALSE(t.openStatus) << bad;
    EXPECT_EQ(view().CloseOfFolderDocumentViewer(), 0) << bad;
  }
  // A viewer that crashes: its end is applied, with the warning.
  setViewer(VIEWER);
  mode("crash");
  ui::script::Script s;
  s.messageBox(ui::id::Ok, kNotOpened);
  ASSERT_EQ(t.DocumentOpenByViewer(), 1);
  ASSERT_NO_FATAL_FAILURE(ended());
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_FALSE(t.openStatus);
  EXPECT_EQ(t.GetNumberOfPages(), 1u);
}

TEST_F(Viewer, AMissingPageAsksAndYesDeletesOnlyThatPage) {
  CFdrDocCtrl& t = addDocument(4, "Report", 5);
  std::string page3;
  t.GetPageFileName(page3, 3);
  ASSERT_TRUE(std::filesystem::remove(page3));
  mode("hold");
  {
    ui::script::Script s;
    s.messageBox(ui::id::No, "There is a page not found in the document.");
    s.messageBox(ui::id::Ok, kNotOpened);
    EXPECT_EQ(t.DocumentOpenByViewer(), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(t.GetNumberOfPages(), 5u);
  EXPECT_EQ(view().CloseOfFolderDocumentViewer(), 0);
  ui::script::Script s;
  s.messageBox(ui::id::Yes, "The page not found is deleted when a document is opened.");
  ASSERT_EQ(t.DocumentOpenByViewer(), 1);
  EXPECT_EQ(t.GetNumberOfPages(), 4u);
  release();
  ASSERT_NO_FATAL_FAILURE(ended());
  EXPECT_EQ(t.GetNumberOfPages(), 4u);
}

// The missing pages' removal killed at each step, in a child process that
// opens the document: the folder's next open finds all its pages or all
// but the missing ones (before, each page went under a journal of its own,
// and a kill between two left only one of them removed).
TEST_F(Viewer, TheRemovalOfMissingPagesKilledAtEachStepIsWholeOrNone) {
  const std::string desk = at("desk");
  openFolder(kFolder, desk, paperdesk::DesktopFolder);
  {
    CFdrDocCtrl& made = addDocument(4, "Report", 5);
    for (const uint32_t page : {4u, 2u}) {
      std::string file;
      ASSERT_EQ(made.GetPageFileName(file, page), 1);
      ASSERT_TRUE(std::filesystem::remove(file));
    }
  }
  view().tiles.clear();  // each child reads the document afresh
  setViewer(at("no viewer"));  // the open ends after the removal
  const auto copy = [](const std::string& from, const std::string& to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
  };
  copy(desk, desk + ".kept");
  const auto found = [&] {
    plat::recoverDocumentJournals(desk, {});
    CFdrDocCtrl t;
    t.SetFolder(folder_, desk, kind_, true);
    std::string out = t.SetDocumentNo(4) == 1 ? std::to_string(t.GetNumberOfPages()) : "unreadable";
    t.SetDocumentNo(0);
    for (const auto& e : std::filesystem::directory_iterator(desk))
      if (e.path().filename().string().starts_with(".journal-")) out += " " + e.path().filename().string();
    return out;
  };
  const auto openAt = [&](int step) {
    copy(desk + ".kept", desk);
    return testkit::inChildProcess([&] {
      frame().setUpdatesEnabled(false);  // the child has no painting threads
      CFdrDocCtrl t;
      t.SetFolder(folder_, desk, kind_, true);
      if (t.SetDocumentNo(4) != 1 || t.Create(areaWidget(), false) != 1) return 5;
      ui::script::Script s;
      s.messageBox(ui::id::Yes, "The page not found is deleted when a document is opened.");
      for (int k = 0; k < 4; ++k) s.messageBox(ui::id::Ok);
      if (step) ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      t.DocumentOpenByViewer();
      t.SetDocumentNo(0);
      return 0;
    });
  };
  const std::string none = found();
  ASSERT_EQ(none, "5");
  EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(openAt, found, none, "3"), 5);
  std::filesystem::remove_all(desk + ".kept");
}

TEST_F(Viewer, TheEndOfAViewerWhoseFolderClosedReachesATemporaryTile) {
  openFolder(0x1000a, at("share"), paperdesk::SharedFolder);
  CFdrDocCtrl& t = addDocument(4, "Report", 2);
  mode("hold");
  ASSERT_EQ(t.DocumentOpenByViewer(), 1);
  ASSERT_EQ(t.IsOwnDocumentOpenInformation(), 1);  // the record other users see
  // The folder closes while the viewer runs.
  view().folderOpen = false;
  view().tiles.clear();
  release();
  ASSERT_NO_FATAL_FAILURE(ended());
  CFdrDocCtrl fresh;
  fresh.SetFolder(0x1000a, at("share"), paperdesk::SharedFolder, true);
  ASSERT_EQ(fresh.SetDocumentNo(4), 1);
  EXPECT_EQ(fresh.ExistDocumentOpenInformation(), 0);  // the end removed it
  EXPECT_FALSE(fresh.openStatus);
}

TEST_F(Viewer, AFolderOpenedAgainMarksItsRunningViewersTilesOpen) {
  openFolder(0x1000a, at("share"), paperdesk::SharedFolder);
  CFdrDocCtrl& t = addDocument(4, "Report", 2);
  mode("hold");
  ASSERT_EQ(t.DocumentOpenByViewer(), 1);
  view().folderOpen = false;  // closed
  view().tiles.clear();
  view().folderOpen = true;  // and opened again: a new tile
  auto fresh = std::make_unique<CFdrDocCtrl>();
  fresh->SetFolder(0x1000a, at("share"), paperdesk::SharedFolder, true);
  ASSERT_EQ(fresh->SetDocumentNo(4), 1);
  ASSERT_EQ(fresh->Create(areaWidget(), false), 1);
  view().tiles.push_back(std::move(fresh));
  CFdrDocCtrl& reopened = *view().tiles.back();
  EXPECT_FALSE(reopened.openStatus);
  EXPECT_EQ(view().MarkOpenViewerDocuments(), 1);
  EXPECT_TRUE(reopened.openStatus);  // its own record found
  release();
  ASSERT_NO_FATAL_FAILURE(ended());
  EXPECT_FALSE(reopened.openStatus);
  EXPECT_EQ(reopened.ExistDocumentOpenInformation(), 0);
}

TEST_F(Viewer, InASharedFolderAnotherUsersRecordAsksForReadOnly) {
  const std::string share = at("share");
  openFolder(0x1000a, share, paperdesk::SharedFolder);
  CFdrDocCtrl& t = addDocument(6, "Shared", 1);
  paperdesk::ViewerSettings& v = app().viewer();
  v.readOnlyCommand = VIEWER;
  v.readOnlySwitch = "-r";
  v.readOnlyWorkFolder = work_;
  v.readOnlyWorkFolderGiven = true;
  testkit::ToolProcess a;
  ASSERT_TRUE(a.start({"env", "NORVALENT_COMPUTER_NAME=DESK-A", "NORVALENT_USER_NAME=alice", PEER, programFolder(),
                       share, "open", "6"}));
  ASSERT_EQ(a.readLine(60s), std::optional<std::string>("open"));
  // A rename is refused, naming the other user.
  {
    ui::script::Script s;
    s.messageBox(ui::id::Ok, "Computer Name : DESK-A\nUser Name : alice");
    EXPECT_EQ(t.RenameDocument(), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  // The open asks the read-only question; Yes starts the read-only viewer.
  mode("hold");
  release();
  {
    ui::script::Script s;
    s.messageBox(ui::id::Yes, "alice");
    EXPECT_EQ(t.DocumentOpenByViewer(), 0);  // no wait follows a read-only start
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_FALSE(t.openStatus);
  QTRY_COMPARE_WITH_TIMEOUT(viewerLog().size(), size_t(3), 60000);
  EXPECT_EQ(viewerLog(), (std::vector<std::string>{"-r", imagePath(t), work_}));
  std::string computer, user;
  ASSERT_EQ(t.GetDocumentOpenUser(computer, user), 1);  // A's record stays
  EXPECT_EQ(computer, "DESK-A");
  EXPECT_EQ(user, "alice");
  a.closeInput();
  EXPECT_EQ(a.wait(60s), 0);
}

}  // namespace

// The suite's own viewer program on a virtual X display: it shows the
// document the tile hands it, and the user's close of it ends the open.
class SuiteViewer : public Viewer {
 protected:
  void SetUp() override {
    Viewer::SetUp();
    if (!testkit::VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb or xdotool";
    ASSERT_TRUE(x_.start());
    // The viewer starts with this process's environment; this process's
    // own windows stay where they are.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", x_.display().c_str(), 1);
    setViewer(ZELMAIN);
  }
  void TearDown() override {
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("DISPLAY");
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
    if (viewer_.running()) viewer_.terminate(9);
    Viewer::TearDown();
    x_.stop();
  }
  testkit::ToolRun xdotool(std::vector<std::string> args) { return x_.xdotool(std::move(args)); }
  // The first window whose name matches, once the viewer shows it.
  std::string window(const std::string& name) {
    std::string id;
    testkit::waitUntil(
        [&] {
          const testkit::ToolRun r = xdotool({"search", "--name", name});
          id = r.out.substr(0, r.out.find('\n'));
          return !id.empty();
        },
        60s, 200ms);
    return id;
  }

  testkit::VirtualDisplay x_;
  std::vector<std::pair<std::string, std::string>> saved_;
  plat::process::Process viewer_;
};

TEST_F(SuiteViewer, ShowsTheDocumentAndItsCloseEndsTheOpen) {
  // A box (the warning of a viewer that failed) is reported, never waited on.
  ui::script::Script boxes;
  CFdrDocCtrl& t = addDocument(4, "Report", 2);
  ASSERT_EQ(t.DocumentOpenByViewer(), 1);
  ASSERT_TRUE(t.openStatus);
  EXPECT_EQ(view().CloseOfFolderDocumentViewer(), 1);
  // Its main window names the document.
  const std::string id = window("^Viewer - \\[Report\\]$");
  ASSERT_FALSE(id.empty()) << xdotool({"search", "--name", ".", "getwindowname", "%@"}).out;
  // Its process, by the id the window names, as a handle: no signal meets
  // another program given the id after the viewer ended.
  viewer_ = testkit::openProcessOf(
      [&] { return static_cast<uint32_t>(std::atoi(xdotool({"getwindowpid", id}).out.c_str())); });
  ASSERT_TRUE(viewer_.valid());
  // SIGTERM closes its window as the user's close does.
  ASSERT_TRUE(testkit::signalProcess(viewer_, SIGTERM));
  ASSERT_NO_FATAL_FAILURE(ended());
  QTRY_VERIFY_WITH_TIMEOUT(!t.openStatus, 10000);
  EXPECT_EQ(t.GetNumberOfPages(), 2u);
  EXPECT_EQ(app().MayCloseMainWindow(), 1);
  for (const ui::script::Asked& a : boxes.asked()) ADD_FAILURE() << "a box: " << a.text;
}
