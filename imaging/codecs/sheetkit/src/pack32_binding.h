#pragma once
// The coder and decoder of the older codec library, bound by ordinal at the
// first use in the process: CMPDLL is ordinal 2, DECDLL ordinal 3.
#include <pack32/pack32.h>

namespace sheetkit {

using Pack32Entry = uint32_t (*)(PACK32STR*);

struct Pack32Entries {
  Pack32Entry compress = nullptr;    // CMPDLL
  Pack32Entry decompress = nullptr;  // DECDLL
};

// Null entries when the library or an entry cannot be found.
const Pack32Entries& pack32();

}  // namespace sheetkit
