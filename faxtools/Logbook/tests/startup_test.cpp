// The start-up's settings and their failures, and the program as real
// processes: a second start hands over to the first.
#include "support.h"

#include <logbook/main_window.h>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/program.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace logbook::testing {
namespace {

using plat::ui::script::Script;
namespace fs = std::filesystem;

// Changes one registry or configuration value at a time, calls start() and checks either the
// message box that ends the start or the settings it leaves in s. The second half starts the built
// program as a real process from a folder of links, and this process plays the first instance that
// receives its command line. For that the application has to be started, its main window marked
// and its command-line handler set before the second process runs.
class LogbookStartupTest : public JournalTest {};

// Each case damages one setting in a fresh fixture and expects start() to fail after exactly one
// box. The answer is queued before start(), because the box opens inside that call.
TEST_F(LogbookStartupTest, SettingsThatStopTheStartShowTheirBox) {
  struct Case {
    const char* what;
    std::function<void(LogbookStartupTest&)> change;
    std::string text;  // the box's text, from the labels
  };
  const std::vector<Case> cases = {
      {"no send folder", [](LogbookStartupTest& t) { t.setMfpValue("Out Data Path", ""); }, "Message9|REG_LOSS"},
      {"no mfp_subkey", [](LogbookStartupTest& t) { t.setDedid("mfp_subkey", ""); }, "Message10"},
      {"no receive folder", [](LogbookStartupTest& t) { t.setMfpValue("In Data Path", ""); }, "Message11|REG_LOSS"},
      {"no fax_subkey", [](LogbookStartupTest& t) { t.setDedid("fax_subkey", ""); }, "Message10"},
      {"no mode", [](LogbookStartupTest& t) { t.setFaxValue("Connected Form", ""); }, "Message9"},
      {"an empty mode", [](LogbookStartupTest& t) { t.setFaxValue("Connected Form", "  "); }, "Message9"},
      {"a marker as the mode", [](LogbookStartupTest& t) { t.setFaxValue("Connected Form", "REG_LOSS"); }, "Message9"},
      {"a mode in lower case", [](LogbookStartupTest& t) { t.setFaxValue("Connected Form", "server"); },
       "Message9||server"},
  };
  for (const Case& c : cases) {
    // Set up anew for each case, so that a value emptied by the one before cannot cause this
    // failure.
    SetUp();
    c.change(*this);
    Script script;
    script.messageBox(plat::ui::id::Ok);
    EXPECT_FALSE(start()) << c.what;
    ASSERT_EQ(script.asked().size(), 1u) << c.what;
    // "Key|rest": the label's text, a blank and the rest ("||": two blanks).
    const size_t bar = c.text.find('|');
    // Without a bar, find gives npos and the whole text is taken as the key.
    std::string expected = labels.get(c.text.substr(0, bar));
    if (bar != std::string::npos) expected += " " + c.text.substr(bar + 1);
    // For "Message9||server" the rest is "|server", so the label is followed by a blank and a bar,
    // and the bar turns into the second blank. This holds as long as the label itself has no bar.
    if (expected.find('|') != std::string::npos) expected.replace(expected.find('|'), 1, " ");
    EXPECT_EQ(script.asked()[0].text, expected) << c.what;
    EXPECT_EQ(script.asked()[0].caption, labels.get("Message12")) << c.what;
    TearDown();
  }
  // The loop ends with a TearDown and the framework calls another after the body, so that one
  // needs a fixture again.
  SetUp();
}

// With no labels to read, the expected box is given as literal text.
TEST_F(LogbookStartupTest, WithoutTheLabelFileOnlyTheBuiltInBoxShows) {
  fs::remove(s.labelFile);
  Script script;
  script.messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(start());
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, "Not Found This File (Language_Log.ini)");
  EXPECT_EQ(script.asked()[0].caption, "Error");
}

// Blanks around the mode are accepted, while the case of its letters counts, as the "server" case
// above shows.
TEST_F(LogbookStartupTest, ModesArgumentsAndNumbersAsRead) {
  setFaxValue("Connected Form", " Server ");
  ASSERT_TRUE(start("-r"));
  EXPECT_EQ(s.mode, ConnectionMode::Server);
  EXPECT_TRUE(s.receiveFirst());
  EXPECT_FALSE(s.isAdministrator);  // no login yet: user rights
  EXPECT_EQ(s.sendLogPath, plat::path::join(outFolder, "SndLogbook.mdb"));
  EXPECT_EQ(s.recvLogPath, plat::path::join(inFolder, "RcvLogbook.mdb"));
  EXPECT_EQ(s.outDataFolder, outFolder + "/");
  // Only the exact line "-r" puts the receive view first; these still start, but without it.
  for (const char* line : {"-R", "-r x", " -r", ""}) {
    ASSERT_TRUE(start(line));
    EXPECT_FALSE(s.receiveFirst()) << line;
  }
  setFaxValue("Connected Form", "Local");
  ASSERT_TRUE(start());
  EXPECT_TRUE(s.isAdministrator);
  // "Update Timer" missing reads 0: refreshed on demand only.
  EXPECT_EQ(s.readFaxSettingNumber("Update Timer"), 0u);
  setFaxValue("Update Timer", "#30");
  EXPECT_EQ(s.readFaxSettingNumber("Update Timer"), 30u);
  // A text up to its first NUL; longer than 260 bytes it is not read.
  plat::registry::Key k;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kViewerKey, k), plat::registry::Result::Ok);
  // The length of 14 counts 9 characters, the NUL and 4 more; without it the string would end at
  // the NUL and the cut would go untested.
  k.setString("Viewer", std::string("/opt/view\0junk", 14));
  EXPECT_EQ(s.readViewerSetting("Viewer"), "/opt/view");
  k.setString("Viewer", std::string(261, 'v'));
  EXPECT_EQ(s.readViewerSetting("Viewer"), "REG_LOSS");
  k.setString("Viewer", std::string(260, 'v'));
  EXPECT_EQ(s.readViewerSetting("Viewer"), std::string(260, 'v'));
}

