/*
 * Turns fax code words, written as bit strings, into lookup tables at compile time. bitsOf parses
 * a word, codesOf makes the code lists, and place spreads a code over the windows that begin with
 * it. The decoding tables build on one another: runTable gives single runs, runPairTable joins
 * two, runQuadTable joins two pairs, and modePairLength reads what modeSteps made, so the
 * constants at the end must keep their order.
 */
#include <faxcodec/t4_codes.h>

#include <array>
#include <cstddef>

namespace faxcodec {
namespace {

// Code words written as their bit strings, as the coding standard lists them.
constexpr Code bitsOf(const char* s) {
  Code c{0, 0};
  for (; *s; ++s) {
    // Leading zeros vanish from the value, so the length must be kept beside it: "0111" and
    // "000111" both give 7, with lengths 4 and 6.
    c.bits = static_cast<uint16_t>((c.bits << 1) | (*s == '1' ? 1 : 0));
    ++c.length;
  }
  return c;
}

constexpr const char* kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};

constexpr const char* kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",         "0010",
    "00011",        "000101",       "000100",       "0000100",      "0000101",      "0000111",      "00000100",
    "00000111",     "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",  "00001101000",
    "00001101100",  "00000110111",  "00000101000",  "00000010111",  "00000011000",  "000011001010", "000011001011",
    "000011001100", "000011001101", "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
    "000011010011", "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111", "000001100100",
    "000001100101", "000001010010", "000001010011", "000000100100", "000000110111", "000000111000", "000000100111",
    "000000101000", "000001011000", "000001011001", "000000101011", "000000101100", "000001011010", "000001100110",
    "000001100111"};

// Word m stands for a run of 64 * (m + 1) pixels: 64 at index 0, 1728 at index 26.
constexpr const char* kWhiteMakeUp[27] = {"11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",
                                          "01100100",  "01100101",  "01101000",  "01100111",  "011001100", "011001101",
                                          "011010010", "011010011", "011010100", "011010101", "011010110", "011010111",
                                          "011011000", "011011001", "011011010", "011011011", "010011000", "010011001",
                                          "010011010", "011000",    "010011011"};

constexpr const char* kBlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};

// Shared by both colours: word m stands for 1792 + 64 * m, up to 2560.
constexpr const char* kExtendedMakeUp[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011", "000000010100", "000000010101",
    "000000010110", "000000010111", "000000011100", "000000011101", "000000011110", "000000011111"};

template <size_t N>
constexpr std::array<Code, N> codesOf(const char* const (&words)[N]) {
  std::array<Code, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = bitsOf(words[i]);
  return out;
}

// The length takes the top 4 bits and the run the low 12; the longest code, 13 bits, and the
// largest run, 2560, both fit.
constexpr uint16_t runEntry(unsigned length, unsigned run) { return static_cast<uint16_t>((length << 12) | run); }

// Fills every 13-bit window that begins with `code` with its entry.
template <class T, size_t N>
constexpr void place(std::array<T, N>& table, unsigned windowBits, Code code, T entry) {
  // The code sits at the top of the window and the bits below it take every value: "11" in 13 bits
  // fills 6144 to 8191. A code must not be longer than the window, and none may begin another,
  // since a later entry silently overwrites an earlier one.
  unsigned first = static_cast<unsigned>(code.bits) << (windowBits - code.length);
  unsigned count = 1u << (windowBits - code.length);
  for (unsigned i = 0; i < count; ++i) table[first + i] = entry;
}

