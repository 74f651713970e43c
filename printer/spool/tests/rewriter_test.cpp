#include "job_builder.h"
#include "rewriter.h"

#include <gtest/gtest.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <testkit/fixture.h>

namespace {

namespace spool = plat::spool;
using jobtest::JobSpec;
using jobtest::PageSpec;

class RewriterTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    port_ = rootPath("port.prn");
    ASSERT_EQ(spool::addPort(spool::kLocalMonitor, port_), 0u);
  }
  spool::Handle openPort() {
    spool::Handle h = nullptr;
    EXPECT_EQ(spool::backend::openPortOutput("Printer", port_, 1, "job", h), 0u);
    return h;
  }
  // Runs the rewriter over a job file; the port's bytes.
  std::vector<uint8_t> rewrite(const std::vector<uint8_t>& job, int* result, int* error) {
    const std::string file = rootPath("fax-job");
    EXPECT_TRUE(testkit::writeFile(file, std::string(job.begin(), job.end())));
    spool::Handle h = openPort();
    const int deleteFile = 1;
    *error = 0;
    *result = KVS_DllCall(file.c_str(), &h, &deleteFile, error);
    EXPECT_FALSE(plat::path::exists(file));
    spool::closePrinter(h);
    const std::string out = testkit::readFile(port_);
    return {out.begin(), out.end()};
  }
  std::string port_;
};

std::vector<PageSpec> pages(std::initializer_list<uint8_t> paper) {
  std::vector<PageSpec> p;
  for (uint8_t k : paper) p.push_back({k});
  return p;
}

TEST_F(RewriterTest, CopiesCollationOrderAndPairs) {
  struct Case {
    int copies, t, s, u;
    std::vector<PageSpec> pages;
    const char* expected;
  } cases[] = {
      {2, 0, 1, 0, pages({20, 21, 20}), "jabklMmC0k1k2DjabklMmC0k1k2D$"},
      {2, 0, 0, 0, pages({20, 21, 20}), "jabklMmC00k11k22D$"},
      {1, 1, 0, 0, pages({20, 21, 22}), "jabklMmC2k1k0D$"},
      {2, 1, 1, 0, pages({20, 21}), "jabklMmC1k0DjabklMmC1k0D$"},
      {1, 0, 0, 1, pages({20, 20, 20, 20, 20}), "jabklMmC01234D$"},
      {2, 0, 0, 1, pages({20, 20, 20, 20, 20}), "jabklMmC0101232344D$"},
      {3, 0, 0, 0, pages({20}), "jabklMmC000D$"},
  };
  for (const auto& c : cases) {
    const JobSpec spec = jobtest::jobOf(c.copies, c.t, c.s, c.u, c.pages);
    int result = 0, error = 0;
    const auto out = rewrite(jobtest::buildJob(spec), &result, &error);
    EXPECT_EQ(result, 1) << c.expected << " error " << error;
    std::string header;
    EXPECT_EQ(jobtest::tokens(out, &header), c.expected);
    // The header is 40 bytes and always says one copy.
    ASSERT_GE(out.size(), 40u);
    EXPECT_EQ(header.substr(0, 10), c.u ? "c1tso1d3u1" : "c1tso1d3u0");
    EXPECT_EQ(out[23], 'o');
    EXPECT_EQ(out[24], 1);
  }
}

TEST_F(RewriterTest, OptionalRecordsAndTextAroundTheJob) {
  JobSpec spec;
  spec.withW = true;
  spec.jobText = "Quarterly report";
  spec.headerText = "\x1B%-12345X@PJL JOB\n";
  spec.trailerText = "\x1B%-12345X";
  int result = 0, error = 0;
  auto out = rewrite(jobtest::buildJob(spec), &result, &error);
  ASSERT_EQ(result, 1) << error;
  std::string header;
  EXPECT_EQ(jobtest::tokens(out, &header), "[\x1B%-12345X@PJL JOB\n]jabklMmC0D$[\x1B%-12345X]");
  EXPECT_NE(header.find("w5"), std::string::npos);
  EXPECT_NE(header.find('A'), std::string::npos);
  EXPECT_EQ(header.find('x'), std::string::npos);  // only what the job carried

  // A job text of more than 32 bytes is not carried.
  spec.jobText = std::string(40, 'x');
  out = rewrite(jobtest::buildJob(spec), &result, &error);
  header.clear();
  jobtest::tokens(out, &header);
  EXPECT_EQ(header.find('A'), std::string::npos);
}

