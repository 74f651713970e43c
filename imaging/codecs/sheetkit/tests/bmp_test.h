#pragma once
// Monochrome BMP files for the tests, written by the format's rules.
#include <cstdint>
#include <vector>

#include <testkit/pages.h>

namespace sktest {

struct BmpOptions {
  bool topDown = false;
  uint32_t headerSize = 40;                         // 12 writes the OS/2 header
  uint32_t colour0 = 0x000000, colour1 = 0xFFFFFF;  // palette, 0xRRGGBB
};

// The page as a 1-bit BMP: a set page bit is black, so index 0 is written
// for black when colour0 is black.
std::vector<uint8_t> monoBmp(const testkit::Page& page, const BmpOptions& options = {});

}  // namespace sktest
