#pragma once
// A DIB delivered by a TWAIN source is outside input: its header, colour
// table and rows are checked against the size of the block before the
// viewer library reads it, and a sound DIB in another layout than the one
// the library reads (a 40-byte header, the depth's whole colour table,
// bottom-up rows) is copied into that layout.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelmain {

// The DIB to hand to the library: the block itself, or `repacked` holding
// the copy; null for a block that holds no sound 1, 4, 8 or 24-bit DIB.
const void* UsableDib(const void* block, size_t size, std::vector<uint8_t>& repacked);

}  // namespace zelmain
