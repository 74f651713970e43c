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

// Bits a pixel of an image type; 0 for a code that is no type.
inline unsigned bitsPerPixel(uint32_t type) {
  switch (type & 0xFFFF) {
    case IC_BW: return 1;
    case IC_GRAY16:
    case IC_RGB8:
    case IC_RGB16: return 4;
    case IC_GRAY256:
    case IC_RGB256: return 8;
    case IC_RGB16M: return 24;
    default: return 0;
  }
}

// True when an area of pixels of the given size lies inside its buffer as
// far as its descriptor tells: each line holds dwX + dwWidth pixels, and the
// buffer holds dwY + dwHeight lines where dwLines is given (always for a
// bottom-up buffer, whose addressing depends on it).  An empty area touches
// nothing and always fits.  Everything is computed in 64 bits.
inline bool areaFits(const IC_MEMINFO* a, unsigned bitsPerPixel) {
  if (a == nullptr || bitsPerPixel == 0) return false;
  if (a->dwWidth == 0 || a->dwHeight == 0) return true;
  if (a->lpBits == nullptr) return false;
  uint64_t rightEdgeBits = (static_cast<uint64_t>(a->dwX) + a->dwWidth) * bitsPerPixel;
  if ((rightEdgeBits + 7) / 8 > a->dwBytesPerLine) return false;
  if (a->wBottomUp != 0 || a->dwLines != 0) return static_cast<uint64_t>(a->dwY) + a->dwHeight <= a->dwLines;
  return true;
}
inline bool areaFits(const IC_MEMINFO* a) { return a != nullptr && areaFits(a, bitsPerPixel(a->wImgType)); }

// Reports progress after each finished line: step = floor(i / H * 50 + 0.5),
// reported only when it grows.
class Progress {
 public:
  Progress(IcProgressProc proc, uint32_t lines) : proc_(proc), lines_(lines) {}
  void lineDone(uint32_t i) {
    if (!proc_) return;
    report(static_cast<uint32_t>(static_cast<double>(i) / lines_ * 50.0 + 0.5));
  }
  // Reports a step a function computes its own way, when it grows.
  void report(uint32_t step) {
    if (proc_ && step > last_) {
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
