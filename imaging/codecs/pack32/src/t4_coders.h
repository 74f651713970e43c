#pragma once
// The coders of the T.4 and T.6 modes: MH, MR, MMR and MH without EOL.
#include "encoder.h"

#include <cstdint>

namespace pack32 {

enum class T4Coding { kMh, kMr, kMmr, kMhNoEol };

// The coding of a mode of 2 to 9.
inline T4Coding t4Coding(uint8_t mode) { return static_cast<T4Coding>((mode - PACK32_MH_LSB) / 2); }

const LineEncoder& t4Encoder(T4Coding coding);
uint8_t decodeT4(PACK32STR& rec, T4Coding coding, bool lsbFirst);

// The changing-element lists of line n: its own in lpWork2 when n is even
// and in lpWork1 when n is odd; the line above in the other one.
inline uint16_t* currentList(const PACK32STR& rec, bool odd) { return odd ? rec.lpWork1 : rec.lpWork2; }
inline uint16_t* referenceList(const PACK32STR& rec, bool odd) { return odd ? rec.lpWork2 : rec.lpWork1; }

}  // namespace pack32
