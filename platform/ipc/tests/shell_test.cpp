// The folder opener, with a stand-in xdg-open first in PATH that records
// what it was given.
#include <plat/shell.h>

#include <testkit/fixture.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

class ShellTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    const char* old = std::getenv("PATH");
    oldPath_ = old ? old : "";
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    SuiteRootTest::TearDown();
  }
  std::string oldPath_;
};

TEST_F(ShellTest, OpensAFolderThroughTheDesktopOpenerWithoutAShell) {
  const std::string bin = rootPath("bin"), record = rootPath("opened.txt");
  ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
  {
    std::ofstream s(bin + "/xdg-open");
    s << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << record << "'\n";
  }
  ASSERT_EQ(::chmod((bin + "/xdg-open").c_str(), 0755), 0);
  ::setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
  // Blanks and shell characters reach the opener as one argument.
  const std::string folder = rootPath("scans; echo x $(id)");
  ASSERT_EQ(plat::shell::openFolder(folder), plat::ipc::Result::Ok);
  std::string got;
  for (int i = 0; i < 500 && got.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::getline(in, got);
  }
  EXPECT_EQ(got, "1|" + folder);
  EXPECT_EQ(plat::shell::openFolder(""), plat::ipc::Result::InvalidArgument);
  ::setenv("PATH", bin.c_str(), 1);
  ASSERT_EQ(::unlink((bin + "/xdg-open").c_str()), 0);
  EXPECT_EQ(plat::shell::openFolder(folder), plat::ipc::Result::NotFound);
}

}  // namespace
