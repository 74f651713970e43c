#pragma once
// Files and records held whole in memory; their numbers are little-endian
// (plat/bytes.h).
#include <plat/bytes.h>

#include <cstdint>
#include <vector>

namespace sheetkit {

using Bytes = std::vector<uint8_t>;

}  // namespace sheetkit
