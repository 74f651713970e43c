// The page decoding against the simulated scanner's pages: every coding and
// format, 1, 7 or all lines per call, page data split at awkward places,
// compared pixel for pixel with the source; and the failures.
#include "fake_steps.h"

#include <gtest/gtest.h>
#include <plat/bytes.h>

#include <cstring>
#include <string>

namespace scanproto::testing {
namespace {

using devsim::ScanCoding;

struct DecodeCase {
  const char* name;
  int type;
  ScanCoding coding;
  int width;
  std::vector<uint32_t> chunks;
};

const DecodeCase kDecodeCases[] = {
    {"raw_bilevel_1727", 0, ScanCoding::Raw, 1727, {1000, 7, 333}},
    {"mh_bilevel", 0, ScanCoding::MH, 1728, {997, 1, 64}},
    {"mr_bilevel_odd", 0, ScanCoding::MR, 1001, {200, 3}},
    {"mmr_bilevel", 0, ScanCoding::MMR, 2480, {4096, 5}},
    {"jbig_bilevel", 0, ScanCoding::JBIG, 1730, {50, 9, 1000}},
    {"raw_grey", 7, ScanCoding::Raw, 333, {1000, 1, 77}},
    {"mh_grey", 7, ScanCoding::MH, 200, {500, 3}},
    {"mmr_grey", 7, ScanCoding::MMR, 123, {800}},
    {"jbig_grey", 7, ScanCoding::JBIG, 100, {30, 1000}},
    {"jpeg_grey", 7, ScanCoding::JPEG, 301, {700, 13}},
    {"mh_8colour", 8, ScanCoding::MH, 301, {250, 11}},
    {"jbig_8colour", 8, ScanCoding::JBIG, 200, {400}},
    {"raw_colour", 22, ScanCoding::Raw, 211, {1000, 2, 633, 634}},
    {"jpeg_colour", 22, ScanCoding::JPEG, 257, {1200, 9}},
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {
 protected:
  void TearDown() override { RemoveFake(); }
};

TEST_P(DecodeTest, SameLinesWhateverTheLinesPerCall) {
  const DecodeCase& c = GetParam();
  devsim::ScanSetup setup;
  setup.imageType = c.type;
  setup.coding = c.coding;
  setup.width = c.width;
  setup.height = 41;
  setup.chunks = c.chunks;
  setup.seed = 7;
  size_t lineBytes = 0;
  std::vector<uint8_t> expected = devsim::expectedLines(setup, 0, lineBytes);
  if (c.coding == ScanCoding::JPEG) {
    lineBytes = size_t(c.width) * (c.type == 22 ? 3 : 1);
    uint32_t n = 0;
    expected = DecodeJpegDirect(devsim::encodePage(setup, 0), static_cast<uint32_t>(lineBytes), n);
    ASSERT_EQ(n, 41u);
  }
  ASSERT_FALSE(expected.empty());
  for (uint32_t per : {1u, 7u, 41u}) {
    SCOPED_TRACE("lines per call " + std::to_string(per));
    FakeScan fake;
    fake.setup = setup;
    InstallFake(fake);
    const PageRead r = ReadPage(ParaFor(setup), per, static_cast<uint32_t>(lineBytes), per);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.nextPage, 0u);
    ASSERT_EQ(r.lineCount, 41u);
    EXPECT_TRUE(r.lines == expected) << "lines differ";
    EXPECT_EQ(fake.jobStatusCalls, 1);
    RemoveFake();
  }
}

INSTANTIATE_TEST_SUITE_P(Codings, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DecodeEdgeTest : public ::testing::Test {
 protected:
  void TearDown() override { RemoveFake(); }
  devsim::ScanSetup setup;
  FakeScan fake;
  void install(uint32_t kilobytes = 32) {
    fake.setup = setup;
    InstallFake(fake, kilobytes);
  }
};

TEST_F(DecodeEdgeTest, JbigOneLinePerCallStoresExactlyOneLineEachCall) {
  setup.coding = ScanCoding::JBIG;
  setup.width = 640;
  setup.height = 9;
  install();
  size_t lineBytes = 0;
  const std::vector<uint8_t> expected = devsim::expectedLines(setup, 0, lineBytes);
  ASSERT_EQ(PtlCtlReqPgScan(std::make_unique<PtlPageInfo>().get()), 1);
  std::vector<uint8_t> got;
  PtlScanPara para = ParaFor(setup);
  for (int i = 0; i < 9; ++i) {
    std::vector<uint8_t> line(lineBytes);
    PtlScanData d{1, 0, {line.data(), uint32_t(lineBytes), 1}, 0};
    const int r = PtlCtlGetScanData(&para, &d);
    ASSERT_EQ(d.StrLines, 1u) << "call " << i;
    EXPECT_EQ(r, i == 8 ? 1 : 0);
    got.insert(got.end(), line.begin(), line.end());
  }
  EXPECT_TRUE(got == expected);
}

TEST_F(DecodeEdgeTest, WiderCallerLinesKeepTheirOtherBytesAndShortOnesAreNotOverrun) {
  setup.imageType = 22;
  setup.width = 50;
  setup.height = 6;
  setup.chunks = {31};
  install();
  size_t lineBytes = 0;
  const std::vector<uint8_t> expected = devsim::expectedLines(setup, 0, lineBytes);
  // 20 bytes short of the 150 a line needs: the rest of each line is dropped.
  const uint32_t shortLine = 130;
  const PageRead r = ReadPage(ParaFor(setup), 6, shortLine, 6);
  ASSERT_EQ(r.lineCount, 6u);
  for (int y = 0; y < 6; ++y)
    EXPECT_EQ(0, std::memcmp(r.lines.data() + y * shortLine, expected.data() + y * lineBytes, 129)) << y;

  RemoveFake();
  setup.imageType = 0;
  setup.coding = ScanCoding::Raw;
  setup.width = 64;
  fake = FakeScan{};
  install();
  // Raw bilevel into lines of 5 bytes: each line still takes its 8 data
  // bytes, so the next line starts in its place.
  const std::vector<uint8_t> bilevel = devsim::expectedLines(setup, 0, lineBytes);
  const PageRead b = ReadPage(ParaFor(setup), 6, 5, 6);
  ASSERT_EQ(b.lineCount, 6u);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(0, std::memcmp(b.lines.data() + y * 5, bilevel.data() + y * 8, 5)) << y;
}

TEST_F(DecodeEdgeTest, TwoPagesAndTheEndOfTheJob) {
  setup.coding = ScanCoding::MMR;
  setup.width = 300;
  setup.height = 20;
  setup.pages = 2;
  setup.chunks = {101};
  install();
  PageRead first = ReadPage(ParaFor(setup), 8, 38, 8);
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(first.nextPage, 1u);
  EXPECT_EQ(fake.jobStatusCalls, 0);
  PageRead second = ReadPage(ParaFor(setup), 8, 38, 8);
  EXPECT_EQ(second.result, 1);
  EXPECT_EQ(second.nextPage, 0u);
  EXPECT_EQ(fake.jobStatusCalls, 1);
  size_t lineBytes = 0;
  EXPECT_TRUE(second.lines == devsim::expectedLines(setup, 1, lineBytes));
}

// The rest of a page past the asked length is fetched and dropped, also
// when its end comes late; a page that goes on past every bound fails the
// scan instead of holding it for ever.
TEST_F(DecodeEdgeTest, ShorterAreaDropsTheRestOfThePage) {
  for (const int endsAt : {0, 1000, 200000}) {
    fake = FakeScan{};
    fake.endsAtTransfer = endsAt;
    setup.coding = ScanCoding::MH;
    setup.width = 256;
    setup.height = 30;
    setup.chunks = {64};
    install();
    PtlScanPara para = ParaFor(setup);
    para.Area.Length = 10;
    const PageRead r = ReadPage(para, 4, 32, 4);
    EXPECT_EQ(r.result, endsAt < 200000 ? 1 : -1) << endsAt;
    EXPECT_EQ(r.lineCount, 12u) << endsAt;                    // the call that passes the length stores what it decoded
    EXPECT_EQ(fake.page, endsAt < 200000 ? 1 : 0) << endsAt;  // every piece of an ending page was fetched
    EXPECT_LE(fake.transfers, endsAt == 0 ? 100 : std::min(endsAt, 70000)) << endsAt;
    EXPECT_FALSE(state().decode.held);
    RemoveFake();
  }
}

TEST_F(DecodeEdgeTest, MemoryScanErasesTheDocumentOnlyWhenSet) {
  for (uint32_t erase : {1u, 0u}) {
    setup.height = 5;
    fake = FakeScan{};
    install();
    state().table->ScanType = 2;
    state().table->sys.port.EraseFileSetting = erase;
    const PageRead r = ReadPage(ParaFor(setup), 5, 216, 5);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(fake.eraseCalls, erase ? 1 : 0);
    RemoveFake();
  }
}

TEST_F(DecodeEdgeTest, FailuresGiveMinusOneAndReleaseTheWorkAreas) {
  // A transfer that fails half-way.
  setup.coding = ScanCoding::MMR;
  setup.height = 40;
  setup.chunks = {50};
  fake.failTransferAt = 3;
  install();
  PageRead r = ReadPage(ParaFor(setup), 40, 216, 40);
  EXPECT_EQ(r.result, -1);
  EXPECT_FALSE(state().decode.held);
  EXPECT_EQ(state().table->ScanSize, 0);
  RemoveFake();

  // A job status with an error code turns a complete page into -1.
  fake = FakeScan{};
  fake.jobError = 1033;
  setup.coding = ScanCoding::Raw;
  setup.height = 3;
  install();
  EXPECT_EQ(ReadPage(ParaFor(setup), 3, 216, 3).result, -1);
  RemoveFake();

  // An 8-colour page in MMR, a type the decoders do not have, a colour
  // page coded MH: no decoder for them.
  struct Bad {
    int type;
    ScanCoding coding;
    uint32_t paraType;
  };
  for (const Bad b : {Bad{8, ScanCoding::MMR, 8}, Bad{0, ScanCoding::Raw, 5}, Bad{22, ScanCoding::MH, 22}}) {
    fake = FakeScan{};
    setup = devsim::ScanSetup{};
    setup.imageType = b.type == 22 ? 0 : b.type;
    setup.coding = b.coding;
    setup.height = 3;
    install();
    PtlScanPara para = ParaFor(setup);
    para.ImgType = b.paraType;
    EXPECT_EQ(ReadPage(para, 3, 1000, 3).result, -1) << b.paraType;
    RemoveFake();
  }
}

// A failed page leaves the status that names its cause: a transfer the
// link failed keeps its failure through a job status that tells nothing of
// its own; a page that failed here (a device that never ends it) leaves the
// job status's own failure, not a job without fault.
TEST_F(DecodeEdgeTest, AFailedPageKeepsTheStatusOfItsCause) {
  struct Case {
    const char* name;
    bool localFailure;  // else a transfer fails on the link
    int32_t transferLink;
    uint16_t jobError;
    int32_t jobLink;
    int status;
  };
  const Case cases[] = {
      {"SilentTransferThenAnsweredStatus", false, mfp::kLinkSilent, 0, mfp::kLinkCarried, -6},
      {"SilentTransferThenSilentStatus", false, mfp::kLinkSilent, 0xFFFF, mfp::kLinkSilent, -6},
      {"BrokenOffTransferThenDeviceCode", false, mfp::kLinkBrokenOff, 1033, mfp::kLinkCarried, -2},
      {"LocalFailureThenSilentStatus", true, mfp::kLinkCarried, 0xFFFF, mfp::kLinkSilent, -6},
      {"LocalFailureThenStackDown", true, mfp::kLinkCarried, 0xFFFF, mfp::kLinkStackDown, kPtlStatusStackDown},
  };
  for (const Case& c : cases) {
    fake = FakeScan{};
    setup = devsim::ScanSetup{};
    setup.coding = ScanCoding::MH;
    setup.width = 256;
    setup.height = 30;
    setup.chunks = {64};
    if (c.localFailure) {
      fake.endsAtTransfer = 200000;  // past the transfers a page's rest may take
    } else {
      fake.failTransferAt = 3;
      fake.transferLink = c.transferLink;
    }
    fake.jobError = c.jobError;
    fake.jobLink = c.jobLink;
    install();
    PtlScanPara para = ParaFor(setup);
    para.Area.Length = 10;
    EXPECT_EQ(ReadPage(para, 4, 32, 4).result, -1) << c.name;
    EXPECT_EQ(fake.jobStatusCalls, 1) << c.name;
    EXPECT_EQ(DevStatusOfTable(*state().table), c.status) << c.name;
    RemoveFake();
  }
}

TEST_F(DecodeEdgeTest, ZeroLinesAndMissingBuffers) {
  setup.height = 3;
  install();
  PtlPageInfo info{};
  ASSERT_EQ(PtlCtlReqPgScan(&info), 1);
  PtlScanPara para = ParaFor(setup);
  PtlScanData none{};
  EXPECT_EQ(PtlCtlGetScanData(&para, &none), 1);
  EXPECT_FALSE(state().decode.held);
  PtlScanData noBuffer{3, 0, {nullptr, 216, 3}, 0};
  EXPECT_EQ(PtlCtlGetScanData(&para, &noBuffer), -1);
  RemoveFake();
  EXPECT_EQ(PtlCtlGetScanData(&para, &none), -1);  // no table
}

TEST_F(DecodeEdgeTest, ShortSetUpAnswersAreCompleted) {
  // Ten parameter bytes: R, L, W, C and the emulation word; the page is
  // taken as bilevel with format 0x4000.
  setup.coding = ScanCoding::MH;
  setup.setupLength = 10;
  setup.height = 12;
  install();
  size_t lineBytes = 0;
  const PageRead r = ReadPage(ParaFor(setup), 12, 216, 12);
  EXPECT_EQ(r.result, 1);
  EXPECT_TRUE(r.lines == devsim::expectedLines(setup, 0, lineBytes));
  EXPECT_EQ(state().decode.page.imageType, 1);
  EXPECT_EQ(state().decode.page.format, 0x4000);
}

TEST(PageDescription, CompletionTable) {
  struct Row {
    std::vector<uint8_t> params;
    uint16_t type, format;
    uint32_t table;
  };
  auto words = [](std::initializer_list<uint16_t> w) {
    std::vector<uint8_t> v;
    for (uint16_t x : w) plat::bytes::appendLe16(v, x);
    return v;
  };
  const Row rows[] = {
      {words({4, 0x8000 | 10, 0x8000 | 100, 0x0001, 0}), 1, 0x4000, 0},
      {words({4, 0, 0, 0x2000, 0}), 1, 0x4001, 0},
      {words({4, 0, 0, 0x2000, 0, 0, 0, 0, 0x8002}), 0x8002, 0x5B02, 0},
      {words({4, 0, 0, 0, 0, 0, 0, 0, 0, 0x1234}), 1, 0x5234, 0},
      {words({4, 0, 0, 0x2000, 0, 0, 0, 0, 2, 0x5B00, 500}), 2, 0x5B00, 0},  // a table longer than the answer
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> setupBuffer(2061, 0);
    plat::bytes::putLe16(setupBuffer.data() + 6, static_cast<uint16_t>(r.params.size()));
    std::memcpy(setupBuffer.data() + 8, r.params.data(), r.params.size());
    const PageDescription d = CompletePageDescription(setupBuffer.data(), setupBuffer.size(), nullptr);
    EXPECT_EQ(d.imageType, r.type);
    EXPECT_EQ(d.format, r.format);
    EXPECT_EQ(d.tableLength, r.table);
  }
}

}  // namespace
}  // namespace scanproto::testing
