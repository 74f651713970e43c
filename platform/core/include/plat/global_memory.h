#pragma once
// Fixed global memory, as GlobalAlloc with GMEM_FIXED gives it: a block
// named by a 32-bit handle that every library of the process can turn into
// the block's address.  Records that carry a block between libraries keep
// the handle where Win32 kept the address (which was the same value).
#include <plat/export.h>

#include <cstddef>
#include <cstdint>

namespace plat::memory {

using Global = uint32_t;  // 0 names no block

// A zero-filled block of `bytes` (at least 1 byte is taken); 0 when there
// is no memory for it.
PLAT_EXPORT Global globalAlloc(size_t bytes);
// The block's first byte; nullptr for 0 or a handle that names no block.
PLAT_EXPORT uint8_t* globalLock(Global handle);
// The block's size; 0 for a handle that names no block.
PLAT_EXPORT size_t globalSize(Global handle);
// Frees the block; a handle that names none is ignored.
PLAT_EXPORT void globalFree(Global handle);

}  // namespace plat::memory
