#pragma once
// The checks of a start command: the first field that cannot work gives the
// code that lands in `Error`.
#include <pack32/pack32.h>

#include <cstdint>

namespace pack32 {

uint32_t startCheck(const PACK32STR& rec);

}  // namespace pack32
