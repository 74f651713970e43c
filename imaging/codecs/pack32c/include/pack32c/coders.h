#pragma once
// The coders behind COMPRESS and DECOMPRESS, one per coding.
#include <pack32c/pack32c.h>

namespace pack32c {

enum class T4Coding { kMH, kMR, kMMR, kMHNoEol };

uint32_t encodeT4(PACK32CSTR* rec, T4Coding coding);
uint32_t decodeT4(PACK32CSTR* rec, T4Coding coding);  // MH, MR and MH without EOL
uint32_t decodeMMR(PACK32CSTR* rec);
uint32_t encodeJbig(PACK32CSTR* rec);
uint32_t decodeJbig(PACK32CSTR* rec);
uint32_t encodePackBits(PACK32CSTR* rec);
uint32_t decodePackBits(PACK32CSTR* rec);

}  // namespace pack32c