constexpr std::array<uint16_t, 8192> runTable(const char* const (&terminating)[64], const char* const (&makeUp)[27]) {
  std::array<uint16_t, 8192> t{};
  for (auto& e : t) e = runEntry(13, kRunInvalid);
  for (unsigned r = 0; r < 64; ++r) place(t, 13, bitsOf(terminating[r]), runEntry(bitsOf(terminating[r]).length, r));
  for (unsigned m = 0; m < 27; ++m) {
    Code c = bitsOf(makeUp[m]);
    place(t, 13, c, runEntry(c.length, 64 * (m + 1)));
  }
  for (unsigned m = 0; m < 13; ++m) {
    Code c = bitsOf(kExtendedMakeUp[m]);
    place(t, 13, c, runEntry(c.length, 1792 + 64 * m));
  }
  // Windows with eight leading 0 bits hold no run code.
  for (unsigned w = 0; w < 32; ++w) t[w] = runEntry(13, kRunInvalid);
  // These entries must follow the loop above, which would wipe them. An end-of-line code is eleven
  // 0 bits and a 1. Thirteen 0 bits may run into one, so only 2 are consumed: the 11 left still
  // complete the code if a 1 comes next, where consuming 3 would lose it.
  t[0] = runEntry(2, kRunZeroWindow);
  t[1] = runEntry(13, kRunEol);
  t[2] = t[3] = runEntry(12, kRunEol);
  return t;
}

// Both runs short terminating codes (1 to 63) whose codes fit the window
// together; the second one's code is read from the bits the first leaves.
constexpr std::array<uint16_t, 8192> runPairTable(const std::array<uint16_t, 8192>& first,
                                                  const std::array<uint16_t, 8192>& second) {
  std::array<uint16_t, 8192> t{};
  for (unsigned w = 0; w < 8192; ++w) {
    const unsigned l1 = runEntryLength(first[w]), r1 = runEntryValue(first[w]);
    if (r1 == 0 || r1 >= 64) continue;
    const uint16_t e2 = second[(w << l1) & 0x1FFF];
    const unsigned l2 = runEntryLength(e2), r2 = runEntryValue(e2);
    // The shift filled the low bits of the second window with zeros, so a code found there counts
    // only if it ends within the 13 real bits.
    if (r2 == 0 || r2 >= 64 || l1 + l2 > 13) continue;
    // White 2 (0111) then black 3 (10) take 6 bits and give 0x60C2.
    t[w] = static_cast<uint16_t>(((l1 + l2) << 12) | (r2 << 6) | r1);
  }
  return t;
}

constexpr std::array<uint32_t, 8192> runQuadTable(const std::array<uint16_t, 8192>& pairs) {
  std::array<uint32_t, 8192> t{};
  for (unsigned w = 0; w < 8192; ++w) {
    const uint16_t e1 = pairs[w];
    if (e1 == 0) continue;
    const unsigned l1 = runPairLength(e1);
    t[w] = (l1 << 28) | (e1 & 0xFFFu);
    // Two runs bring the colour back to that of the first, so the same table serves the second
    // pair.
    const uint16_t e2 = pairs[(w << l1) & 0x1FFF];
    if (e2 == 0 || l1 + runPairLength(e2) > 13) continue;
    // Bits 24 to 27 hold the length of both pairs, and stay 0 when only one fits. Window
    // 0111100111100, the runs 2, 3, 2, 3, gives 0x6C0C20C2.
    t[w] |= ((l1 + runPairLength(e2)) << 24) | (static_cast<uint32_t>(e2 & 0xFFFu) << 12);
  }
  return t;
}

constexpr std::array<uint8_t, 4096> modeTable() {
  std::array<uint8_t, 4096> t{};
  auto entry = [](unsigned length, unsigned mode) { return static_cast<uint8_t>((length << 4) | mode); };
  for (auto& e : t) e = entry(12, kModeInvalid);
  // Each code without its leading 0, so that it indexes the 12 bits after it.
  auto rest = [](Code c) { return Code{c.bits, static_cast<uint8_t>(c.length - 1)}; };
  for (unsigned m = 0; m < 7; ++m) {
    // V0 is the single bit 1, so it has no place in a table indexed by the bits after a leading 0.
    if (m != kModeV0) place(t, 12, rest(kVerticalCode[m]), entry(kVerticalCode[m].length, m));
  }
  place(t, 12, rest(kPassCode), entry(kPassCode.length, kModePass));
  place(t, 12, rest(kHorizontalCode), entry(kHorizontalCode.length, kModeHorizontal));
  // The prefix has 7 bits, but the entry's length also takes in the three extension bits after it.
  // Without its first 0 it fills indexes 64 to 127.
  place(t, 12, rest(bitsOf("0000001")), entry(10, kModeExtension));
  place(t, 12, rest(kEolCode), entry(kEolCode.length, kModeEol));
  return t;
}

