// The exports, the dispatch on the mode and the command protocol that every
// coder shares.
#include <gtest/gtest.h>
#include <pack32c/pack32c.h>
#include <plat/library.h>

#include <algorithm>
#include <vector>

#include "codec_run.h"

namespace pack32c {
namespace {

using testing::CodecOptions;

TEST(Entries, ExportedByNameAndByOrdinal) {
  plat::Library lib = plat::Library::load("Pack32C.dll");
  ASSERT_TRUE(lib) << lib.error();
  const struct {
    const char* name;
    uint32_t ordinal;
  } entries[] = {{"COMPRESS", 2}, {"DECOMPRESS", 3}, {"RAW2ZOOM", 4}, {"RAW2ROTATE", 5}};
  for (const auto& e : entries) {
    void* byName = lib.symbol(e.name);
    ASSERT_NE(byName, nullptr) << e.name;
    // Callers may bind by either, so the number must lead to the very address the name does.
    EXPECT_EQ(lib.symbol(e.ordinal), byName) << e.name;
  }
  // A page coded and decoded through the bound entries.
  auto compress = lib.function<uint32_t (*)(PACK32CSTR*)>(2);
  auto decompress = lib.function<uint32_t (*)(PACK32CSTR*)>(3);
  testkit::Page page = testkit::blankPage(1728, 1);
  // Makes pixels 80 to 83 differ from the rest, so that the line has colour changes to code.
  page.row(0)[10] = 0xF0;
  testing::TestRecord t(page, CODEC_MMR_MSB, 256);
  PACK32CSTR& rec = t.rec;
  // 216 bytes hold 1728 pixels. They start as ones, so the zero bytes of the line must really be
  // written by the decoder.
  std::vector<uint8_t> out(216, 0xFF);
  ASSERT_EQ(compress(&rec), CODEC_DONE);
  // The coded bytes stay where they are and become the input, so the size shrinks from the room
  // offered to the length used.
  rec.szCBuff = rec.lenCBuff;
  rec.lpIBuff = out.data();
  // The finished encoding left its status in Command, so the decoder has to be told to start.
  rec.Command = CODEC_START;
  ASSERT_EQ(decompress(&rec), CODEC_DONE);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), page.row(0)));
}

TEST(Entries, ModesAboveTenAreRefusedWithoutTouchingTheRecord) {
  // 0x8B is 11 with bit 7 set: that bit does not bring a number back into range.
  for (uint8_t method : {uint8_t(11), uint8_t(0x7F), uint8_t(0x8B)}) {
    PACK32CSTR rec{};
    rec.CodingMethod = method;
    rec.Command = CODEC_START;
    EXPECT_EQ(COMPRESS(&rec), CODEC_BAD_COMMAND);
    EXPECT_EQ(DECOMPRESS(&rec), CODEC_BAD_COMMAND);
    EXPECT_EQ(rec.Command, CODEC_START);
  }
}

TEST(Entries, AlignedEolBitSelectsTheMhEncoderAndTheOrdinaryDecoder) {
  testkit::Page page = testing::textPiece(64, 20, 1);
  CodecOptions enc{.method = CODEC_MH_MSB | CODEC_ALIGNED_EOL};
  auto d = testing::roundTrip(page, enc, {.method = CODEC_MH_MSB | CODEC_ALIGNED_EOL, .eolCount = 2});
  EXPECT_EQ(d.status, CODEC_DONE);
  EXPECT_TRUE(d.page.samePixels(page));
}

// Commands a coder does not take are refused, with the status in Command.
TEST(Entries, RefusedCommands) {
  testkit::Page page = testing::textPiece(200, 8, 2);
  for (uint8_t mode = CODEC_JBIG_LSB; mode <= CODEC_PACKBITS; ++mode) {
    // Gives one command to a fresh record, either untouched or halted in mid-page, and returns the
    // status.
    auto run = [&](bool decode, uint8_t command, bool started) {
      testing::TestRecord t(page, mode, 4096);
      PACK32CSTR& rec = t.rec;
      if (started) {
        rec.Command = CODEC_START;
        // Two of the eight lines leave the encoder waiting for more. To halt a decoder, the whole
        // page is coded first and then decoded into room for two lines.
        rec.HeightIBuff = decode ? 8 : 2;
        EXPECT_EQ(COMPRESS(&rec), decode ? CODEC_DONE : CODEC_MORE_INPUT) << int(mode);
        if (decode) {
          rec.szCBuff = rec.lenCBuff;
          rec.HeightIBuff = 2;
          rec.Command = CODEC_START;
          EXPECT_EQ(DECOMPRESS(&rec), CODEC_OUTPUT_FULL) << int(mode);
        }
      }
      rec.Command = command;
      const uint32_t r = decode ? DECOMPRESS(&rec) : COMPRESS(&rec);
      EXPECT_EQ(rec.Command, r);
      return r;
    };
    EXPECT_EQ(run(false, CODEC_OUTPUT_FULL, true), CODEC_BAD_COMMAND) << int(mode);
    EXPECT_EQ(run(true, CODEC_MORE_INPUT, true), CODEC_BAD_COMMAND) << int(mode);
    EXPECT_EQ(run(false, 7, true), CODEC_BAD_COMMAND) << int(mode);
    EXPECT_EQ(run(false, CODEC_MORE_INPUT, false), CODEC_BAD_COMMAND) << "never started, mode " << int(mode);
    EXPECT_EQ(run(true, CODEC_OUTPUT_FULL, false), CODEC_BAD_COMMAND) << "never started, mode " << int(mode);
    // The one command here that a halted decoder accepts: ending early counts as done.
    EXPECT_EQ(run(true, CODEC_END, true), CODEC_DONE) << int(mode);
  }
}

TEST(Entries, UnusableOptionsAreRefusedAtTheStart) {
  testkit::Page page = testkit::blankPage(100, 4);
  auto start = [&](auto change) {
    testing::TestRecord t(page, CODEC_MR_MSB, 256);
    PACK32CSTR& rec = t.rec;
    change(rec);
    // Copied after the change but before COMPRESS runs, so the decoder judges the same record and
    // not one the encoder has been at.
    PACK32CSTR dec = rec;
    EXPECT_EQ(COMPRESS(&rec), CODEC_BAD_COMMAND);
    EXPECT_EQ(DECOMPRESS(&dec), CODEC_BAD_COMMAND);
  };
  start([](PACK32CSTR& r) { r.ImageWidth = 0; });
  start([](PACK32CSTR& r) { r.ImageWidth = 65535; });
  start([](PACK32CSTR& r) { r.lpWork2 = nullptr; });
  start([](PACK32CSTR& r) { r.HeightIBuff = 0; });
  // The pitch is in bits: 96 are 12 bytes, while 100 pixels need 13.
  start([](PACK32CSTR& r) { r.PitchIBuff = 96; });  // narrower than the line
}

}  // namespace
}  // namespace pack32c
