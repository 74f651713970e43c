// The codec test bench: every mode passes with the codec library, and the
// comparison's rules shown with a codec that changes what it decodes.
#include <cstring>

#include "codec_bench.h"
#include "support.h"

using pageglass::CodecEntries;
using pageglass::JbigOptions;
using pageglass::TestPattern;

namespace {

// A stand-in codec that stores the lines as they are and gives them back,
// changed where a test asks.
struct FakeCodec {
  // These two values are reported by every decode whatever bytes it copied, so a test can claim a
  // bad status or a short page while the pixels are intact.
  uint32_t decodeStatus = CODEC_DONE;
  uint32_t decodedLines = 1024;
  // tamperX counts bytes within a line, not pixels, and a negative value leaves the decoded page
  // alone. The mask is XORed in, so 0x80 on a byte of 00 gives 80.
  int tamperX = -1, tamperY = 0;
  uint8_t tamperMask = 0;
  std::vector<JbigOptions> seen;
};
FakeCodec fake;

uint32_t fakeCompress(PACK32CSTR* rec) {
  // Notes the options as the codec receives them. The initializer is positional, so it must follow
  // the field order of JbigOptions: AtX lands in atm and Reserved3 in extra.
  fake.seen.push_back({rec->TemplateLines, rec->AtX, rec->TypicalPred, rec->Reserved3, rec->StripeLines});
  // The pitch is in bits, hence the division by 8: a pitch of 1024 bits makes 128 bytes a line.
  // The caller's output buffer must hold the whole uncompressed page, as nothing shrinks here.
  const size_t bytes = size_t(rec->HeightIBuff) * rec->PitchIBuff / 8;
  std::memcpy(rec->lpCBuff, rec->lpIBuff, bytes);
  rec->lenCBuff = uint32_t(bytes);
  return rec->Command = CODEC_DONE;
}

uint32_t fakeDecompress(PACK32CSTR* rec) {
  // The length comes from szCBuff, so the page comes back whole when the caller has put the stored
  // length there.
  std::memcpy(rec->lpIBuff, rec->lpCBuff, rec->szCBuff);
  // Must follow the copy, which would overwrite the change. Lines are taken as 128 bytes: x=0, y=5
  // changes byte 640.
  if (fake.tamperX >= 0) rec->lpIBuff[size_t(fake.tamperY) * 128 + size_t(fake.tamperX)] ^= fake.tamperMask;
  rec->LineCount = fake.decodedLines;
  rec->LineIBuff = uint16_t(fake.decodedLines);
  return rec->Command = uint8_t(fake.decodeStatus);
}

CodecEntries fakeEntries() {
  CodecEntries e;
  e.compress = fakeCompress;
  e.decompress = fakeDecompress;
  return e;
}

}  // namespace

TEST(CodecBench, EveryModePassesWithTheCodecLibrary) {
  for (int command = 90; command <= 100; ++command) {
    SCOPED_TRACE(command);
    pageglass::Boxes owner;
    // Commands 90 and 91 show eight boxes more than the others, one for each combination of JBIG
    // options.
    pgtest::Boxes boxes(command <= 91 ? 19 : 11);
    JbigOptions jbig;
    RunCodecTestBench(pgtest::codec(), owner, jbig, command);
    std::vector<std::string> t = boxes.texts();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "コーデックテストは正常終了しました");
    for (const std::string& caption : boxes.captions()) EXPECT_EQ(caption, "TEST");
  }
}

TEST(CodecBench, ReportsTheSequenceAndKeepsTheJbigOptions) {
  fake = FakeCodec{};
  pageglass::Boxes owner;
  JbigOptions jbig;
  {
    pgtest::Boxes boxes(19);
    RunCodecTestBench(fakeEntries(), owner, jbig, 91);
    std::vector<std::string> t = boxes.texts();
    EXPECT_EQ(t[0], "ＪＢＩＧ（ＭＳＢ）のコーデックテストを開始します");
    EXPECT_EQ(t[1], "TPV=2, TPB=0, ATM=0, STRIP=128 --> OK");
    EXPECT_EQ(t[4], "TPV=2, TPB=1, ATM=15, STRIP=128 --> OK");
    EXPECT_EQ(t[8], "TPV=3, TPB=1, ATM=15, STRIP=128 --> OK");
    EXPECT_EQ(t[9], "ＦＦ／００パターンデータＯＫ");
    EXPECT_EQ(t[17], "ランダムデータＯＫ");
    EXPECT_EQ(t[18], "コーデックテストは正常終了しました");
  }
  // A following MH bench hands the options the JBIG bench left to the codec.
  fake.seen.clear();
  pgtest::Boxes boxes(11);
  RunCodecTestBench(fakeEntries(), owner, jbig, 92);
  ASSERT_EQ(fake.seen.size(), 9u);
  const JbigOptions& o = fake.seen.front();
  // These are not the options of the last combination reported: that one had ATM=15, while atm is
  // 0 here.
  EXPECT_EQ(o.templateLines, 3);
  EXPECT_EQ(o.typicalPrediction, 1);
  EXPECT_EQ(o.atm, 0);
  EXPECT_EQ(o.extra, 1);
  EXPECT_EQ(o.stripeLines, 128u);
}

TEST(CodecBench, ComparisonRules) {
  struct Case {
    const char* name;
    uint8_t mode;
    uint32_t status;
    uint32_t lines;
    int x, y;
    uint8_t mask;
    std::vector<std::string> boxes;  // after the start message; empty: it passes
  } cases[] = {
      {"132 with every line", 2, CODEC_OUTPUT_FULL, 1024, -1, 0, 0, {}},
      {"first byte in mode 0", 0, CODEC_DONE, 1024, 0, 5, 0x80, {}},
      {"first byte in mode 1",
       1,
       CODEC_DONE,
       1024,
       0,
       5,
       0x80,
       {"データエラーが発生しました", "x=0,y=5,src=00,dst=80,"}},
      {"pixels past the width", 6, CODEC_DONE, 1024, 127, 9, 0x07, {}},
      {"last pixel inside the width",
       6,
       CODEC_DONE,
       1024,
       127,
       9,
       0x08,
       {"データエラーが発生しました!!!!", "x=127,y=9,src=00,dst=08,"}},
      {"short page", 4, CODEC_DONE, 1000, -1, 0, 0, {"伸長エラーが発生しました", "wcdstr.OutputHeight=03E8"}},
      {"bad data", 4, CODEC_BAD_DATA, 12, -1, 0, 0, {"伸長エラーが発生しました", "status=00C9,height=000C,error=0000"}},
  };
  // The mode 6 pair fixes the compared width: in byte 127 mask 0x07 is ignored and 0x08 is caught,
  // so 127 * 8 + 5 = 1021 pixels count. The messages print numbers in hex: 1000 lines appear as
  // 03E8.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake = FakeCodec{};
    fake.decodeStatus = c.status;
    fake.decodedLines = c.lines;
    fake.tamperX = c.x;
    fake.tamperY = c.y;
    fake.tamperMask = c.mask;
    pageglass::Boxes owner;
    pgtest::Boxes boxes(int(c.boxes.size()));
    // Pattern pair 0xFF: the odd lines changed here hold 00.
    bool passed = RunCodecRoundTrip(fakeEntries(), owner, JbigOptions{}, c.mode, 0xFF, TestPattern::Pair);
    EXPECT_EQ(passed, c.boxes.empty());
    EXPECT_EQ(boxes.texts(), c.boxes);
  }
}
