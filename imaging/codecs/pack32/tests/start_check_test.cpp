// The start command's checks, the commands each entry takes, and the exports.
#include <pack32/pack32.h>
#include <plat/library.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using Entry = uint32_t (*)(PACK32STR*);

// Sized for goodRecord: a pitch of 1824 bits is 228 bytes, times two lines. The alignment makes
// the image address even, so that adding one in a case below surely makes it odd.
struct Buffers {
  alignas(8) uint8_t code[64] = {};
  alignas(8) uint8_t image[2 * 228] = {};
  uint16_t work1[1800], work2[1800];
};

// A record that passes the start check, so that a case fails only by what it spoils. KFactor is
// set because the MR encoder refuses 0 without giving an error code. The record points into b,
// which must outlive it.
PACK32STR goodRecord(Buffers& b, uint8_t method) {
  PACK32STR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = method;
  rec.EolCount = 2;
  rec.KFactor = 4;
  rec.lpCBuff = b.code;
  rec.szCBuff = sizeof b.code;
  rec.lpIBuff = b.image;
  rec.PitchIBuff = 1824;
  rec.HeightIBuff = 2;
  rec.ImageWidth = 1728;
  rec.PageLines = 2;
  rec.lpWork1 = b.work1;
  rec.lpWork2 = b.work2;
  return rec;
}

// Cases with two faults pin the order of the checks: mode comes before EOL count, and pitch before
// image buffer. The wrapping cases leave too little address space: 16 bytes for a code buffer of
// 64, and 256 for an image block of 456. The MH case clears a work list as well, yet must report
// the width, since MH does not use the lists.
TEST(StartCheck, FirstFailingFieldGivesItsCode) {
  struct Case {
    const char* name;
    uint8_t method;
    std::function<void(PACK32STR&)> spoil;
    uint32_t error;
  } cases[] = {
      {"mode 10", 0, [](PACK32STR& r) { r.CodingMethod = 10; }, PACK32_ERR_MODE},
      {"mode 10 with bit 7", 0, [](PACK32STR& r) { r.CodingMethod = 0x8A; }, PACK32_ERR_MODE},
      {"mode before EOL count", 0, [](PACK32STR& r) { r.CodingMethod = 12, r.EolCount = 1; }, PACK32_ERR_MODE},
      {"one EOL", 0, [](PACK32STR& r) { r.EolCount = 1; }, PACK32_ERR_EOL_COUNT},
      {"no code buffer", 0, [](PACK32STR& r) { r.lpCBuff = nullptr; }, PACK32_ERR_CODE_BUFFER},
      {"code buffer wraps", 0, [](PACK32STR& r) { r.lpCBuff = reinterpret_cast<uint8_t*>(UINTPTR_MAX - 15); },
       PACK32_ERR_CODE_BUFFER},
      {"empty code buffer", 0, [](PACK32STR& r) { r.szCBuff = 0; }, PACK32_ERR_CODE_SIZE},
      {"pitch 0", 0, [](PACK32STR& r) { r.PitchIBuff = 0; }, PACK32_ERR_PITCH},
      {"width above pitch", 0, [](PACK32STR& r) { r.ImageWidth = 1730, r.PitchIBuff = 1728; }, PACK32_ERR_PITCH},
      {"pitch not a multiple of 16", 0, [](PACK32STR& r) { r.PitchIBuff = 1736; }, PACK32_ERR_PITCH},
      {"pitch before image buffer", 0, [](PACK32STR& r) { r.PitchIBuff = 8, r.lpIBuff = nullptr; }, PACK32_ERR_PITCH},
      {"no image buffer", 0, [](PACK32STR& r) { r.lpIBuff = nullptr; }, PACK32_ERR_IMAGE_BUFFER},
      {"odd image buffer", 0, [](PACK32STR& r) { ++r.lpIBuff; }, PACK32_ERR_IMAGE_BUFFER},
      {"image block wraps", 0, [](PACK32STR& r) { r.lpIBuff = reinterpret_cast<uint8_t*>(UINTPTR_MAX - 255); },
       PACK32_ERR_IMAGE_BUFFER},
      {"MR without a list", PACK32_MR_LSB, [](PACK32STR& r) { r.lpWork2 = nullptr; }, PACK32_ERR_IMAGE_BUFFER},
      {"MMR with an odd list", PACK32_MMR_MSB,
       [](PACK32STR& r) { r.lpWork1 = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(r.lpWork1) + 1); },
       PACK32_ERR_IMAGE_BUFFER},
      {"MH needs no lists", PACK32_MH_LSB, [](PACK32STR& r) { r.lpWork1 = nullptr, r.ImageWidth = 0; },
       PACK32_ERR_WIDTH},
      {"width 0", 0, [](PACK32STR& r) { r.ImageWidth = 0; }, PACK32_ERR_WIDTH},
  };
  // Encoder and decoder must refuse alike, so both run the same table.
  for (Entry entry : {&CMPDLL, &DECDLL}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Fresh zeroed buffers for each case, or the check for untouched code bytes would prove
      // nothing.
      Buffers b;
      PACK32STR rec = goodRecord(b, c.method);
      c.spoil(rec);
      EXPECT_EQ(entry(&rec), CODEC_BAD_COMMAND);
      EXPECT_EQ(rec.Command, CODEC_BAD_COMMAND);
      EXPECT_EQ(rec.Error, c.error);
      for (uint8_t x : b.code) ASSERT_EQ(x, 0);  // nothing written
    }
  }
}

