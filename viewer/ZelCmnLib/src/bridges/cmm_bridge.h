#pragma once
// The size of the pixel block a colour transfer makes: 24-bit lines padded
// to 4 bytes for outputs of 1 to 3 bytes a pixel, unpadded lines of the
// output's own pixels from 4 bytes on.
#include <cstdint>

namespace zel::cmm {

uint64_t pixelBlockBytes(uint32_t pixelBytes, uint64_t width, uint64_t height);

}  // namespace zel::cmm
