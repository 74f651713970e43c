#include <testkit/fixture.h>
#include <testkit/pages.h>
#include <testkit/pipe_wait.h>
#include <testkit/smtp_server.h>
#include <testkit/tools.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

TEST(Pages, SameSeedSamePageOtherSeedOtherPage) {
  auto a = testkit::textPage(testkit::kA4Fine, 7);
  auto b = testkit::textPage(testkit::kA4Fine, 7);
  auto c = testkit::textPage(testkit::kA4Fine, 8);
  EXPECT_EQ(a.bits, b.bits);
  EXPECT_NE(a.bits, c.bits);
  EXPECT_EQ(testkit::halftonePage(testkit::kA4Standard, 3).bits, testkit::halftonePage(testkit::kA4Standard, 3).bits);
  EXPECT_EQ(testkit::colourPage(64, 48, 5).bits, testkit::colourPage(64, 48, 5).bits);
}

TEST(Pages, FaxSizesAndPaddedRows) {
  for (auto size : {testkit::kA4Fine, testkit::kA4Standard, testkit::kB4Fine, testkit::kA3Fine}) {
    auto p = testkit::textPage(size, 1, 4);
    EXPECT_EQ(p.width, size.width);
    EXPECT_EQ(p.height, size.height);
    EXPECT_EQ(p.stride % 4, 0u);
    EXPECT_EQ(p.bits.size(), p.stride * size.height);
  }
  for (int width : {1, 9, 64}) {  // tiny pages stay inside their buffer
    auto tiny = testkit::textPage({width, 60}, 3);
    EXPECT_EQ(tiny.bits.size(), tiny.stride * 60);
  }
  auto odd = testkit::noisePage({13, 5}, 1, 0.5, 4);
  EXPECT_EQ(odd.stride, 4u);
  EXPECT_EQ(odd.rowBytes(), 2u);
}

TEST(Pages, TextPagesLookLikeText) {
  auto p = testkit::textPage(testkit::kA4Fine, 11);
  size_t black = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) black += p.black(x, y);
  double share = double(black) / (double(p.width) * p.height);
  EXPECT_GT(share, 0.03);  // mostly white with a fair amount of ink
  EXPECT_LT(share, 0.25);
  auto n = testkit::noisePage({256, 256}, 2, 0.5);
  size_t nb = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) nb += n.black(x, y);
  EXPECT_NEAR(double(nb) / 65536.0, 0.5, 0.02);
}

TEST(Pages, PortableBitmapsRoundTrip) {
  testkit::TempFolder tmp;
  auto mono = testkit::textPage({203, 97}, 4);
  auto grey = testkit::greyPage(31, 17, 4);
  auto rgb = testkit::colourPage(31, 17, 4, testkit::ColourOrder::RGB);
  for (const auto* page : {&mono, &grey, &rgb}) {
    std::string file = tmp.at("p.pnm");
    ASSERT_TRUE(testkit::writePnm(*page, file));
    testkit::Page back;
    ASSERT_TRUE(testkit::readPnm(file, back));
    EXPECT_TRUE(back.samePixels(*page));
  }
}

TEST(SuiteRoot, FixtureGivesAFreshRootAndRemovesIt) {
  std::string path;
  {
    testkit::TempRoot r;
    path = r.path();
    EXPECT_STREQ(std::getenv("NORVALENT_ROOT"), path.c_str());
    ASSERT_TRUE(testkit::writeFile(r.at("x"), "y"));
  }
  EXPECT_NE(std::getenv("NORVALENT_ROOT"), path);
  EXPECT_FALSE(testkit::readFile(path + "/x") == "y");
}

// The test mail server keeps its files where the test's TMPDIR says (a
// root's own, removed with it), never in a shared /tmp.
TEST(SuiteRoot, TheMailServerKeepsItsFilesInTmpdir) {
  testkit::TempRoot r;
  const std::string tmp = std::getenv("TMPDIR");
  std::string folder;
  {
    testkit::SmtpServer server;
    folder = server.maildir().substr(0, server.maildir().rfind('/'));
    EXPECT_EQ(folder.rfind(tmp + "/", 0), 0u) << folder;
    struct stat st {};
    EXPECT_EQ(::stat(folder.c_str(), &st), 0);
  }
  struct stat st {};
  EXPECT_NE(::stat(folder.c_str(), &st), 0) << "removed with the server";
}

TEST(SuiteRoot, AWorkingFolderInsideTheRootIsLeftBeforeTheRootGoes) {
  char before[4096], after[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  {
    testkit::TempRoot r;
    ASSERT_EQ(::mkdir(r.at("program").c_str(), 0700), 0);
    ASSERT_EQ(::chdir(r.at("program").c_str()), 0);
  }
  ASSERT_NE(::getcwd(after, sizeof after), nullptr) << "the working folder was removed";
  EXPECT_STREQ(after, before);
}

// A static a test makes (a suite installed once for the whole program, with
// the programs it runs) ends before the process's root goes, so that what
// it stops at exit still has its root.  The child program's static records
// what it finds at its end.
struct RootAtExit {
  std::string root = std::getenv("NORVALENT_ROOT");
  ~RootAtExit() {
    struct stat st;
    testkit::writeFile(std::getenv("ROOT_AT_EXIT"), ::stat(root.c_str(), &st) == 0 ? "present" : "gone");
  }
};

TEST(SuiteRoot, DISABLED_HoldsAStaticToItsEnd) {
  static RootAtExit holder;
  EXPECT_FALSE(holder.root.empty());
}

TEST(SuiteRoot, TheProcessRootOutlivesTheStaticsOfTheTests) {
  testkit::TempFolder folder;
  const std::string verdict = folder.at("verdict");
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
  ASSERT_GT(n, 0);
  const testkit::ToolRun run =
      testkit::runTool({"env", "ROOT_AT_EXIT=" + verdict, std::string(self, size_t(n)),
                        "--gtest_filter=SuiteRoot.DISABLED_HoldsAStaticToItsEnd", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(run.ok()) << run.out << run.err;
  EXPECT_EQ(testkit::readFile(verdict), "present");
}

// The pipe check tells a reader that waited from one that did not, and an
// exception from the reader reaches the caller instead of ending the test
// program.
TEST(PipeWait, ToldWhetherTheReaderWaitedAndItsExceptionsPassThrough) {
  testkit::TempFolder folder;
  const std::string pipe = folder.at("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_TRUE(testkit::endsWithoutWaitingOn(pipe, [] {}));
  // A blocking open waits until the check's writer comes, after the bound.
  EXPECT_FALSE(testkit::endsWithoutWaitingOn(
      pipe,
      [&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        if (fd >= 0) ::close(fd);
      },
      std::chrono::milliseconds(0)));
  EXPECT_THROW(testkit::endsWithoutWaitingOn(pipe, [] { throw std::runtime_error("the reader failed"); }),
               std::runtime_error);
}

}  // namespace
