// The trace file: its lines, its byte blocks, and the ring with two
// processes writing at once.
#include "trace.h"

#include <gtest/gtest.h>
#include <plat/process.h>
#include <testkit/fixture.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using operface::kTraceLine;
using operface::WriteTrace;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string lineAt(const std::string& file, size_t index) { return file.substr(index * kTraceLine, kTraceLine); }

std::string testFolder() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string path(self, n > 0 ? size_t(n) : 0);
  return path.substr(0, path.find_last_of('/'));
}

class TraceFileTest : public testkit::SuiteRootTest {
 protected:
  std::string path() const { return rootPath("Operface.Log"); }
};

TEST_F(TraceFileTest, TextLinesAndByteBlocks) {
  const std::string tab = "Start\tnot this", longText(150, 'x');
  ASSERT_TRUE(WriteTrace(path(), 42, &tab, nullptr, 0));
  ASSERT_TRUE(WriteTrace(path(), -7, &longText, nullptr, 0));
  uint8_t block[20];
  for (int i = 0; i < 20; ++i) block[i] = uint8_t(i * 17);
  ASSERT_TRUE(WriteTrace(path(), 3, nullptr, block, sizeof block));
  const std::string file = readAll(path());
  ASSERT_EQ(file.size(), 5 * kTraceLine);
  EXPECT_EQ(lineAt(file, 0), "640" + std::string(123, ' ') + "\r\n");
  const std::regex stamp(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d )");
  const std::string first = lineAt(file, 1);
  EXPECT_TRUE(std::regex_match(first.substr(0, 18), stamp)) << first;
  EXPECT_EQ(first.substr(18, 6), "   42 ");
  EXPECT_EQ(first.substr(24), "Start" + std::string(97, ' ') + "\r\n");  // the text stops at the tab
  EXPECT_EQ(lineAt(file, 2).substr(18), "   -7 " + std::string(102, 'x') + "\r\n");
  EXPECT_EQ(lineAt(file, 3).substr(24, 48), "00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff ");
  // The rest of the block on a line of its own, without the stamp.
  EXPECT_EQ(lineAt(file, 4), std::string(24, ' ') + "10 21 32 43" + std::string(91, ' ') + "\r\n");
}

TEST_F(TraceFileTest, ShortFirstLineWritesNothing) {
  std::ofstream(path(), std::ios::binary) << "12";
  const std::string text = "lost";
  EXPECT_FALSE(WriteTrace(path(), 1, &text, nullptr, 0));
  EXPECT_EQ(readAll(path()), "12");
}

// Two processes write 5,000 lines each at once: none is lost or split, and
// the 10,000th line after line 0 goes to offset 128 again.
TEST_F(TraceFileTest, TwoWritersWrapTheRing) {
  plat::process::Process other;
  plat::process::StartOptions o;
  o.endsWithStarter = true;
  ASSERT_EQ(plat::process::Process::start({testFolder() + "/operface_trace_writer", path(), "5000", "B"}, o, other),
            plat::ipc::Result::Ok);
  const std::string mine = "A";
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(WriteTrace(path(), i, &mine, nullptr, 0));
  ASSERT_TRUE(other.wait(60000).signalled());
  EXPECT_EQ(other.exitCode(), 0u);
  const std::string file = readAll(path());
  ASSERT_EQ(file.size(), operface::kTraceEnd);
  EXPECT_EQ(lineAt(file, 0).substr(0, 4), "256 ");
  size_t a = 0, b = 0;
  for (size_t i = 1; i < operface::kTraceEnd / kTraceLine; ++i) {
    const std::string line = lineAt(file, i);
    ASSERT_EQ(line.substr(126), "\r\n") << i;
    a += line[24] == 'A';
    b += line[24] == 'B';
  }
  // Line 1 was written twice: by the 1st and by the 10,000th line.
  EXPECT_EQ(a + b, 9999u);
  EXPECT_GE(a, 4999u);
  EXPECT_GE(b, 4999u);
}

}  // namespace
