// The parser and the page writers in this process: streams split at every
// boundary, the grammar's corner cases, and the files checked with
// independent decoders.
#include "capdrvcm.h"
#include "capture_support.h"
#include "mapfile.h"

#include <plat/bytes.h>
#include <plat/crash_point.h>
#include <plat/file.h>
#include <plat/folders.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <testkit/fixture.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <utility>

namespace {

namespace fs = std::filesystem;
using capturetest::StreamOptions;
using capturetest::StreamPage;

class PagesTest : public testkit::SuiteRootTest {
 protected:
  void start(std::map<std::string, std::map<std::string, std::string>> ini) {
    out_ = rootPath("out");
    fs::create_directories(out_);
    ini["Store"]["Output Dir"] = out_;
    if (!ini["Store"].count("Output File")) ini["Store"]["Output File"] = "Scan";
    capturetest::writeIni(ini);
    rec_ = capture::newJobRecord();
    plat::text::putTerminated(rec_->szModuleBase, "capdrv");
    ASSERT_EQ(capture::ccReadIniInfo(rec_), 0u);
    ASSERT_EQ(capture::ccInitLibrary(rec_), 0u);
    rec_->lStatus = CC_STATUS_RUNNING;
  }
  void TearDown() override {
    if (rec_) finish();
    testkit::SuiteRootTest::TearDown();
  }
  void finish() {
    capture::closePageFiles(rec_);
    capture::ccExitLibrary();
    capture::freeJobRecord(rec_);
    rec_ = nullptr;
  }
  // Feeds the stream in pieces cut at the given offsets; the first error.
  uint32_t feed(const std::vector<uint8_t>& s, std::vector<size_t> cuts = {}) {
    cuts.push_back(s.size());
    size_t at = 0;
    for (size_t cut : cuts) {
      if (uint32_t err = capture::ccConvertPrintData(rec_, static_cast<uint32_t>(cut - at), s.data() + at)) return err;
      at = cut;
    }
    return 0;
  }
  std::vector<std::string> outputFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static size_t pageFilesLeft() {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(plat::folders::tempFolder()))
      if (e.path().filename().string().rfind("~Zel", 0) == 0) ++n;
    return n;
  }
  std::string out(const std::string& name) const { return out_ + "/" + name; }
  void expectPage(const std::string& file, const testkit::Page& want) {
    testkit::Page got;
    std::string why;
    ASSERT_TRUE(capturetest::decodeFile(out(file), got, &why)) << file << ": " << why;
    const testkit::Page expected = want.bitsPerPixel == 24 ? capturetest::toRgb(want) : want;
    EXPECT_EQ(got.width, expected.width) << file;
    EXPECT_EQ(got.height, expected.height) << file;
    EXPECT_TRUE(got.samePixels(expected)) << file;
  }

  std::string out_;
  CCDRVHANDLE* rec_ = nullptr;
};

std::vector<StreamPage> twoSmallPages() {
  return {{testkit::noisePage({37, 5}, 7), 200, 100}, {testkit::colourPage(13, 4, 9), 300, 300}};
}

TEST_F(PagesTest, AStreamCutAnywhereGivesTheSameFiles) {
  const std::vector<StreamPage> pages = twoSmallPages();
  const std::vector<uint8_t> s = capturetest::jobStream(pages, {.blockBytes = 7});
  start({{"Option", {{"Exe SW", "2"}}}});
  ASSERT_EQ(feed(s), 0u);
  EXPECT_EQ(outputFiles(), (std::vector<std::string>{"Scan.00001.bmp", "Scan.00002.bmp"}));
  expectPage("Scan.00001.bmp", pages[0].page);
  expectPage("Scan.00002.bmp", pages[1].page);
  std::vector<uint8_t> first, second;
  ASSERT_EQ(plat::file::readWhole(out("Scan.00001.bmp"), first), plat::file::Status::Ok);
  ASSERT_EQ(plat::file::readWhole(out("Scan.00002.bmp"), second), plat::file::Status::Ok);
  // The resolutions travel into the file: 200 dpi is 7874 pixels a metre.
  EXPECT_EQ(plat::bytes::le16(&first[38]), 7874);
  finish();

  for (size_t cut = 1; cut < s.size(); ++cut) {
    fs::remove_all(out_);
    start({{"Option", {{"Exe SW", "2"}}}});
    ASSERT_EQ(feed(s, {cut}), 0u) << cut;
    std::vector<uint8_t> a, b;
    ASSERT_EQ(plat::file::readWhole(out("Scan.00001.bmp"), a), plat::file::Status::Ok) << cut;
    ASSERT_EQ(plat::file::readWhole(out("Scan.00002.bmp"), b), plat::file::Status::Ok) << cut;
    EXPECT_EQ(a, first) << "cut at " << cut;
    EXPECT_EQ(b, second) << "cut at " << cut;
    EXPECT_EQ(rec_->dwPageNo, 2u);
    finish();
  }
  // Byte by byte.
  fs::remove_all(out_);
  start({{"Option", {{"Exe SW", "2"}}}});
  std::vector<size_t> every;
  for (size_t i = 1; i < s.size(); ++i) every.push_back(i);
  ASSERT_EQ(feed(s, every), 0u);
  std::vector<uint8_t> a;
  ASSERT_EQ(plat::file::readWhole(out("Scan.00002.bmp"), a), plat::file::Status::Ok);
  EXPECT_EQ(a, second);
  EXPECT_EQ(pageFilesLeft(), 0u);
}

