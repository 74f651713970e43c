/*
 * Checks the encoding and decoding tables of the fax codes against each other. Run codes are
 * gathered per colour from the encoding tables, tested as a set, then looked up in the decoding
 * table, which is indexed by the next 13 bits. Mode codes are written out as bit strings and
 * looked up by 12 bits. A few codes are also pinned to literal bits, since two tables with the
 * same mistake would still agree.
 */
#include <faxcodec/t4_codes.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bit_strings.h"

namespace faxcodec {
namespace {

using testing::codeBits;

struct RunCode {
  Code code;
  unsigned run;
};

// The extended codes serve both colours, so each set holds 64 + 27 + 13 = 104 codes. The make-up
// runs end at 64 * 27 = 1728 and the extended ones go on from 1792 to 1792 + 64 * 12 = 2560.
std::vector<RunCode> runCodes(unsigned colour) {
  std::vector<RunCode> all;
  for (unsigned r = 0; r < 64; ++r) all.push_back({kTerminatingCode[colour][r], r});
  for (unsigned m = 0; m < 27; ++m) all.push_back({kMakeUpCode[colour][m], 64 * (m + 1)});
  for (unsigned m = 0; m < 13; ++m) all.push_back({kExtendedMakeUpCode[m], 1792 + 64 * m});
  return all;
}

TEST(T4Codes, RunCodesArePrefixFreeAndFillEveryWindowButTheZeroPrefix) {
  for (unsigned colour : {kWhite, kBlack}) {
    auto codes = runCodes(colour);
    double kraft = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
      // A code of n bits claims 1/2^n of the windows: one of 8 bits claims 32 of 8192.
      kraft += 1.0 / double(1u << codes[i].code.length);
      for (size_t j = 0; j < codes.size(); ++j) {
        if (i == j) continue;
        std::string a = codeBits(codes[i].code), b = codeBits(codes[j].code);
        // Two equal codes fail here too. When b is shorter than a, the clipped comparison differs,
        // as it should.
        EXPECT_NE(b.compare(0, a.size(), a), 0) << colour << ": " << a << " prefixes " << b;
      }
    }
    // Complete but for the windows that begin with eight 0 bits.
    EXPECT_DOUBLE_EQ(kraft, 1.0 - 1.0 / 256) << colour;
  }
}

TEST(T4Codes, EveryRunCodeDecodesToItsRunAndLength) {
  for (unsigned colour : {kWhite, kBlack}) {
    for (const auto& rc : runCodes(colour)) {
      unsigned window = static_cast<unsigned>(rc.code.bits) << (13 - rc.code.length);
      // The lowest and highest windows that begin with the code; for a 13-bit code both tails are
      // 0.
      for (unsigned tail : {0u, (1u << (13 - rc.code.length)) - 1}) {
        uint16_t e = kRunDecode[colour][window | tail];
        EXPECT_EQ(runEntryValue(e), rc.run);
        EXPECT_EQ(runEntryLength(e), rc.code.length);
      }
    }
  }
}

TEST(T4Codes, WindowsWithEightLeadingZerosAreFillEolOrInvalid) {
  for (unsigned colour : {kWhite, kBlack}) {
    const auto& t = kRunDecode[colour];
    EXPECT_EQ(t[0], (2u << 12) | kRunZeroWindow);
    // Twelve zeros and a 1 are one fill bit before the 12-bit EOL, hence length 13. With eleven
    // zeros the last bit lies after the EOL and may be either value.
    EXPECT_EQ(t[0b0000000000001], (13u << 12) | kRunEol);
    EXPECT_EQ(t[0b0000000000010], (12u << 12) | kRunEol);
    EXPECT_EQ(t[0b0000000000011], (12u << 12) | kRunEol);
    for (unsigned w = 4; w < 32; ++w) EXPECT_EQ(runEntryValue(t[w]), kRunInvalid) << w;
  }
  EXPECT_EQ(codeBits(kTerminatingCode[kWhite][0]), "00110101");
  EXPECT_EQ(codeBits(kTerminatingCode[kBlack][0]), "0000110111");
  EXPECT_EQ(codeBits(kMakeUpCode[kWhite][26]), "010011011");  // white 1728
  EXPECT_EQ(codeBits(kMakeUpCode[kBlack][26]), "0000001100101");
  EXPECT_EQ(codeBits(kExtendedMakeUpCode[12]), "000000011111");  // 2560
}

TEST(T4Codes, ModeTableDecodesEveryModeCode) {
  struct Case {
    const char* bits;
    unsigned mode, length;
  };
  const Case cases[] = {{"0001", kModePass, 4},
                        {"001", kModeHorizontal, 3},
                        {"011", kModeV0 + 1, 3},
                        {"000011", kModeV0 + 2, 6},
                        {"0000011", kModeV0 + 3, 7},
                        {"010", kModeV0 - 1, 3},
                        {"000010", kModeV0 - 2, 6},
                        {"0000010", kModeV0 - 3, 7},
                        {"0000001000", kModeExtension, 10},
                        {"0000001111", kModeExtension, 10},
                        {"000000000001", kModeEol, 12},
                        {"000000000000", kModeInvalid, 12},
                        {"00000000010", kModeInvalid, 12}};
  for (const auto& c : cases) {
    std::string s = c.bits;
    s.resize(13, '0');
    unsigned window = std::stoul(s, nullptr, 2);
    // The mode table leaves out the leading bit, which must be 0: "0001" gives window 512 and
    // index 512. V0, the single bit 1, therefore has no entry and is checked only as an encoding
    // below.
    ASSERT_EQ(window & 0x1000, 0u);
    uint8_t e = kModeDecode[window & 0xFFF];
    EXPECT_EQ(modeEntryMode(e), c.mode) << c.bits;
    if (c.mode != kModeInvalid) {
      EXPECT_EQ(modeEntryLength(e), c.length) << c.bits;
    }
  }
  EXPECT_EQ(codeBits(kVerticalCode[3]), "1");
  EXPECT_EQ(codeBits(kEolCode), "000000000001");
}

}  // namespace
}  // namespace faxcodec
