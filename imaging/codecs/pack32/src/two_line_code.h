#pragma once
// The two-line code: each pair of lines travels as a frame that opens with
// the flag byte 0x7E and holds the pair's runs of column states, bit-stuffed
// so that no six 1 bits follow one another inside it.
//
// Column states: 0 both pixels white, 1 only the lower pixel black, 2 only
// the upper pixel black, 3 both black.  A run of n columns in state 0 or 3
// codes v = n - 1 as: bit 0, bit 1, then 1 when v < 4; otherwise bit 0,
// bit 1, 0, then the pairs (0, bit j) for j = 2 up to the bit below the
// highest 1 bit, then 1.  A run in state 1 or 2 codes as n - 1 0 bits and a 1.
// Between runs a transition code of 1, 01 or 00 names the next state.
#include "encoder.h"

#include <cstdint>

namespace pack32 {

inline constexpr uint8_t kFlag = 0x7E;

// kNextState[from][code]: the state named by the transition codes 1, 01, 00.
inline constexpr uint8_t kNextState[4][3] = {{3, 1, 2}, {0, 3, 2}, {0, 1, 3}, {0, 1, 2}};

// The highest run value a state 0 or 3 run code may carry (16 bits).
inline constexpr uint32_t kMaxRunValue = 0xFFFF;

const LineEncoder& twoLineEncoder();

// Mode 0 decodes both lines of each pair, mode 1 the OR of the two.
uint8_t decodeTwoLine(PACK32STR& rec, bool merged);

}  // namespace pack32