TEST(StartCheck, StartResetsErrorAndOtherCommandsSkipTheCheck) {
  Buffers b;
  PACK32STR rec = goodRecord(b, PACK32_TWO_LINE);
  rec.Error = 77;
  // Twice the two lines of the block, so the encoder comes back for more lines instead of
  // finishing the page.
  rec.PageLines = 4;
  EXPECT_EQ(CMPDLL(&rec), CODEC_MORE_INPUT);
  EXPECT_EQ(rec.Error, 0u);

  // These are refused before the start check, so Error keeps the 5 set below; only a start clears
  // it.
  struct Case {
    const char* name;
    uint8_t command, method;
  } cases[] = {
      {"unknown command", 7, PACK32_TWO_LINE},
      {"a status as a command", CODEC_DONE, PACK32_TWO_LINE},
      {"mode 10 on a continue", CODEC_MORE_INPUT, 10},
      {"mode 127 on an end", CODEC_END, 0x7F},
  };
  for (Entry entry : {&CMPDLL, &DECDLL}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      PACK32STR r = goodRecord(b, c.method);
      r.Command = c.command;
      r.Error = 5;
      EXPECT_EQ(entry(&r), CODEC_BAD_COMMAND);
      EXPECT_EQ(r.Command, CODEC_BAD_COMMAND);
      EXPECT_EQ(r.Error, 5u);
    }
  }
  // A continue code on a record that never started.
  PACK32STR idle = goodRecord(b, PACK32_TWO_LINE);
  // Each entry gets a continue code it would take in mid-page, but the record holds no saved state
  // to resume from. Command is set again for the second call because a refusal overwrites it.
  idle.Command = CODEC_OUTPUT_FULL;
  EXPECT_EQ(CMPDLL(&idle), CODEC_BAD_COMMAND);
  idle.Command = CODEC_MORE_INPUT;
  EXPECT_EQ(DECDLL(&idle), CODEC_BAD_COMMAND);
}

TEST(Exports, ByNameAndByOrdinal) {
  plat::Library lib = plat::Library::load("Pack32.dll");
  ASSERT_TRUE(lib) << lib.error();
  const char* names[] = {"CMPDLL", "DECDLL", "RECT2ZMDLL", "RECT2RTDLL", "DLLDialogBox", "DLLDlgProc"};
  // Ordinals run from 2 in the order of the names, so CMPDLL is 2 and DLLDlgProc is 7. Reordering
  // the array breaks the match.
  for (uint32_t ordinal = 2; ordinal < 2 + std::size(names); ++ordinal) {
    SCOPED_TRACE(names[ordinal - 2]);
    void* byName = lib.symbol(names[ordinal - 2]);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(lib.symbol(ordinal), byName);
  }
  // An internal name must not be found among the exports.
  EXPECT_EQ(lib.symbol("startCheck"), nullptr);

  // Through the loaded entry: a two-line page of two white lines, width 8.
  auto encode = lib.function<Entry>(2u);
  // The image needs an even address, or the start check refuses it.
  alignas(2) uint8_t image[4] = {}, code[16] = {};
  // Command and CodingMethod stay 0 here, and the call still starts and finishes a page. The work
  // lists stay null, which this mode allows.
  PACK32STR rec{};
  rec.EolCount = 2;
  rec.lpCBuff = code;
  rec.szCBuff = sizeof code;
  rec.lpIBuff = image;
  rec.PitchIBuff = 16;
  rec.HeightIBuff = 2;
  rec.ImageWidth = 8;
  rec.PageLines = 2;
  EXPECT_EQ(encode(&rec), CODEC_DONE);
  EXPECT_EQ(rec.lenCBuff, 4u);
}

}  // namespace
