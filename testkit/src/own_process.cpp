#include <testkit/own_process.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testkit {

namespace {

// The test that the started process is for.
constexpr const char* kVariable = "NORVALENT_TEST_OWN_PROCESS";

}  // namespace

bool inOwnProcess() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  if (const char* asked = std::getenv(kVariable); asked && name == asked) return true;
  ::setenv(kVariable, name.c_str(), 1);
  const ToolRun run = runTool({std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + name});
  ::unsetenv(kVariable);
  EXPECT_TRUE(run.ok() && run.out.find("[  PASSED  ] 1 test.") != std::string::npos)
      << "the test in a process of its own:\n" << run.out << run.err;
  return false;
}

}  // namespace testkit