constexpr ModeSteps modeSteps() {
  ModeSteps t{};
  // A window that begins with no vertical or pass code keeps this delta and a length of 0, which
  // modePairLength tests.
  for (auto& d : t.delta) d = -65536;
  auto place7 = [&t](Code c, int delta, uint8_t reference, uint8_t vertical, int8_t referenceStep) {
    const unsigned first = static_cast<unsigned>(c.bits) << (7 - c.length);
    for (unsigned i = first; i < first + (1u << (7 - c.length)); ++i) {
      t.delta[i] = delta;
      t.length[i] = c.length;
      t.reference[i] = reference;
      t.vertical[i] = vertical;
      t.referenceStep[i] = referenceStep;
    }
  };
  for (int m = 0; m < 7; ++m) {
    const int delta = m - kModeV0;
    // A vertical code flips the colour, so the reference moves by an odd step. A change set 2 or
    // more left of its reference change may still have the reference change before that one on its
    // right, hence the step back; at delta -1 it cannot, as the changes rise.
    place7(kVerticalCode[m], delta, 0, 1, delta < -1 ? -1 : 1);
  }
  // A pass code keeps the colour, hence the step of 2, and takes its position from the reference
  // change after the current one.
  place7(kPassCode, 0, 1, 0, 2);
  return t;
}

constexpr std::array<uint8_t, 4096> modePairLength(const ModeSteps& steps) {
  std::array<uint8_t, 4096> t{};
  for (unsigned w = 0; w < 4096; ++w) {
    const unsigned first = steps.length[w >> 5];
    if (first == 0) continue;
    const unsigned second = steps.length[((w << first) >> 5) & 127u];
    if (second != 0 && first + second <= 12) t[w] = static_cast<uint8_t>(first + second);
  }
  return t;
}

constexpr std::array<uint8_t, 4096> modeRowStart() {
  std::array<uint8_t, 4096> t{};
  // Only the bits from 52 up form the index, so a hit does not prove the rest of the pattern. Kind
  // 0 is skipped because 0 marks windows where no pattern begins.
  for (unsigned k = 1; k < kModeRowKinds; ++k) t[kModeRowPattern[k] >> 52] = static_cast<uint8_t>(k);
  return t;
}

}  // namespace

constexpr std::array<std::array<Code, 64>, 2> kTerminatingCode = {codesOf(kWhiteTerminating),
                                                                  codesOf(kBlackTerminating)};
constexpr std::array<std::array<Code, 27>, 2> kMakeUpCode = {codesOf(kWhiteMakeUp), codesOf(kBlackMakeUp)};
constexpr std::array<Code, 13> kExtendedMakeUpCode = codesOf(kExtendedMakeUp);
constexpr std::array<std::array<uint16_t, 8192>, 2> kRunDecode = {runTable(kWhiteTerminating, kWhiteMakeUp),
                                                                  runTable(kBlackTerminating, kBlackMakeUp)};
// The index is the colour of the first run; the second has the other colour.
constexpr std::array<std::array<uint16_t, 8192>, 2> kRunPairDecode = {runPairTable(kRunDecode[0], kRunDecode[1]),
                                                                      runPairTable(kRunDecode[1], kRunDecode[0])};
constexpr std::array<uint32_t, 8192> kRunQuadDecode = runQuadTable(kRunPairDecode[kWhite]);
constexpr std::array<uint8_t, 4096> kModeDecode = modeTable();
constexpr ModeSteps kModeSteps = modeSteps();
constexpr std::array<uint8_t, 4096> kModePairLength = modePairLength(kModeSteps);
constexpr std::array<uint8_t, 4096> kModeRowStart = modeRowStart();

}  // namespace faxcodec
