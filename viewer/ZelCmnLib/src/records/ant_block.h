#pragma once
// The zeroed global-memory blocks of the annotation and bookmark records,
// with a way for tests to make an allocation fail.
#include <cstddef>

namespace zel::block {

// A zeroed block of `size` bytes (iiGlobalAlloc), or null when memory runs
// out or a test asked for this allocation to fail.
void* zeroed(size_t size);
void release(void* block);

template <class T>
T* make() {
  return static_cast<T*>(zeroed(sizeof(T)));
}

// Tests: the n-th allocation from now on this thread fails (1 the next;
// 0 none).
void failAllocation(int n);

}  // namespace zel::block
