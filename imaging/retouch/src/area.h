#pragma once
// Addressing of image areas and the progress rule shared by the ic functions.
#include <retouch/ic_types.h>

#include <cstddef>
#include <cstdint>

namespace retouch {

// Byte offset of line r of an area from lpBits, and the signed step from one
// line of the area to the next.  Computed in 64 bits so that huge areas never
// wrap into a wrong address.
inline int64_t lineOffset(const IC_MEMINFO& a, uint32_t r) {
  if (a.wBottomUp == 0) return (static_cast<int64_t>(a.dwY) + r) * a.dwBytesPerLine;
  return (static_cast<int64_t>(a.dwLines) - a.dwY - 1 - r) * a.dwBytesPerLine;
}
inline int64_t lineStep(const IC_MEMINFO& a) {
  return a.wBottomUp == 0 ? static_cast<int64_t>(a.dwBytesPerLine) : -static_cast<int64_t>(a.dwBytesPerLine);
}
inline uint8_t* lineStart(const IC_MEMINFO& a, uint32_t r) { return a.lpBits + lineOffset(a, r); }

inline bool isImageType(uint32_t t) { return (t & 0xFFFF) <= IC_RGB16M; }

// Reports progress after each finished line: step = floor(i / H * 50 + 0.5),
// reported only when it grows.
class Progress {
 public:
  Progress(IcProgressProc proc, uint32_t lines) : proc_(proc), lines_(lines) {}
  void lineDone(uint32_t i) {
    if (!proc_) return;
    uint32_t step = static_cast<uint32_t>(static_cast<double>(i) / lines_ * 50.0 + 0.5);
    if (step > last_) {
      proc_(static_cast<int32_t>(step), 50);
      last_ = step;
    }
  }

 private:
  IcProgressProc proc_;
  uint32_t lines_;
  uint32_t last_ = 0;
};

}  // namespace retouch
