// ScribeCopy as the main job runs it: a real process over documents in a
// folder of their own.
#include <gtest/gtest.h>

#include <testkit/suite_root.h>
#include <testkit/tiff_builder.h>
#include <testkit/tools.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRIBECOPY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SCRIBECOPY_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string program() { return std::string(std::getenv("NORVALENT_PROGRAM_DIR")) + "/ScribeCopy"; }

// The compiler's leak checker run-time, which preloaded into a program
// reports at its end what it left allocated.
std::string leakChecker() {
  testkit::ToolRun r = testkit::runTool({"gcc", "-print-file-name=libasan.so"});
  std::string path = r.out.substr(0, r.out.find('\n'));
  return r.ok() && path.find('/') != std::string::npos && std::filesystem::exists(path) ? path : std::string();
}

// Bilevel pages of 16 x 16, uncompressed; a damaged page is coded MMR with
// bytes that are no MMR code.
std::string document(int pages, bool lastDamaged = false) {
  testkit::TiffBuilder b;
  for (int n = 1; n <= pages; ++n) {
    bool damaged = lastDamaged && n == pages;
    b.page()
        .longValue(256, 16)
        .longValue(257, 16)
        .shortValue(258, 1)
        .shortValue(259, damaged ? 4 : 1)
        .shortValue(262, 0)
        .longValue(278, 16)
        .rational(282, 200, 1)
        .rational(283, 200, 1)
        .shortValue(296, 2)
        .strips({damaged ? std::string(8, '\0') : std::string(32, n == 1 ? '\x00' : '\xF0')});
  }
  return b.build();
}

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST(ScribeCopy, CopiesEveryPageAndLeavesNoMemoryBehind) {
  testkit::TempFolder dir;
  ASSERT_TRUE(testkit::writeFile(dir.at("doc.tif"), document(2)));
  std::vector<std::string> argv = {program(), dir.at("doc.tif")};
  // A sanitizer build's program carries the checker itself.
  if (!kSanitized) {
    std::string checker = leakChecker();
    ASSERT_FALSE(checker.empty());
    argv.insert(argv.begin(), {"env", "LD_PRELOAD=" + checker, "ASAN_OPTIONS=detect_leaks=1"});
  }
  testkit::ToolRun r = testkit::runTool(argv);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("(2 pages) written as " + dir.at("doc.pdk")), std::string::npos) << r.out;
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"doc.tif", "doc.pdf", "doc.pdk"}));
  std::string pdk = testkit::readFile(dir.at("doc.pdk"));
  ASSERT_GE(pdk.size(), 1572u);
  EXPECT_EQ(uint8_t(pdk[1568]), 2);  // the page count
}

TEST(ScribeCopy, ADamagedPageLeavesTheTargetsAsTheyWere) {
  testkit::TempFolder dir;
  // Nothing there before: nothing there after.
  ASSERT_TRUE(testkit::writeFile(dir.at("doc.tif"), document(2, true)));
  testkit::ToolRun r = testkit::runTool({program(), dir.at("doc.tif")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("page 2"), std::string::npos) << r.err;
  EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"doc.tif"});
  // The documents of an earlier copy stay whole.
  ASSERT_TRUE(testkit::writeFile(dir.at("doc.tif"), document(3)));
  ASSERT_EQ(testkit::runTool({program(), dir.at("doc.tif")}).exitCode, 0);
  std::string pdf = testkit::readFile(dir.at("doc.pdf")), pdk = testkit::readFile(dir.at("doc.pdk"));
  ASSERT_TRUE(testkit::writeFile(dir.at("doc.tif"), document(2, true)));
  EXPECT_EQ(testkit::runTool({program(), dir.at("doc.tif")}).exitCode, 1);
  EXPECT_TRUE(testkit::readFile(dir.at("doc.pdf")) == pdf);
  EXPECT_TRUE(testkit::readFile(dir.at("doc.pdk")) == pdk);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"doc.tif", "doc.pdf", "doc.pdk"}));
}