TEST_F(RewriterTest, MalformedJobsAreRefusedAndDeleted) {
  int result = 0, error = 0;
  JobSpec noM;
  noM.withM = false;
  EXPECT_TRUE(rewrite(jobtest::buildJob(noM), &result, &error).empty());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, rewriter::kErrMalformed);

  auto cut = jobtest::buildJob(JobSpec{});
  cut.resize(cut.size() - 10);
  rewrite(cut, &result, &error);
  EXPECT_EQ(error, rewriter::kErrMalformed);

  auto badStart = jobtest::buildJob(JobSpec{});
  badStart[1] = 'X';
  rewrite(badStart, &result, &error);
  EXPECT_EQ(error, rewriter::kErrMalformed);

  JobSpec many;
  many.pages.assign(rewriter::kMaxPages + 1, PageSpec{});
  rewrite(jobtest::buildJob(many), &result, &error);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, rewriter::kErrTooManyPages);

  spool::Handle h = openPort();
  const int deleteFile = 1;
  EXPECT_EQ(KVS_DllCall(rootPath("missing").c_str(), &h, &deleteFile, &error), 0);
  EXPECT_EQ(error, rewriter::kErrTooFewArguments);  // the delete's error wins
  spool::closePrinter(h);
}

// The spooler module itself, loaded by name as the backend loads it.
class SpoolerModuleTest : public RewriterTest {
 protected:
  using StartDoc = void* (*)(void*, uint32_t);
  using Write = int (*)(void*, void*, uint32_t, uint32_t*);
  using Simple = void (*)(void*);

  std::vector<uint8_t> run(const std::vector<uint8_t>& stream, size_t piece, bool* allOk) {
    plat::Library lib = plat::Library::load("QTXLCUP.DLL");
    EXPECT_TRUE(lib) << lib.error();
    auto start = lib.function<StartDoc>("DrvSplStartDoc");
    auto write = lib.function<Write>("DrvSplWritePrinter");
    auto endDoc = lib.function<Simple>("DrvSplEndDoc");
    auto close = lib.function<Simple>("DrvSplClose");
    spool::Handle h = openPort();
    void* record = start(h, 7);
    *allOk = true;
    for (size_t at = 0; at < stream.size(); at += piece) {
      std::vector<uint8_t> chunk(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                 stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + piece)));
      uint32_t written = 0;
      if (!write(record, chunk.data(), static_cast<uint32_t>(chunk.size()), &written)) *allOk = false;
      EXPECT_EQ(written, chunk.size());
    }
    endDoc(record);
    close(record);
    spool::closePrinter(h);
    const std::string out = testkit::readFile(port_);
    return {out.begin(), out.end()};
  }
};

TEST_F(SpoolerModuleTest, TheJobEndIsFoundAnywhereAndTextAfterItFollows) {
  JobSpec spec;
  spec.copies = 2;
  spec.trailerText = "\x1B%-12345X";
  const auto job = jobtest::buildJob(spec);
  for (size_t piece : {1, 5, 64, 4096}) {
    bool ok = false;
    const auto out = run(job, piece, &ok);
    EXPECT_TRUE(ok) << piece;
    EXPECT_EQ(jobtest::tokens(out), "jabklMmC00D$[\x1B%-12345X]") << piece;
  }
}

TEST_F(SpoolerModuleTest, OtherStreamsReachThePortUnchanged) {
  // A firmware stream: a job start, an "h" record with the header, the
  // file's bytes (ESC 00 00 among them) and the job end.
  std::vector<uint8_t> firmware = {0x1B, 0x27, 0x31, 0x1B, 0x05, 0x00, 0x68, 0x02, 'F', 'W', '!'};
  for (int i = 0; i < 3000; ++i) firmware.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0x1B : 0));
  firmware.insert(firmware.end(), {0x1B, 0x00, 0x00});
  bool ok = false;
  EXPECT_EQ(run(firmware, 700, &ok), firmware);
  EXPECT_TRUE(ok);

  // A renderer job cut short still reaches the port as it is.
  auto cut = jobtest::buildJob(JobSpec{});
  cut.resize(cut.size() - 6);
  EXPECT_EQ(run(cut, 100, &ok), cut);
}

}  // namespace
