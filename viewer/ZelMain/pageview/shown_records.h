#pragma once
// What the page view's drawing of annotations depends on, folded into one
// number: two equal numbers mean the same pixels, so a view that drew
// records with a number need not draw them again while it holds.
#include <cstdint>

struct ZelAntInfo;

namespace zelmain {

// A fold's start; foldBytes and foldValue fold one more block or value in.
inline constexpr uint64_t kFoldStart = 14695981039346656037ull;
inline uint64_t foldBytes(uint64_t fold, const void* bytes, uint64_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (uint64_t i = 0; i < size; ++i) fold = (fold ^ p[i]) * 1099511628211ull;
  return fold;
}
template <class T>
uint64_t foldValue(uint64_t fold, const T& value) {
  return foldBytes(fold, &value, sizeof value);
}

// The area and every item of `info`, in z-order, with all that is drawn of
// them (geometry, line and fill, text and font, stamp); ant_editor.cpp.
uint64_t foldRecords(uint64_t fold, const ZelAntInfo* info);

}  // namespace zelmain
