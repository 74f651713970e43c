// The program as real processes: started as the fax sender starts it and
// from its desktop entry, and a second start that checks the settings and
// then hands over to the first instance, which comes forward restored.
#include "support.h"

#include <phonebook/phone_panel.h>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/ui/application.h>
#include <testkit/program.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace phonebook::testing {
namespace {

class ProgramTest : public PhonebookTest {
 protected:
  plat::process::StartOptions options(const std::string& answers = {}) {
    return testkit::programStartOptions(folder, answers);
  }
  // Starts the program and pumps this process's events until it ends; its exit code.
  int runSecond(const std::string& answers = {}) {
    plat::process::Process p;
    EXPECT_EQ(plat::process::Process::start(std::vector<std::string>{plat::path::join(folder, "Phonebook")}, options(answers), p),
              plat::ipc::Result::Ok);
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          QApplication::processEvents(QEventLoop::AllEvents, 20);
          return !p.running();
        },
        std::chrono::seconds(60)));
    p.wait(5000);
    return int(p.exitCode());
  }
  // Starts `program` and waits for a window of its process; true when one came.
  bool opensWindow(const std::string& program) {
    plat::process::Process p;
    EXPECT_EQ(plat::process::Process::start(plat::path::join(folder, program), options(), p), plat::ipc::Result::Ok);
    testkit::waitUntil([&] { return testkit::windowOf(p) != 0 || !p.running(); }, std::chrono::seconds(30),
                       std::chrono::milliseconds(20));
    const bool found = testkit::windowOf(p) != 0;
    p.terminate(1);
    p.wait(5000);
    return found;
  }
};

TEST_F(ProgramTest, TheProgramOpensAsTheFaxSenderAndTheDesktopEntryStartIt) {
  EXPECT_TRUE(opensWindow("Phonebook.exe"));
  std::ifstream entry(plat::path::join(folder, "Phonebook.desktop"));
  std::string line, exec;
  while (std::getline(entry, line))
    if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
  ASSERT_EQ(exec, "Phonebook");
  EXPECT_TRUE(opensWindow(exec));
}

// Closed as a user closes it, the program leaves the fax database whole on
// its own: the last of its connections, each of them a reader, folded the
// write-ahead log in and removed it and its index.
TEST_F(ProgramTest, ItsCloseLeavesNothingBesideTheFaxDatabase) {
  addEntry({.id = 1});
  plat::process::Process p;
  ASSERT_EQ(plat::process::Process::start(plat::path::join(folder, "Phonebook"), options(), p), plat::ipc::Result::Ok);
  plat::message::HWND window = 0;
  testkit::waitUntil([&] { return (window = testkit::windowOf(p)) != 0 || !p.running(); }, std::chrono::seconds(30),
                     std::chrono::milliseconds(20));
  ASSERT_NE(window, 0u);
  ASSERT_EQ(plat::message::postMessage(window, plat::message::WM_CLOSE, 0, 0), plat::ipc::Result::Ok);
  ASSERT_EQ(p.wait(20000).status, plat::ipc::WaitResult::Signalled);
  EXPECT_EQ(p.exitCode(), 0u);
  for (const char* beside : {"-wal", "-shm"})
    EXPECT_FALSE(plat::path::exists(s.databasePath + beside)) << s.databasePath << beside;
  EXPECT_EQ(scalar("SELECT name FROM datPhonebook WHERE tourokuid = 1"), "Adams");
}

TEST_F(ProgramTest, ASecondStartChecksTheSettingsThenBringsTheFirstForward) {
  testkit::qtApp();
  int argc = 1;
  char name[] = "Phonebook";
  char* argv[] = {name, nullptr};
  plat::ui::ProgramInfo info;
  info.name = "Phonebook";
  info.instance.later = plat::ui::InstanceRule::Later::HandOver;
  plat::ui::Application app(argc, argv, info);
  ASSERT_EQ(app.start(), plat::ui::Application::Start::First);
  PhonePanel w(s, labels);
  app.markMainWindow(&w);
  w.show();
  QApplication::processEvents();

  // Unusable settings: the box (answered through the environment) and the
  // end, the first instance left as it is.
  w.showMinimized();
  QApplication::processEvents();
  setDedid("CountryCode", "0");
  EXPECT_EQ(runSecond("1"), 1);
  EXPECT_TRUE(w.isMinimized());
  // Usable settings: the first comes forward restored; the second ends.
  setDedid("CountryCode", "1");
  EXPECT_EQ(runSecond(), 0);
  EXPECT_FALSE(w.isMinimized());
}

}  // namespace
}  // namespace phonebook::testing
