/*
 * Wraps iiGlobalAlloc and iiGlobalFree for the record blocks, with a per-thread countdown that
 * makes one chosen allocation fail.
 */
#include "records/ant_block.h"

#include <scribe/records.h>

namespace zel::block {
namespace {
thread_local int countdown = 0;
}

void* zeroed(size_t size) {
  // After failAllocation(2) the next call allocates and leaves 1; the one after reaches 0 and
  // returns null.
  if (countdown > 0 && --countdown == 0) return nullptr;
  return iiGlobalAlloc(size);
}

void release(void* block) { iiGlobalFree(block); }

void failAllocation(int n) { countdown = n; }

}  // namespace zel::block
