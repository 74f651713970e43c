// The job matrix: rows from comma lists, marks and releases by owner, and
// the capability table files.
#include "job_matrix.h"

#include <mfp/command_block.h>

#include <testkit/fixture.h>

#include <plat/path.h>
#include <plat/text.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using switchboard::JobMatrix;
using switchboard::JobOwners;

constexpr int32_t kA = 1001, kB = 1002;

TEST(JobMatrixRows, CommaListsSetTheirKinds) {
  struct Case {
    const char* text;
    std::vector<int> kinds;
  } cases[] = {
      {"", {0}},                                                  // an empty setting is one empty item: kind 0
      {"5,12", {5, 12}}, {" 3, 4", {3, 4}}, {"1,,2", {0, 1, 2}},  // an empty item sets kind 0
      {"6,", {0, 6}},                                             // so does a trailing comma
      {"13,99,7", {7}},                                           // kinds above 12 are ignored
      {"8x,9", {8, 9}},                                           // conversion stops at the first non-digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JobMatrix m;
    m.count = switchboard::kJobKinds;
    switchboard::MatrixRowFromText(m, 3, c.text);
    std::vector<int> got;
    for (int j = 0; j < switchboard::kJobKinds; ++j)
      if (m.allowed[3][j]) got.push_back(j);
    EXPECT_EQ(got, c.kinds);
  }
}

class JobMatrixCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(demand_, 0, sizeof demand_);
    matrix_.count = switchboard::kJobKinds;
  }
  int check(uint16_t code, int32_t pid, uint32_t channel = 0, uint16_t kind = 0) {
    return switchboard::MfpMatrixCheck(matrix_, code, channel, kind, pid, owners_);
  }
  alignas(4) uint8_t demand_[128];
  JobOwners owners_{demand_};
  JobMatrix matrix_;
};

TEST_F(JobMatrixCheckTest, EmptyMatrixLetsOnlyTheOwnerGoOn) {
  EXPECT_EQ(check(mfp::MemoryScan, kA), 0);
  EXPECT_EQ(owners_.get(6), kA);
  EXPECT_EQ(check(mfp::DirectScan, kB), 7);  // busy 135 = 128 + 6 + 1
  EXPECT_EQ(check(mfp::MemoryScan, kA), 0);
  EXPECT_EQ(check(mfp::StartSession, kB), 0);           // no kind: always allowed
  switchboard::MfpMatrixRelease(matrix_, kA, owners_);  // the port close of A
  EXPECT_EQ(owners_.get(6), 0);
  EXPECT_EQ(check(mfp::DirectScan, kB), 0);
}

TEST_F(JobMatrixCheckTest, RowsAllowKindsBesideARunningOne) {
  switchboard::MatrixRowFromText(matrix_, 6, "5,12");
  ASSERT_EQ(check(mfp::MemoryScan, kA), 0);
  EXPECT_EQ(check(mfp::DirectScan, kB), 0);
  EXPECT_EQ(owners_.get(5), kB);
  // Kind 5 now runs too, and its empty row forbids the enquiry.
  EXPECT_EQ(check(mfp::EnquiryStatus, kB), 6);
}

TEST_F(JobMatrixCheckTest, KindsOfChannelsAndReleasesByCommand) {
  EXPECT_EQ(check(mfp::DirectChOpen, kA, 0x80000000u, 2), 0);
  EXPECT_EQ(owners_.get(2), kA);
  EXPECT_EQ(check(mfp::DirectChOpen, kB, 1024), 3);
  EXPECT_EQ(check(mfp::DirectChOpen, kB, 0x1234), 0);  // no kind
  EXPECT_EQ(check(mfp::JobStatus, kA), 0);             // frees A's channel kinds
  EXPECT_EQ(owners_.get(2), 0);
  EXPECT_EQ(check(mfp::DirectScan, kA), 0);
  EXPECT_EQ(check(mfp::PageTransferRequest, kB), 0);  // not the owner: allowed, nothing changes
  EXPECT_EQ(owners_.get(5), kA);
  EXPECT_EQ(check(mfp::PageTransferRequest, kA), 0);  // the owner: released and marked again
  EXPECT_EQ(owners_.get(5), kA);
  EXPECT_EQ(check(mfp::JobStatus, kA), 0);
  EXPECT_EQ(owners_.get(5), 0);
  // ListFiles is tested against the download kind without marking it.
  EXPECT_EQ(check(mfp::ListFiles, kA), 0);
  EXPECT_EQ(owners_.get(8), 0);
  EXPECT_EQ(check(mfp::MemoryDownload, kA), 0);
  EXPECT_EQ(check(mfp::MemorySend, kA), 0);  // releases A's download first
  EXPECT_EQ(owners_.get(8), 0);
  EXPECT_EQ(owners_.get(9), kA);
}

class CapaTableTest : public testkit::SuiteRootTest {};

TEST_F(CapaTableTest, ParameterBytesAreWrittenOnlyWhenWanted) {
  mfp::MfpPortBlock port{};
  plat::text::copyToBuffer(port.LogDirectory, sizeof port.LogDirectory, rootPath(""));
  std::vector<uint8_t> frame(4 + 8 + 3000 + 1);
  std::vector<uint8_t> params(3000);
  for (size_t i = 0; i < params.size(); ++i) params[i] = static_cast<uint8_t>(i * 7);
  mfp::SealFrame(frame.data(), 1, mfp::PutCommandBlock(frame.data(), 4, 0, 0, params.data(), 3000));
  port.lpsLocBuf = frame.data();
  const std::string file = plat::path::join(rootPath(""), "LCAPA.TBL");
  EXPECT_EQ(switchboard::WriteLocalCapaTable(port, frame.size()), 0);
  EXPECT_FALSE(plat::path::exists(file));  // OutputTimer 0: nothing written
  port.OutputTimer = 30;
  ASSERT_EQ(switchboard::WriteLocalCapaTable(port, frame.size()), 0);
  const std::string got = testkit::readFile(file);
  EXPECT_EQ(got, std::string(params.begin(), params.end()));  // all P bytes, past 2061
  EXPECT_EQ(switchboard::WriteExtCapaTable(port, 0), -2);     // nothing cached
}

}  // namespace
