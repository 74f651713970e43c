#pragma once
// Capability containers as an application lays them out, for the tests:
// little-endian, two-byte packed, items in their type's size.
#include <plat/twain.h>

#include <cstdint>
#include <vector>

namespace scansource::testing {

using Bytes = std::vector<uint8_t>;

inline void put(Bytes& b, uint64_t v, size_t size) {
  for (size_t k = 0; k < size; ++k) b.push_back(k < 8 ? static_cast<uint8_t>(v >> (8 * k)) : 0);
}

inline Bytes oneValue(TW_UINT16 type, TW_UINT32 item) {
  Bytes b;
  put(b, type, 2);
  put(b, item, 4);
  return b;
}

// TWON_ENUMERATION, or TWON_ARRAY without the two indexes.
inline Bytes list(TW_UINT16 type, const std::vector<TW_UINT32>& items, TW_UINT32 current = 0,
                  TW_UINT32 byDefault = 0, bool array = false) {
  Bytes b;
  put(b, type, 2);
  put(b, items.size(), 4);
  if (!array) {
    put(b, current, 4);
    put(b, byDefault, 4);
  }
  for (TW_UINT32 v : items) put(b, v, twItemSize(type));
  return b;
}
inline Bytes array(TW_UINT16 type, const std::vector<TW_UINT32>& items) { return list(type, items, 0, 0, true); }

inline Bytes range(TW_UINT16 type, std::vector<TW_UINT32> values) {
  Bytes b;
  put(b, type, 2);
  for (TW_UINT32 v : values) put(b, v, 4);
  return b;
}

// A TW_FIX32 as the 32 bits of a container.
inline TW_UINT32 fix(int16_t whole, uint16_t frac = 0) { return twFix32Bits({whole, frac}); }

}  // namespace scansource::testing
