#pragma once
// Sets `n` pixels of a bilevel line to black, from pixel `start` on.
#include <cstdint>
#include <cstring>

namespace pack32 {

inline void drawRun(uint8_t* line, uint32_t start, uint32_t n) {
  if (n == 0) return;
  uint32_t end = start + n;  // one past the last pixel
  uint32_t first = start >> 3, last = (end - 1) >> 3;
  uint8_t head = static_cast<uint8_t>(0xFF >> (start & 7));
  uint8_t tail = static_cast<uint8_t>(0xFF << (7 - ((end - 1) & 7)));
  if (first == last) {
    line[first] |= head & tail;
    return;
  }
  line[first] |= head;
  if (last > first + 1) std::memset(line + first + 1, 0xFF, last - first - 1);
  line[last] |= tail;
}

}  // namespace pack32
