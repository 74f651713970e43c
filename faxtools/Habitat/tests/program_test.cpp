// The program as real processes: started as the fax sender starts it and
// from its desktop entry, without the fax database, and a second start that
// hands over to the first.
#include "support.h"

#include <plat/path.h>
#include <testkit/program.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace habitat::testing {
namespace {

class ProgramTest : public HabitatTest {
 protected:
  plat::process::StartOptions options(const std::string& answers = {}) {
    return testkit::programStartOptions(folder, answers);
  }
  // Starts the program; true when a window of it came within the bound.
  bool start(const std::string& program, plat::process::Process& p, const std::string& answers = {}) {
    EXPECT_EQ(plat::process::Process::start(std::vector<std::string>{plat::path::join(folder, program)}, options(answers), p),
              plat::ipc::Result::Ok);
    testkit::waitUntil([&] { return testkit::windowOf(p) != 0 || !p.running(); }, std::chrono::seconds(30),
                       std::chrono::milliseconds(20));
    return testkit::windowOf(p) != 0;
  }
  static void stop(plat::process::Process& p) {
    p.terminate(1);
    p.wait(5000);
  }
};

TEST_F(ProgramTest, OpensAsTheFaxSenderAndTheDesktopEntryStartIt) {
  std::ifstream entry(plat::path::join(folder, "Habitat.desktop"));
  std::string line, exec;
  while (std::getline(entry, line))
    if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
  ASSERT_EQ(exec, "Habitat");
  plat::process::Process p;
  EXPECT_TRUE(start(exec, p));
  stop(p);
}

// The end of the session (SIGTERM, SIGINT) closes the panel as its close
// box does: the program ends by its own end.
TEST_F(ProgramTest, TheEndOfTheSessionClosesThePanel) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    plat::process::Process p;
    ASSERT_TRUE(start("Habitat", p));
    ASSERT_EQ(::kill(static_cast<pid_t>(p.id()), signal), 0);
    ASSERT_TRUE(p.wait(30000).signalled());
    EXPECT_EQ(p.exitCode(), 0u);
  }
}

TEST_F(ProgramTest, WithoutTheFaxDatabaseItSaysSoAndEnds) {
  std::filesystem::remove(p.databasePath);
  plat::process::Process p;
  EXPECT_FALSE(start("Habitat", p, "1"));
  ASSERT_TRUE(p.wait(30000).signalled());
  EXPECT_EQ(p.exitCode(), 0u);
}

TEST_F(ProgramTest, ASecondStartHandsOverToTheFirstAndEnds) {
  plat::process::Process first, second;
  ASSERT_TRUE(start("Habitat", first));
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{plat::path::join(folder, "Habitat")}, options(), second),
            plat::ipc::Result::Ok);
  ASSERT_TRUE(second.wait(30000).signalled());
  EXPECT_EQ(second.exitCode(), 0u);
  EXPECT_TRUE(first.running());
  EXPECT_NE(testkit::windowOf(first), 0u);
  stop(first);
}

}  // namespace
}  // namespace habitat::testing
