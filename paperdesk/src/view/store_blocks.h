#pragma once
// The store's answers that come as blocks and icons of its own, in the
// forms the pane operations hand on: a block of the image file library
// copied into a global memory block, an icon handle into a QIcon.
#include <plat/global_memory.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QIcon;

namespace paperdesk {

// A global memory block holding the first `bytes` of `block`; none for
// none.
plat::memory::Global globalCopyOf(const void* block, size_t bytes);
// The same, `block` then freed (iiGlobalFree): the global block takes
// over what it reaches.
plat::memory::Global handOver(void* block, size_t bytes);
// The bytes of a page image or thumbnail block: its size word, and at
// least its head up to the pixels.
template <class Image>
size_t imageBlockBytes(const Image* image) {
  return image ? std::max<size_t>(image->dwSize, offsetof(Image, byBits)) : 0;
}
// The icon the handle names, which is destroyed; false for no icon.
bool takeIcon(uint32_t handle, QIcon& into);
// The texts into the receiver's array, one text a place; `ok` passed on.
inline int intoTexts(int ok, const std::vector<std::string>& texts, std::string* out) {
  if (!ok || !out) return 0;
  for (size_t i = 0; i < texts.size(); ++i) out[i] = texts[i];
  return 1;
}

}  // namespace paperdesk