// The program as a second process: it hands its command line to this
// process's journal window, marked as the first instance's.
class LogbookHandOverTest : public JournalTest {
 protected:
  // Links the built program's files into the test's folder, leaving out the build's label file and
  // configuration so that they do not stand in for the test's own.
  void SetUp() override {
    JournalTest::SetUp();
    for (const auto& entry : fs::directory_iterator(buildProgramFolder())) {
      const std::string name = entry.path().filename().string();
      if (name == kLabelFile || name == kDedidCfg) continue;
      fs::create_symlink(entry.path(), fs::path(folder) / name);
    }
  }
  // Starts Logbook from the program folder and pumps this process's events
  // until it ends; its exit code.
  int runSecond(const std::vector<std::string>& args) {
    std::vector<std::string> argv{folder + "/Logbook"};
    argv.insert(argv.end(), args.begin(), args.end());
    plat::process::Process p;
    EXPECT_EQ(plat::process::Process::start(argv, testkit::programStartOptions(folder), p), plat::ipc::Result::Ok);
    // Events must be pumped while waiting, since the handler for the handed-over line runs in this
    // process; a plain blocking wait would keep it from running.
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          QApplication::processEvents(QEventLoop::AllEvents, 20);
          return !p.running();
        },
        std::chrono::seconds(60)));
    p.wait(5000);
    return int(p.exitCode());
  }
};

TEST_F(LogbookHandOverTest, TheProgramStartedAsTheFaxSenderStartsItOpensItsWindow) {
  addSend();
  addReceive();
  plat::process::Process p;
  // The fax sender's tool bar starts the program folder's "Logbook.exe".
  ASSERT_EQ(
      plat::process::Process::start(plat::path::join(folder, "Logbook.exe"), testkit::programStartOptions(folder), p),
      plat::ipc::Result::Ok);
  // Also ends when the process exits, so a failed start is reported at once rather than after 30
  // seconds. The result is not needed, as the window is checked next.
  testkit::waitUntil([&] { return testkit::windowOf(p) != 0 || !p.running(); }, std::chrono::seconds(30),
                     std::chrono::milliseconds(20));
  EXPECT_NE(testkit::windowOf(p), 0u) << "exit " << p.exitCode();
  p.terminate(1);
  p.wait(5000);
}

// The list's row count tells whether a refresh ran: the second send is in the journal from the
// start of the hand-overs, but the list stays at 1 row until "-r" brings it to 2.
TEST_F(LogbookHandOverTest, ASecondStartBringsTheFirstForwardAndRefreshesItForReceive) {
  testkit::qtApp();
  addSend();
  addReceive();
  int argc = 1;
  char name[] = "Logbook";
  char* argv[] = {name, nullptr};
  plat::ui::ProgramInfo info;
  info.name = MainWindow::kProgramTitle;
  info.instance.later = plat::ui::InstanceRule::Later::HandOver;
  plat::ui::Application app(argc, argv, info);
  ASSERT_EQ(app.start(), plat::ui::Application::Start::First);
  ASSERT_TRUE(start());
  MainWindow w(s, labels);
  ASSERT_TRUE(w.load());
  app.markMainWindow(&w);
  app.onCommandLine([&](const std::string& line) { w.handOver(line); });
  w.show();
  ASSERT_EQ(w.list(kSendView)->topLevelItemCount(), 1);

  // Without "-r": forward and restored, not refreshed.
  addSend();
  w.showMinimized();
  EXPECT_EQ(runSecond({}), 0);
  EXPECT_FALSE(w.isMinimized());
  EXPECT_EQ(w.list(kSendView)->topLevelItemCount(), 1);
  // An argument after "-r" makes the line differ from "-r", so nothing is refreshed.
  EXPECT_EQ(runSecond({"-r", "x"}), 0);
  EXPECT_EQ(w.list(kSendView)->topLevelItemCount(), 1);
  // With "-r": refreshed, the view shown stays.
  w.showMinimized();
  EXPECT_EQ(runSecond({"-r"}), 0);
  EXPECT_FALSE(w.isMinimized());
  EXPECT_EQ(w.list(kSendView)->topLevelItemCount(), 2);
  EXPECT_EQ(w.currentView(), kOwnView);
}

}  // namespace
}  // namespace logbook::testing
