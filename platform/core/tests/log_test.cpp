/*
 * Checks plain logs, which grow line by line, and ring logs, which keep a fixed number of
 * equal-length lines and overwrite the oldest. A plain log is written either through a LogFile
 * kept open or by path for each line. A ring is written by path only, and its first line carries
 * the byte offset where the next entry goes, so each write depends on what the one before left
 * there. Both kinds are also written from four threads at once, and the distinct lines are counted
 * afterwards.
 */
#include <gtest/gtest.h>
#include <plat/file.h>
#include <plat/log.h>
#include <plat/path.h>
#include <testkit/fixture.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using LogTest = testkit::SuiteRootTest;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(LogTest, ElapsedTimesAndPlacesBesideAConfiguration) {
  // The difference is 61005 milliseconds; minutes are not split off.
  EXPECT_EQ(plat::log::elapsedText(1000, 62005), "61.005sec");
  // Unsigned 32-bit subtraction carries over the wrap: 0x64 - 0xFFFFFF00 gives 0x164, which is
  // 356.
  EXPECT_EQ(plat::log::elapsedText(0xFFFFFF00u, 0x00000064u), "0.356sec");  // across the wrap
  EXPECT_EQ(plat::log::besideConfig("/etc/norvalent/Scribe.cfg", "Scribe5.log"), "/etc/norvalent/Scribe5.log");
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // A name with no folder, or with only the root before it, puts the log in the current folder.
  for (const char* bare : {"Scribe.cfg", "/Scribe.cfg", ""})
    EXPECT_EQ(plat::log::besideConfig(bare, "x.log"), plat::path::join(cwd, "x.log")) << bare;
  EXPECT_EQ(plat::log::suiteLogFolder(), root() + "/logs");
  EXPECT_TRUE(plat::path::exists(root() + "/logs"));
}

// Lines of several writers at once land whole, in a file appended to line by
// line as in one kept open.
TEST_F(LogTest, LinesOfWritersAtOnceNeverMix) {
  const std::string appended = rootPath("appended.log"), kept = rootPath("kept.log");
  // One object shared by all writers, whereas appendLine is given the path each time.
  plat::log::LogFile file;
  ASSERT_TRUE(file.open(kept, plat::log::LogFile::Start::Append));
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < 200; ++i) {
        // Writer and number make each line unique, and the long tail of dots shows a line that was
        // cut or broken into by another.
        const std::string line = "writer " + std::to_string(w) + " line " + std::to_string(i) + std::string(300, '.') + "\n";
        plat::log::appendLine(appended, line);
        file.write(line);
      }
    });
  for (auto& t : writers) t.join();
  file.close();
  for (const std::string& path : {appended, kept}) {
    const std::vector<std::string> lines = linesOf(testkit::readFile(path));
    EXPECT_EQ(lines.size(), 800u) << path;
    // 4 writers of 200 lines give 800; the set would shrink if one line replaced or repeated
    // another.
    std::set<std::string> distinct(lines.begin(), lines.end());
    EXPECT_EQ(distinct.size(), 800u) << path;
    for (const std::string& line : lines) ASSERT_TRUE(line.ends_with(std::string(300, '.'))) << path << ": " << line;
  }
  EXPECT_FALSE(file.write("after close\n"));
}

TEST_F(LogTest, AKeptLogStartsEmptyOrAppendsAndRefusesLinksAndOthers) {
  const std::string path = rootPath("own.log");
  plat::log::LogFile log;
  ASSERT_TRUE(log.open(path, plat::log::LogFile::Start::Empty, 0600));
  log.write("one\n");
  // Opening again without a close is allowed, and Append keeps the line already there.
  ASSERT_TRUE(log.open(path, plat::log::LogFile::Start::Append, 0600));
  log.write("two\n");
  EXPECT_EQ(testkit::readFile(path), "one\ntwo\n");
  ASSERT_TRUE(log.open(path, plat::log::LogFile::Start::Empty, 0600));
  log.close();
  EXPECT_EQ(testkit::readFile(path), "");
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The link leads to a log that opens under its own name, so it is refused for being a link.
  const std::string link = rootPath("link.log"), fifo = rootPath("fifo.log");
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& refused : {link, fifo, root()}) {
    EXPECT_FALSE(log.open(refused, plat::log::LogFile::Start::Empty)) << refused;
    EXPECT_FALSE(log.isOpen());
  }
}

constexpr plat::log::RingLayout kRing{16, 16 * 6};  // the first line and five lines of 16 bytes

