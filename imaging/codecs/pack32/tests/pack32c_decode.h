#pragma once
// Pack32C as the second decoder of what CMPDLL codes: its DECOMPRESS with
// the whole stream in one buffer and the page in one block.
#include <testkit/pages.h>

#include <cstdint>
#include <vector>

namespace pack32test {

struct SisterDecoded {
  uint32_t status = 0;
  uint32_t lines = 0;
  uint32_t errors = 0;
  testkit::Page page;
};

// `method` is the mode both libraries number alike (2 to 9, bit 7 aside).
SisterDecoded decodeWithPack32C(const std::vector<uint8_t>& code, uint8_t method, int width, int height);

}  // namespace pack32test