TEST_F(PagesTest, GrammarCornerCases) {
  const testkit::Page bw = testkit::noisePage({20, 6}, 3);
  const std::vector<uint8_t> plain = capturetest::jobStream({{bw}});
  // The page's pixels followed by more than it can hold.
  std::vector<uint8_t> tooLong = capturetest::jobStream({{bw}}, {.singleBlockFlag3 = true});
  {
    // Append 8 bytes to the one image record: its length grows by 8.
    const uint8_t head[] = {'h', 3};
    const auto h = std::search(tooLong.begin(), tooLong.end(), std::begin(head), std::end(head));
    ASSERT_NE(h, tooLong.end());
    const size_t lengthAt = static_cast<size_t>(h - tooLong.begin()) - 2;
    const uint16_t length = plat::bytes::le16(&tooLong[lengthAt]);
    const size_t end = lengthAt + 2 + length;
    tooLong.insert(tooLong.begin() + static_cast<long>(end), 8, 0x00);
    plat::bytes::putLe16(&tooLong[lengthAt], static_cast<uint16_t>(length + 8));
  }
  // A page whose last block never comes, then a second page.
  std::vector<uint8_t> noLast = capturetest::jobStream({{bw}, {bw}}, {.blockBytes = 1000});
  {
    const uint8_t lastBlock[] = {0x1B, 2, 0, 'h', 1};
    auto it = std::search(noLast.begin(), noLast.end(), std::begin(lastBlock), std::end(lastBlock));
    ASSERT_NE(it, noLast.end());
    noLast.erase(it, it + 5);
  }
  // The job ends inside the page.
  std::vector<uint8_t> cutShort(plain.begin(), plain.begin() + 60);
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    std::string outputMode;
    std::vector<std::string> files;
    uint32_t pages;
  };
  const std::vector<Case> cases = {
      {"one block flagged first and last",
       capturetest::jobStream({{bw}}, {.singleBlockFlag3 = true}),
       "1",
       {"Scan.00001.bmp"},
       1},
      {"data beyond the page is dropped", tooLong, "1", {"Scan.00001.bmp"}, 1},
      {"a page without its last block", noLast, "1", {"Scan.00001.bmp", "Scan.00002.bmp"}, 2},
      {"output mode 999 writes nothing", plain, "999", {}, 0},
      {"a job that ends inside a page", cutShort, "1", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_.empty() ? rootPath("out") : out_);
    start({{"Option", {{"Exe SW", "2"}}}, {"Store", {{"Output Mode", c.outputMode}}}});
    ASSERT_EQ(feed(c.stream), 0u);
    EXPECT_EQ(rec_->dwPageNo, c.pages);
    finish();
    EXPECT_EQ(outputFiles(), c.files);
    for (const std::string& f : c.files) expectPage(f, bw);
    EXPECT_EQ(pageFilesLeft(), 0u);
  }
}

TEST_F(PagesTest, ARecordShorterThanItsLetterNeedsReadsNothingBeyondIt) {
  // "g" with one byte, "a" with none, then the job end: nothing breaks and
  // nothing is written.
  std::vector<uint8_t> s = {0x1B, '\'', '1', 0x1B, 2, 0, 'g', 5, 0x1B, 1, 0, 'a', 0x1B, 0, 0, 0};
  start({{"Option", {{"Exe SW", "2"}}}});
  ASSERT_EQ(feed(s), 0u);
  EXPECT_EQ(rec_->PgImgInfo.dwNumHPxl, 5u);
  EXPECT_EQ(rec_->dwInJob, 0u);
  EXPECT_TRUE(outputFiles().empty());
}

