#pragma once
// The code words of one- and two-dimensional fax coding (MH, MR, MMR) and
// the look-up tables that decode them one code per look-up.
#include <array>
#include <cstdint>

namespace faxcodec {

// A code word: its bits right-aligned, sent most significant first.
struct Code {
  uint16_t bits;
  uint8_t length;
};

enum Colour : unsigned { kWhite = 0, kBlack = 1 };

// Run-length codes: terminating codes for runs 0 to 63, make-up codes for
// 64 to 1728 in steps of 64 (entry n is 64 × (n + 1)) and the extended
// make-up codes for 1792 to 2560 that both colours share.
extern const std::array<std::array<Code, 64>, 2> kTerminatingCode;
extern const std::array<std::array<Code, 27>, 2> kMakeUpCode;
extern const std::array<Code, 13> kExtendedMakeUpCode;
inline constexpr uint32_t kLongestMakeUp = 2560;

inline constexpr Code kEolCode{0x001, 12};

// Two-dimensional mode codes.
inline constexpr Code kPassCode{0x1, 4};
inline constexpr Code kHorizontalCode{0x1, 3};
// Vertical modes by a1 - b1 + 3: VL3, VL2, VL1, V0, VR1, VR2, VR3.
inline constexpr Code kVerticalCode[7] = {{0x02, 7}, {0x02, 6}, {0x2, 3}, {0x1, 1}, {0x3, 3}, {0x03, 6}, {0x03, 7}};

// Run decoding: indexed by the next 13 bits of the stream, an entry holds
// the code length in its top 4 bits and the run length in its low 12 bits.
// Runs below 64 end a run (terminating codes); larger ones are make-up codes.
// Three run values mark windows that begin with eight 0 bits, where no run
// code starts: all thirteen bits 0 (fill; length 2), an EOL (length 12, or
// 13 when one more 0 comes first) and anything else (invalid; length 13).
extern const std::array<std::array<uint16_t, 8192>, 2> kRunDecode;
inline constexpr uint16_t kRunZeroWindow = 0xFFD;
inline constexpr uint16_t kRunEol = 0xFFE;
inline constexpr uint16_t kRunInvalid = 0xFFF;
inline constexpr unsigned runEntryLength(uint16_t e) { return e >> 12; }
inline constexpr unsigned runEntryValue(uint16_t e) { return e & 0xFFFu; }

// Two runs in one look-up: indexed by the next 13 bits like kRunDecode
// (by the colour of the first run), an entry holds two terminating codes of
// runs 1 to 63, the first run's colour and then the other, when both lie
// wholly in the window: the first run in bits 0 to 5, the second in bits 6
// to 11 and their codes' length together in the top 4 bits.  0: the window
// does not begin so.
extern const std::array<std::array<uint16_t, 8192>, 2> kRunPairDecode;
inline constexpr unsigned runPairFirst(uint16_t e) { return e & 63u; }
inline constexpr unsigned runPairSecond(uint16_t e) { return (e >> 6) & 63u; }
inline constexpr unsigned runPairLength(uint16_t e) { return e >> 12; }

// Four runs in one look-up, white, black, white, black: indexed like
// kRunPairDecode[kWhite], an entry holds its pair in bits 0 to 11 and that
// pair's codes' length in bits 28 to 31; when a second pair follows in the
// window, that one in bits 12 to 23 and the length of all four codes in
// bits 24 to 27 (else 0 there).  0: the window does not begin with a pair.
extern const std::array<uint32_t, 8192> kRunQuadDecode;
inline constexpr unsigned runQuadRun(uint32_t e, unsigned k) { return (e >> (6 * k)) & 63u; }
inline constexpr unsigned runQuadFirstLength(uint32_t e) { return e >> 28; }
inline constexpr unsigned runQuadLength(uint32_t e) { return (e >> 24) & 15u; }

// Mode decoding: a leading 1 bit is V0; otherwise the 12 bits after the
// leading 0 index this table, whose entries hold the code length (leading 0
// included) in the high and the mode in the low nibble.
enum Mode : uint8_t {
  kModeVL3 = 0,  // 0..6: the vertical modes, a1 - b1 = mode - 3
  kModeV0 = 3,
  kModeVR3 = 6,
  kModePass = 7,
  kModeHorizontal = 8,
  kModeExtension = 9,
  kModeEol = 10,
  kModeInvalid = 15,
};
extern const std::array<uint8_t, 4096> kModeDecode;
inline constexpr unsigned modeEntryLength(uint8_t e) { return e >> 4; }
inline constexpr unsigned modeEntryMode(uint8_t e) { return e & 0xFu; }

// The vertical and pass modes as steps of a decoder, indexed by the next 7
// bits: a1 (vertical) or the new a0 (pass) is the change `reference[i]`
// (0 b1, 1 b2) of the line above plus `delta[i]`; a vertical mode adds it
// to the line (`vertical[i]`); the change of the line above to look at next
// is `referenceStep[i]` entries on, or further on past a0 (a pass passes b1
// and b2; after a vertical mode the next b1 lies after a1 and has b1's
// colour turned: it is the change after b1 unless a1 lies two or three left
// of b1, where the change before b1 may be it).  Windows that begin with no
// such mode have length 0 and a delta that puts a1 left of the line.
struct ModeSteps {
  int32_t delta[128];
  uint8_t length[128];
  uint8_t reference[128];
  uint8_t vertical[128];
  int8_t referenceStep[128];
};
extern const ModeSteps kModeSteps;

// Two such modes in one look-up of the next 12 bits: the length of both
// codes when the window begins with two vertical or pass modes, 0 when not.
extern const std::array<uint8_t, 4096> kModePairLength;

// Rows of one code repeated, which halftones are full of: VL1 codes (each a1
// one left of its b1, so the row takes the changes of the line above one
// pixel early), pass codes, and horizontal modes of two runs of 1 (white
// then black, or black then white).  kModeRowPattern[kind] is the code
// repeated from bit 63 down; kModeRowStart gives, for the next 12 bits,
// the kind of row they begin (four VL1, three pass or one such horizontal
// code), 0 for none.
enum ModeRowKind : uint8_t { kRowNone, kRowVL1, kRowPass, kRowWhiteBlack1, kRowBlackWhite1, kModeRowKinds };
inline constexpr uint64_t kModeRowPattern[kModeRowKinds] = {
    0,
    0x4924924924924924ull,  // 010 repeated
    0x1111111111111111ull,  // 0001 repeated
    0x23A23A23A23A23A2ull,  // 001 000111 010 repeated
    0x2872872872872872ull,  // 001 010 000111 repeated
};
inline constexpr unsigned kModeRowCodeLength[kModeRowKinds] = {0, 3, 4, 12, 12};
extern const std::array<uint8_t, 4096> kModeRowStart;

}  // namespace faxcodec
