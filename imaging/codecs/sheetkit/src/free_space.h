#pragma once
// The free-space question of the fax tools.
#include <cstdint>

namespace sheetkit {

// The answer for `freeBytes` against a limit in units (1 bytes, 2 thousands,
// 3 millions, the product in 32 bits): 0 when there is room, when the limit
// is 0 or the unit unknown; -1 when the free bytes are at most the limit.
int32_t roomFor(uint64_t freeBytes, uint32_t limit, int32_t unit);

// The system error number (as the fax tools know them: 3 path not found,
// 5 access denied, 21 device not ready) of a failed free-space query with
// this errno.
int32_t freeSpaceError(int errnoValue);

}  // namespace sheetkit
