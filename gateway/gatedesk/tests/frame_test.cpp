// The manager's start-up, main window, menus and history menu.
#include <gatecommon/archive.h>
#include <gatedesk/Commands.h>
#include <gatedesk/GateDeskApp.h>
#include <gatedesk/MainFrame.h>
#include <gtest/gtest.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

namespace cmd = gatedesk::cmd;
namespace reg = plat::registry;
using gatedesk::HistoryEntry;

// gtest builds a new fixture for each test, so script_ and history_ start fresh. Frames are locals
// of the test body and go before the fixture's members, so the history_ handed to them outlives
// them.
class FrameTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
  }
  // Must run before a frame is built, as the history file is looked for in this folder. A failed
  // ASSERT leaves just this helper: the test is marked failed but still runs on.
  void setInstallFolder(const std::string& folder) {
    reg::Key key;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, gatedesk::kManagerKey, key), reg::Result::Ok);
    key.setString("GateDeskInstallationPath", folder);
  }
  // Flattens the history menu to strings, so that one comparison covers order, ids and texts. An
  // action's object name holds its command id, which gives "32826 Clear History"; a separator
  // becomes "-".
  std::vector<std::string> historyItems(gatedesk::CMainFrame& f) {
    std::vector<std::string> out;
    for (QAction* a : f.HistoryMenu()->actions())
      out.push_back(a->isSeparator() ? "-" : a->objectName().toStdString() + " " + a->text().toStdString());
    return out;
  }
  plat::ui::script::Script script_;
  gatedesk::ManagerHistory history_;
};

TEST_F(FrameTest, ASecondCopyIsRefusedAndTheFirstStartsTitled) {
  setInstallFolder(root());
  int argc = 1;
  char program[] = "GateDesk";
  char* argv[] = {program, nullptr};
  {
    // The test itself holds the name here, playing the running copy. The end of the block frees
    // it, or the start below would not be First.
    plat::ipc::Mutex running;
    ASSERT_EQ(plat::ipc::Mutex::createNew(gatedesk::kInstanceMutex, false, running), plat::ipc::Result::Ok);
    plat::ui::Application second(argc, argv, gatedesk::GateDeskProgram());
    // The answer is queued before takeInstance, because the box comes up inside that call.
    script_.messageBox(plat::ui::id::Ok, "Telvora Gateway Manager is already running");
    EXPECT_EQ(second.takeInstance(), plat::ui::Application::Start::AlreadyRunning);
    EXPECT_EQ(script_.asked().back().caption, "Telvora Gateway Manager");
  }
  {
    plat::ui::Application first(argc, argv, gatedesk::GateDeskProgram());
    ASSERT_EQ(first.takeInstance(), plat::ui::Application::Start::First);
    plat::ipc::Mutex held;
    EXPECT_EQ(plat::ipc::Mutex::open(gatedesk::kInstanceMutex, held), plat::ipc::Result::Ok);
  }
  // The name goes with the program.
  plat::ipc::Mutex again;
  EXPECT_EQ(plat::ipc::Mutex::createNew(gatedesk::kInstanceMutex, false, again), plat::ipc::Result::Ok);

  // The name is still held by again at this point, and InitInstance must succeed all the same:
  // refusing a second copy belongs to takeInstance.
  gatedesk::CGateDeskApp app;
  ASSERT_TRUE(app.InitInstance());
  ASSERT_NE(app.MainFrame(), nullptr);
  EXPECT_TRUE(app.MainFrame()->isVisible());
  EXPECT_EQ(app.MainFrame()->windowTitle().toStdString(), "Telvora Gateway Manager");

  // The about box, then help from beside the program, not the current folder.
  auto* timer = new QTimer;
  std::string about;
  // OnCommand(kAbout) does not return while the modal dialog is open, so this timer, started
  // beforehand, reads and closes it from the dialog's event loop. A tick that comes too early
  // returns and leaves the next one to try again. deleteLater is needed because the timer is still
  // emitting its signal here.
  QObject::connect(timer, &QTimer::timeout, [timer, &about] {
    auto* d = dynamic_cast<gatedesk::CAboutDlg*>(QApplication::activeModalWidget());
    if (!d) return;
    timer->stop();
    timer->deleteLater();
    about = d->windowTitle().toStdString() + "|" + d->GetDlgItemText(gatedesk::IDC_ABOUT_TEXT);
    d->EndDialog(plat::ui::IDOK);
  });
  timer->start(5);
  app.MainFrame()->OnCommand(cmd::kAbout);
  EXPECT_EQ(about, "About Telvora Gateway Manager|Telvora Gateway Manager\nVersion 2.1.29");
  app.MainFrame()->OnCommand(cmd::kHelpTopic);
  std::vector<plat::ui::HelpCall> calls = plat::ui::helpCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().file, plat::path::programFolder() + "/GateHelp.hlp");
  EXPECT_EQ(calls.back().command, 0x000Bu);

  // The end closes the help file by its bare name.
  app.ExitInstance();
  // The vector is a copy, so it must be fetched again to see what ExitInstance added.
  calls = plat::ui::helpCalls();
  EXPECT_EQ(calls.back().file, "GateHelp.hlp");
  EXPECT_EQ(calls.back().command, 0x0002u);
  EXPECT_EQ(script_.unanswered(), 0u);
}

