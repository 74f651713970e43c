/*
 * Runs a single gtest test again in a fresh process of the same executable. The parent puts the
 * test's name in an environment variable and starts itself with a filter for that test. In the
 * child the same call finds its own name there and returns true, so the test body continues; the
 * parent gets false once the child has ended. The on-screen variant wraps this and lends the child
 * a Qt platform with a screen of the given size.
 */
#include <testkit/own_process.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testkit {

namespace {

// The test that the started process is for.
constexpr const char* kVariable = "NORVALENT_TEST_OWN_PROCESS";

std::string testName(const ::testing::TestInfo* test) {
  return std::string(test->test_suite_name()) + "." + test->name();
}

bool isAsked(const ::testing::TestInfo* test) {
  const char* asked = std::getenv(kVariable);
  return asked && testName(test) == asked;
}

}  // namespace

bool inOwnProcess() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (isAsked(test)) return true;
  const std::string name = testName(test);
  ::setenv(kVariable, name.c_str(), 1);
  const ToolRun run = runTool({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + name});
  ::unsetenv(kVariable);
  // The exit status alone is not enough: a gtest run whose filter matches nothing, or whose test
  // is skipped, can also end with success.
  EXPECT_TRUE(run.ok() && run.out.find("[  PASSED  ] 1 test.") != std::string::npos)
      << "the test in a process of its own:\n" << run.out << run.err;
  return false;
}

std::string offscreenPlatformOnScreen(const std::string& file, int width, int height) {
  // The offscreen platform reads its screens from a file given with the
  // platform's name.
  if (!writeFile(file, "{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(width) +
                           ", \"height\": " + std::to_string(height) +
                           ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")) {
    ADD_FAILURE() << "no file for the screen";
    return "offscreen";
  }
  return "offscreen:configfile=" + file;
}

bool inOwnProcessOnScreen(int width, int height) {
  if (isAsked(::testing::UnitTest::GetInstance()->current_test_info())) return true;
  // The file is the test process's and goes after the run.
  const TempFolder dir;
  const char* was = std::getenv("QT_QPA_PLATFORM");
  // Copied before setenv, which may invalidate the text that getenv pointed to.
  const std::string platform = was ? was : "";
  ::setenv("QT_QPA_PLATFORM", offscreenPlatformOnScreen(dir.at("screen.json"), width, height).c_str(), 1);
  inOwnProcess();
  if (was) ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  else ::unsetenv("QT_QPA_PLATFORM");
  return false;
}

}  // namespace testkit
