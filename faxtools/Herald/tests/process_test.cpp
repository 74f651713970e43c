// The program as processes: a second notice of the same mode ends and
// leaves the first, a notice of the other mode shows beside it.
#include <plat/path.h>
#include <plat/message.h>
#include <plat/process.h>
#include <plat/ui/script_env.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::process::Process;

constexpr uint32_t kBound = 20000;

class HeraldProcessTest : public ::testing::Test {
 protected:
  static std::vector<std::string> commandLine(const std::vector<std::string>& args) {
    std::vector<std::string> line{plat::path::join(plat::path::programFolder(), "Herald")};
    line.insert(line.end(), args.begin(), args.end());
    return line;
  }
  // Starts the program and waits until its box is up: the box marks itself
  // with a window of the process for later starts to find.
  void startShown(const std::vector<std::string>& args, Process& p) {
    plat::process::StartOptions tied;
    tied.endsWithStarter = true;
    ASSERT_EQ(Process::start(commandLine(args), tied, p), plat::ipc::Result::Ok);
    ASSERT_TRUE(testkit::waitUntil([&] {
      for (plat::message::HWND h : plat::message::enumWindows()) {
        uint32_t pid = 0;
        plat::message::windowThreadProcessId(h, &pid);
        if (pid == p.id()) return true;
      }
      return !p.running();
    }));
    ASSERT_TRUE(p.running());
  }
  // Runs the program to its end; its exit code.
  static int runToEnd(const std::vector<std::string>& args, const std::string& answers = {}) {
    plat::process::StartOptions options;
    options.environment = plat::process::currentEnvironment();
    if (!answers.empty()) options.environment->push_back(std::string(plat::ui::script::kAnswersVariable) + "=" + answers);
    Process p;
    EXPECT_EQ(Process::start(commandLine(args), options, p), plat::ipc::Result::Ok);
    EXPECT_TRUE(p.wait(kBound).signalled());
    return static_cast<int>(p.exitCode());
  }
  ~HeraldProcessTest() override {
    for (Process* p : {&fax_, &scan_}) {
      if (p->running()) p->terminate(1);
      p->wait(kBound);
    }
  }
  testkit::TempRoot root_;
  Process fax_, scan_;
};

TEST_F(HeraldProcessTest, ASecondNoticeOfTheSameModeEndsAndOneOfTheOtherModeShows) {
  ASSERT_NO_FATAL_FAILURE(startShown({}, fax_));
  ASSERT_NO_FATAL_FAILURE(startShown({"-s", "4321"}, scan_));
  EXPECT_EQ(runToEnd({}), 0);
  EXPECT_EQ(runToEnd({"-s", "4321"}), 0);
  EXPECT_TRUE(fax_.running());
  EXPECT_TRUE(scan_.running());
}

TEST_F(HeraldProcessTest, AScanNoticeWithoutTheWindowNumberSaysSoAndEnds) {
  EXPECT_EQ(runToEnd({"-s"}, "1"), 1);
}

}  // namespace