TEST(ScribeCopy, AMoveThatFailsIsReportedAndNoCopyIsAnnounced) {
  testkit::TempFolder dir;
  ASSERT_TRUE(testkit::writeFile(dir.at("doc.tif"), document(2)));
  // A folder where the Original document goes cannot be replaced by it.
  std::filesystem::create_directories(dir.at("doc.pdk/inside"));
  testkit::ToolRun r = testkit::runTool({program(), dir.at("doc.tif")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(dir.at("doc.pdk") + " cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("written as"), std::string::npos) << r.out;
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"doc.tif", "doc.pdf", "doc.pdk"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir.at("doc.pdk/inside")));
}

// A document that would be replaced by its own copy, or whose pages cannot
// be counted, is refused before anything is written: it stays as it was.
TEST(ScribeCopy, ADocumentNamedAsItsCopyOrOfUnknownPagesIsRefusedAndKept) {
  testkit::TempFolder dir;
  const std::string three = document(3);
  struct Case {
    const char* name;
    const char* error;
  } cases[] = {
      {"doc.pdf", "would be replaced by its own copy"},
      {"doc.pdk", "would be replaced by its own copy"},
      {"doc.dat", "the number of pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.at("case"));
    std::filesystem::create_directories(dir.at("case"));
    std::string source = dir.at(std::string("case/") + c.name);
    ASSERT_TRUE(testkit::writeFile(source, three));
    testkit::ToolRun r = testkit::runTool({program(), source});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("written as"), std::string::npos) << r.out;
    EXPECT_TRUE(testkit::readFile(source) == three);
    EXPECT_EQ(filesIn(dir.at("case")), std::set<std::string>{c.name});
  }
}

// A document that cannot be read, and a copy that finds no room, are told
// in words (not result codes) and leave the earlier copies whole.
TEST(ScribeCopy, FailuresAreToldInWordsAndKeepTheEarlierCopies) {
  testkit::TempFolder dir;
  ASSERT_TRUE(testkit::writeFile(dir.at("doc.tif"), document(2)));
  ASSERT_EQ(testkit::runTool({program(), dir.at("doc.tif")}).exitCode, 0);
  const std::string pdf = testkit::readFile(dir.at("doc.pdf")), pdk = testkit::readFile(dir.at("doc.pdk"));
  ASSERT_TRUE(testkit::writeFile(dir.at("text.tif"), "not an image at all\n"));
  // A file size limit of one block, its signal ignored: every write past
  // it is refused as a full disk is.
  const std::string limited = "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$1\"";
  struct Case {
    std::vector<std::string> argv;
    std::string words;
  } cases[] = {
      {{program(), dir.at("missing.tif")},
       "page 1 of " + dir.at("missing.tif") + " cannot be opened: the file is not there"},
      {{program(), dir.at("text.tif")}, "cannot be opened: the file is damaged or not an image"},
      {{"sh", "-c", limited, program(), dir.at("doc.tif")}, "cannot be written to " + dir.at("doc.pdk") + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    testkit::ToolRun r = testkit::runTool(c.argv);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("(-"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("written as"), std::string::npos) << r.out;
  }
  EXPECT_NE(testkit::runTool(cases[2].argv).err.find(std::strerror(ENOSPC)), std::string::npos);
  EXPECT_TRUE(testkit::readFile(dir.at("doc.pdf")) == pdf);
  EXPECT_TRUE(testkit::readFile(dir.at("doc.pdk")) == pdk);
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"doc.tif", "text.tif", "doc.pdf", "doc.pdk"}));
}

// A copy killed mid-way leaves its build folder, pages and all: the next
// copy into the same folder removes it, and leaves a running copy's alone.
TEST(ScribeCopy, TheBuildFolderOfAStoppedCopyGoesAtTheNextCopy) {
  testkit::TempFolder dir;
  ASSERT_TRUE(testkit::writeFile(dir.at("doc.tif"), document(2)));
  std::filesystem::create_directories(dir.at(".ScribeCopy-Killed"));
  ASSERT_TRUE(testkit::writeFile(dir.at(".ScribeCopy-Killed/doc.pdk"), std::string(4096, 'x')));
  std::filesystem::create_directories(dir.at(".ScribeCopy-Runnin"));
  int running = ::open(dir.at(".ScribeCopy-Runnin").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(running, 0);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);
  testkit::ToolRun r = testkit::runTool({program(), dir.at("doc.tif")});
  ::close(running);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"doc.tif", "doc.pdf", "doc.pdk", ".ScribeCopy-Runnin"}));
}

}  // namespace