TEST_F(LogTest, ARingWrapsAfterItsLastLineAndMendsADamagedFirstLine) {
  const std::string path = rootPath("ring.log");
  // An entry is padded or cut to 14 characters, leaving 2 of the 16 bytes for the line end.
  EXPECT_EQ(plat::log::ringLine(kRing, "entry"), "entry         \r\n");
  EXPECT_EQ(plat::log::ringLine(kRing, std::string(20, 'x')), std::string(14, 'x') + "\r\n");
  for (int i = 1; i <= 7; ++i)
    ASSERT_EQ(plat::log::writeRing(path, kRing, {plat::log::ringLine(kRing, "line " + std::to_string(i))}),
              plat::log::RingResult::Written);
  // Lines 6 and 7 took the places of 1 and 2; line 3 is next.
  const std::string text = testkit::readFile(path);
  ASSERT_EQ(text.size(), 96u);
  // Entries 1 to 5 fill offsets 16 to 95. Entry 6 would start at 96, the end of the ring, so it
  // goes back to 16, entry 7 to 32, and 48 comes next.
  EXPECT_EQ(text.substr(0, 16), plat::log::ringLine(kRing, "48"));
  EXPECT_EQ(text.substr(16, 16), plat::log::ringLine(kRing, "line 6"));
  EXPECT_EQ(text.substr(32, 16), plat::log::ringLine(kRing, "line 7"));
  EXPECT_EQ(text.substr(48, 16), plat::log::ringLine(kRing, "line 3"));

  // Zero means that no usable offset was found: 17 is not a multiple of 16, 96 is already the end,
  // and the last value is too large for 64 bits.
  for (const char* damaged : {"abc", "17", "96", "", " 48", "999999999999999999999"})
    EXPECT_EQ(plat::log::ringHeaderOffset(kRing, damaged), 0u) << damaged;
  // The highest offset accepted here, as 80 + 16 is exactly the ring's 96 bytes.
  EXPECT_EQ(plat::log::ringHeaderOffset(kRing, plat::log::ringLine(kRing, "80")), 80u);
  const std::string garbage = "garbage";
  ASSERT_EQ(plat::file::replaceContent(path, std::span(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size())),
            plat::file::Status::Ok);
  // Seven bytes are fewer than the 16 of a first line, so this is a failed read and not a ring to
  // start afresh.
  EXPECT_EQ(plat::log::writeRing(path, kRing, {plat::log::ringLine(kRing, "x")}),
            plat::log::RingResult::ReadFailed);  // a first line cut short
}

TEST_F(LogTest, RingWritersAtOnceLoseNoLine) {
  const std::string path = rootPath("busy.log");
  // Room for 999 entries, so the 200 written here never wrap and each must still be found.
  const plat::log::RingLayout ring{16, 16 * 1000};
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      // Even and odd writers differ in the last argument, so both settings compete for one file.
      for (int i = 0; i < 50; ++i)
        plat::log::writeRing(path, ring, {plat::log::ringLine(ring, std::to_string(w) + ":" + std::to_string(i))},
                             w % 2 == 0);
    });
  for (auto& t : writers) t.join();
  const std::string text = testkit::readFile(path);
  ASSERT_EQ(text.size(), 16u * 201);
  // One first line and 200 entries take 201 places, so the next entry belongs right at the end of
  // the file.
  EXPECT_EQ(plat::log::ringHeaderOffset(ring, text.substr(0, 16)), 16u * 201);
  std::set<std::string> lines;
  for (size_t at = 16; at < text.size(); at += 16) lines.insert(text.substr(at, 16));
  EXPECT_EQ(lines.size(), 200u);
}

// The ring's callers tell an open that failed from a first line they could
// not read and from a line they could not write.
TEST_F(LogTest, ARingSaysWhyALineWasNotWritten) {
  using plat::log::RingResult;
  const std::string path = rootPath("status.log");
  const std::vector<std::string> one{plat::log::ringLine(kRing, "one")};
  // The missing folder is not created for the ring.
  EXPECT_EQ(plat::log::writeRing(rootPath("no/such/folder/ring.log"), kRing, one), RingResult::OpenFailed);

  // Another writer holds the file and lets others only read it.
  plat::file::File other;
  ASSERT_EQ(other.open(path, plat::file::kReadWrite, plat::file::kShareRead, plat::file::Create::OpenAlways),
            plat::file::Status::Ok);
  EXPECT_EQ(plat::log::writeRing(path, kRing, one, true, 3), RingResult::OpenFailed);
  other.close();
  EXPECT_EQ(plat::log::writeRing(path, kRing, one, true, 3), RingResult::Written);

  // A file that cannot grow: the second line lies beyond the limit.
  const std::string full = rootPath("full.log");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the size limit; ignored, it lets
  // the write fail with an error instead.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // 32 bytes hold the first line and one entry. Only the soft limit is lowered, so the saved one
  // can be set again without privileges.
  small.rlim_cur = 2 * kRing.lineBytes;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after limit and signal are restored, since both apply to
  // the whole process.
  const RingResult result = plat::log::writeRing(full, kRing, {one[0], one[0]});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, RingResult::WriteFailed);
  // What was written stays a ring: a blank first line before the one line.
  EXPECT_EQ(testkit::readFile(full), plat::log::ringLine(kRing, "") + one[0]);
}

}  // namespace