TEST_F(PagesTest, PagesThatCannotFitAreRefusedBeforeAnythingIsMade) {
  struct Case {
    uint16_t width, height;
    bool colour;
  };
  for (const Case& c : {Case{65535, 65535, true}, Case{100, 0, false}}) {
    start({{"Option", {{"Exe SW", "2"}}}});
    std::vector<uint8_t> s = {0x1B, '\'', '1', 0x1B, 2, 0, 'j', static_cast<uint8_t>(c.colour ? 4 : 0),
                              0x1B, 5,    0,   'g'};
    for (uint16_t v : {c.width, c.height}) plat::bytes::appendLe16(s, v);
    for (int b : {0x1B, 4, 0, int('h'), 2, 0xFF, 0xFF}) s.push_back(static_cast<uint8_t>(b));
    EXPECT_EQ(feed(s), 59u);
    EXPECT_EQ(pageFilesLeft(), 0u);
    EXPECT_EQ(rec_->PgImg.lpData, 0u);
    finish();
  }
}

// Runs `work` in a child whose `folder` is a disk of `bytes` (a file system
// of its own): what it returned, or -1 where no such disk can be made.
int onASmallDisk(const std::string& folder, size_t bytes, const std::function<int()>& work) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
      // This user as root of a user namespace, so that files it makes
      // keep their owner.
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !testkit::writeFile("/proc/self/setgroups", "deny") ||
          !testkit::writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !testkit::writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        ::_exit(255);
    } else if (::unshare(CLONE_NEWNS) != 0) {
      ::_exit(255);
    }
    const std::string size = "size=" + std::to_string(bytes);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
      ::_exit(255);
    ::_exit(work());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 254;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