TEST_F(FrameTest, TheProgramRunsOncePerMachine) {
  setInstallFolder(root());
  const std::string program = plat::path::programFolder() + "/GateDesk";
  plat::process::Process first;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{program}, {}, first), plat::process::Result::Ok);
  plat::ipc::Mutex seen;
  // The name appearing shows that the first copy has taken its instance; starting the second one
  // earlier would leave open which of them wins.
  testkit::waitUntil([&] { return plat::ipc::Mutex::open(gatedesk::kInstanceMutex, seen) == plat::ipc::Result::Ok; });
  ASSERT_TRUE(first.running());
  // Gives up the test's own hold on the name, so that the second copy is refused because of the
  // first one alone.
  seen = plat::ipc::Mutex();
  // The second copy asks its box (which nobody answers offscreen) and ends.
  const testkit::ToolRun second = testkit::runTool({program});
  EXPECT_NE(second.exitCode, 0);
  EXPECT_NE(second.err.find("Telvora Gateway Manager is already running"), std::string::npos) << second.err;
  EXPECT_TRUE(first.running());
  first.terminate(0);
  first.wait(5000);
}

TEST_F(FrameTest, MenusAndToolbar) {
  setInstallFolder(root());
  gatedesk::CMainFrame frame(history_, {});
  const QList<QAction*> menus = frame.menuBar()->actions();
  ASSERT_EQ(menus.size(), 9);
  EXPECT_EQ(menus[7]->text().toStdString(), "H&istory");
  EXPECT_EQ(menus[7]->menu(), frame.HistoryMenu());
  EXPECT_EQ(frame.CommandAction(cmd::kDbSaveAs)->statusTip().toStdString(),
            "Save the active document with a new name");
  EXPECT_EQ(frame.CommandAction(cmd::kAddGateway)->shortcut(), QKeySequence("Ctrl+A"));
  // Qt counts separators among a toolbar's actions, so adding one changes this number just as a
  // new button would.
  EXPECT_EQ(frame.ToolBar()->actions().size(), 21);
  // Without a database only New and Open of the database commands work.
  frame.UpdateCommandUI();
  EXPECT_TRUE(frame.CommandAction(cmd::kDbNew)->isEnabled());
  EXPECT_TRUE(frame.CommandAction(cmd::kDbOpen)->isEnabled());
  for (int id : {cmd::kDbClose, cmd::kDbSave, cmd::kDbSaveAs, cmd::kDbAttributes, cmd::kPrint, cmd::kAddGateway,
                 cmd::kEditGateway, cmd::kDeleteGateway})
    EXPECT_FALSE(frame.CommandAction(id)->isEnabled()) << id;
}

// On a desktop without icon themes the bar's buttons show the suite's own
// pictures, not their texts, which push the bar's last buttons out of sight.
TEST_F(FrameTest, WithoutIconThemesTheBarShowsPictures) {
  // Declared before the frame so that it is in force while the bar is built, and goes after it.
  const plat::ui::OwnPicturesOnly ownPictures;
  setInstallFolder(root());
  gatedesk::CMainFrame frame(history_, {});
  EXPECT_EQ(plat::ui::barButtonsWithoutPictures(frame), std::vector<std::string>{});
}

TEST_F(FrameTest, AMissingHistoryFileIsCreatedEmptyInTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is saved here and put back below for
  // later tests. No install folder is set in this test, which is why the history falls back to the
  // current folder.
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(root());
  {
    gatedesk::CMainFrame frame(history_, {});
    frame.show();
    EXPECT_EQ(historyItems(frame), std::vector<std::string>{"32826 Clear History"});
    EXPECT_FALSE(frame.CommandAction(cmd::kClearHistory)->isEnabled());
  }
  std::filesystem::current_path(before);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(gatecommon::readArchiveFile(root() + "/gwdb.his", bytes));
  // An empty history is four zero bytes, not an empty file.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
  // The path is kept absolute, so it still names the file after the current folder has changed
  // back.
  EXPECT_EQ(history_.path, root() + "/gwdb.his");
}

TEST_F(FrameTest, TheHistoryMenuListsTheFileOnceAndClears) {
  const std::string folder = rootPath("install");
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  setInstallFolder(folder);  // without a trailing separator
  const std::vector<HistoryEntry> entries = {
      {"\\\\srv\\gw\\a.gwd", "srv", "ann", "3"}, {"C:\\gw\\b.gwd", "pc", "bob", "0"}, {"C:\\gw\\c.gwd", "pc", "cy", "12"}};
  ASSERT_TRUE(gatecommon::writeArchiveFile(folder + "/gwdb.his", gatedesk::EncodeHistory(entries)));

  gatedesk::CMainFrame frame(history_, {});
  frame.show();
  // Ids count up from 32816 in the order of the file, so the third entry gets 32816 + 2 = 32818.
  // The separator comes with the entries; an empty history shows Clear History alone.
  const std::vector<std::string> menu = {"32816 \\\\srv\\gw\\a.gwd", "32817 C:\\gw\\b.gwd", "32818 C:\\gw\\c.gwd", "-",
                                         "32826 Clear History"};
  EXPECT_EQ(historyItems(frame), menu);
  EXPECT_TRUE(frame.CommandAction(cmd::kClearHistory)->isEnabled());
  // Showing the window again keeps one entry per line of the file.
  frame.hide();
  frame.show();
  // Loading again on show must replace the list: appending would give six entries here instead of
  // three.
  EXPECT_EQ(history_.entries, entries);
  EXPECT_EQ(historyItems(frame), menu);

  frame.CommandAction(cmd::kClearHistory)->trigger();
  EXPECT_TRUE(history_.entries.empty());
  EXPECT_EQ(historyItems(frame), std::vector<std::string>{"32826 Clear History"});
  EXPECT_FALSE(frame.CommandAction(cmd::kClearHistory)->isEnabled());
  // The file keeps its entries until the document writes the history.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(gatecommon::readArchiveFile(folder + "/gwdb.his", bytes));
  EXPECT_EQ(bytes, gatedesk::EncodeHistory(entries));
}

}  // namespace