// A page that cannot be written whole (its disk is full) fails the page
// with the code of a full disk, by every writer: no file cut short is left
// for a reader to take as the page, and the job reports the error.
TEST_F(PagesTest, APageThatCannotBeWrittenWholeFailsAsADiskFullAndLeavesNoFile) {
  // Two colour pages of 19 254 bytes each as BMP, or two TIFF pages of
  // noise of about 18 000 bytes: the disk holds one.
  const struct {
    const char* exeSw;
    const char* first;  // the first page's file, whole
    std::vector<StreamPage> pages;
  } cases[] = {
      {"2", "Scan.00001.bmp", {{testkit::colourPage(80, 80, 3)}, {testkit::colourPage(80, 80, 4)}}},
      {"0", "Scan.00001.tif", {{testkit::noisePage({240, 300}, 3)}, {testkit::noisePage({240, 300}, 4)}}},
      // A third page: its request finds Converter gone after the second.
      {"1",
       "Scan.00001.tif",
       {{testkit::noisePage({240, 300}, 5)}, {testkit::noisePage({240, 300}, 6)}, {testkit::noisePage({240, 300}, 7)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("Exe SW ") + c.exeSw);
    start({{"Option", {{"Exe SW", c.exeSw}}}, {"Store", {{"Format", "3"}, {"Compress", "1"}}}});
    const bool converter = std::string(c.exeSw) == "1";
    if (converter) capturetest::installDriverFiles();
    const int ended = onASmallDisk(out_, 32768, [&] {
      // Converter sees the small disk only when started on this side.
      if (converter && capture::ccInitSpConvert(rec_) != 0) return 16;
      uint32_t err = feed(capturetest::jobStream(c.pages));
      // Converter's last page shows in its exit code at the job's end.
      if (converter) {
        const uint32_t last = capture::ccExitSpConvert(rec_);
        if (err == 0) err = last;
      }
      const bool onlyFirst = outputFiles() == std::vector<std::string>{c.first};
      std::error_code ec;
      const bool whole = std::string(c.first).ends_with(".tif") || fs::file_size(out(c.first), ec) == 54 + 80 * 240;
      return (err == CC_ERROR_NO_SPACE ? 0 : 1) | (onlyFirst ? 0 : 2) | (whole ? 0 : 4) |
             (pageFilesLeft() == 0 ? 0 : 8);
    });
    if (ended == -1) GTEST_SKIP() << "no file system of its own can be made here";
    EXPECT_EQ(ended, 0)
        << "1: not failed with 59, 2: other files left, 4: the first page not whole, 8: page files left, "
           "16: Converter did not start";
    finish();
  }
}

// The job's pages filled the disk: the status file still tells how the job
// ended (59, the disk is full), not the running job its start wrote.
TEST_F(PagesTest, TheEndOfAJobWhosePagesFilledTheDiskIsStillInItsStatusFile) {
  start({{"Signal", {{"Object Name", "Full"}}}});
  const std::string sts = out("Full.STS");
  const int ended = onASmallDisk(out_, 16384, [&] {
    if (capture::ccWriteStatusInfo(rec_) != 0) return 1;
    plat::file::File filler;
    if (filler.create(out("pages")) != plat::file::Status::Ok) return 1;
    const std::vector<uint8_t> block(4096, 0x55);
    for (uint64_t at = 0; filler.writeAt(at, block.data(), block.size()) == plat::file::Status::Ok;) at += block.size();
    rec_->lStatus = CC_STATUS_ERROR;
    rec_->lErrorCode = CC_ERROR_NO_SPACE;
    if (capture::ccWriteStatusInfo(rec_) != 0) return 2;
    const std::vector<std::string> lines = capturetest::iniLines(sts);
    return lines.size() == 8 && lines[0] == "Status/Status=3" && lines[1] == "Status/Error Status=59" ? 0 : 4;
  });
  if (ended == -1) GTEST_SKIP() << "no file system of its own can be made here";
  EXPECT_EQ(ended, 0) << "1: the start's status not written, 2: the end's not written, 4: not the end's keys";
}

// A job killed mid-page leaves its page files in the temporary folder,
// where the viewer keeps files of the same prefix.  The next job's sweep
// takes only the files of processes that have ended: neither a file that no
// capture job made nor one of a job still running.
TEST_F(PagesTest, TheSweepTakesOnlyThePageFilesOfEndedJobs) {
  const std::string temp = plat::folders::tempFolder();
  std::string viewerFile;
  plat::file::File viewer;
  ASSERT_EQ(plat::file::createTemp(temp, "~Zel", viewerFile, viewer), plat::file::Status::Ok);
  viewer.close();
  uint32_t file = 0, mapping = 0;
  std::string running;
  ASSERT_EQ(capture::GenCreateMapFile(file, mapping, running, 4096), 0);

  start({{"Option", {{"Exe SW", "0"}}}});
  std::vector<uint8_t> job = capturetest::jobStream({{testkit::noisePage({64, 64}, 5)}});
  job.resize(job.size() / 2);
  const pid_t child = ::fork();
  if (child == 0) {
    // Inside the page: its file is made and mapped.
    if (feed(job) != 0 || pageFilesLeft() != 3) ::_exit(1);
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  ASSERT_EQ(pageFilesLeft(), 3u);

  const std::vector<std::string> removed = capture::removeLeftPageFiles();
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_NE(removed[0], viewerFile);
  EXPECT_NE(removed[0], running);
  EXPECT_TRUE(fs::exists(viewerFile));
  EXPECT_TRUE(fs::exists(running));
  // Its note went with it: a second sweep finds nothing.
  EXPECT_TRUE(capture::removeLeftPageFiles().empty());
  capture::GenCloseMapFile(file, mapping, running, true);
  plat::file::remove(viewerFile);
  EXPECT_EQ(pageFilesLeft(), 0u);
}

// A job killed while it closes one of its two page files (before the
// file's removal, before the note's write, between its write and its cut)
// leaves a note that still lists every page file left: the sweep takes
// them all.
TEST_F(PagesTest, AJobKilledWhileItsNoteChangesLeavesItsPagesToTheSweep) {
  for (const auto& [step, left] : {std::pair{"1", 2u}, std::pair{"2", 1u}, std::pair{"3", 1u}}) {
    SCOPED_TRACE(std::string("step ") + step);
    std::fflush(nullptr);
    const pid_t job = ::fork();
    if (job == 0) {
      uint32_t file[2] = {}, mapping[2] = {};
      std::string path[2];
      for (int i = 0; i < 2; ++i)
        if (capture::GenCreateMapFile(file[i], mapping[i], path[i], 4096) != 0) ::_exit(1);
      ::setenv("NORVALENT_CRASH_AT", step, 1);
      plat::crashCountFromHere();
      capture::GenCloseMapFile(file[1], mapping[1], path[1], true);
      ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(job, &status, 0), job);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_EQ(pageFilesLeft(), left);
    EXPECT_EQ(capture::removeLeftPageFiles().size(), left);
    EXPECT_EQ(pageFilesLeft(), 0u);
  }
}

// Output Mode 999 takes a whole job and makes no file by design: its end
// is a job done, not a job that began no page.
TEST_F(PagesTest, AJobOfOutputMode999EndsAsDoneWithoutFiles) {
  start({{"Option", {{"Exe SW", "2"}}}, {"Store", {{"Output Mode", "999"}}}, {"Signal", {{"Object Name", "Dropped"}}}});
  ASSERT_EQ(feed(capturetest::jobStream(twoSmallPages())), 0u);
  capture::ccDrvSplClose(std::exchange(rec_, nullptr));
  const std::string sts = out("Dropped.STS");
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), CC_STATUS_DONE);
  EXPECT_EQ(plat::profile::getInt("Status", "Error Status", -1, sts), 0);
  EXPECT_EQ(plat::profile::getInt("Store", "Page Count", -1, sts), 0);
  EXPECT_EQ(outputFiles(), std::vector<std::string>{"Dropped.STS"});
}

TEST_F(PagesTest, InProcessWriterMakesFilesOfEachFormat) {
  const testkit::Page bw = testkit::textPage({300, 120}, 5);
  const testkit::Page colour = testkit::colourPage(90, 70, 11);
  const std::vector<uint8_t> s = capturetest::jobStream({{bw, 200, 200}, {colour, 150, 150}}, {.blockBytes = 999});
  struct Case {
    const char* format;
    std::vector<std::string> files;
    bool exact;
  };
  // A name with a dot takes the library's extension, and the page files
  // the format's after it.
  for (const Case& c : {Case{"3", {"Scan.tif.00001.tif", "Scan.tif.00002.tif"}, true},
                        Case{"8", {"Scan.png.00001.png", "Scan.png.00002.png"}, true},
                        Case{"7", {"Scan.jpg.00001.jpg", "Scan.jpg.00002.jpg"}, false}}) {
    SCOPED_TRACE(c.format);
    fs::remove_all(rootPath("out"));
    start({{"Option", {{"Exe SW", "0"}}}, {"Store", {{"Format", c.format}, {"Output File", "Scan.x"}}}});
    ASSERT_EQ(feed(s), 0u);
    finish();
    ASSERT_EQ(outputFiles(), c.files);
    if (c.exact) {
      expectPage(c.files[0], bw);
      expectPage(c.files[1], colour);
    } else {
      testkit::Page got;
      ASSERT_TRUE(capturetest::decodeFile(out(c.files[1]), got));
      EXPECT_EQ(got.width, colour.width);
      EXPECT_EQ(got.height, colour.height);
    }
  }
}

TEST_F(PagesTest, MainAndLowResolutionImages) {
  const testkit::Page bw = testkit::textPage({400, 200}, 5);
  const testkit::Page colour = testkit::colourPage(200, 100, 4);
  const std::vector<uint8_t> s = capturetest::jobStream({{bw, 200, 200}, {colour, 200, 200}});
  start({{"Option", {{"Exe SW", "2"}}}, {"Store", {{"Output Mode", "3"}, {"Resolution", "100"}}}});
  ASSERT_EQ(feed(s), 0u);
  finish();
  EXPECT_EQ(outputFiles(),
            (std::vector<std::string>{"Scan.00001.bmp", "Scan.00002.bmp", "Scan_s.00001.bmp", "Scan_s.00002.bmp"}));
  struct Want {
    const char* file;
    int width, height;
  };
  // Black and white keeps its resolution in the main file; colour is
  // converted.  The low-resolution copies default to 100 dpi for the
  // black-and-white job's page and stay at 100 once set.
  for (const Want& w : {Want{"Scan.00001.bmp", 400, 200}, Want{"Scan_s.00001.bmp", 200, 100},
                        Want{"Scan.00002.bmp", 100, 50}, Want{"Scan_s.00002.bmp", 100, 50}}) {
    testkit::Page got;
    ASSERT_TRUE(capturetest::decodeFile(out(w.file), got)) << w.file;
    EXPECT_EQ(got.width, w.width) << w.file;
    EXPECT_EQ(got.height, w.height) << w.file;
  }
  expectPage("Scan.00001.bmp", bw);
}

}  // namespace
