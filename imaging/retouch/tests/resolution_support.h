#pragma once
// Test support for the resolution kernels: areas inside larger buffers in
// either orientation and byte order, pixel access for every packing, a check
// that nothing outside an area changed, a progress recorder, and the plain
// stepping from which the reference loops take their source indices.
#include <gtest/gtest.h>
#include <retouch/ic_types.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "area.h"

namespace restest {

// Bits a pixel of each type, and the address of an area's line, written out
// here rather than taken from the library, so that a fault in its packing
// or bottom-up addressing cannot hide in the tests.
inline unsigned bitsPerPixel(uint16_t type) {
  constexpr unsigned kBits[] = {1, 4, 8, 4, 4, 8, 24};
  return type <= IC_RGB16M ? kBits[type] : 0;
}

// An image buffer with an area inside it, a margin of foreign pixels around
// the area, and some padding at the end of every line.
struct Image {
  std::vector<uint8_t> bits;
  IC_MEMINFO info{};

  Image() = default;
  Image(uint16_t type, uint32_t w, uint32_t h, bool bottomUp = false, bool bgr = false, uint32_t x = 0, uint32_t y = 0,
        uint32_t margin = 0, uint8_t fill = 0xA5) {
    const uint32_t imageWidth = x + w + margin;
    info.wImgType = type;
    info.wBGROrder = bgr ? 1 : 0;
    info.wBottomUp = bottomUp ? 1 : 0;
    info.dwX = x;
    info.dwY = y;
    info.dwWidth = w;
    info.dwHeight = h;
    info.dwBytesPerLine = (imageWidth * bitsPerPixel(type) + 7) / 8 + 3;
    info.dwLines = y + h + margin;
    bits.assign(static_cast<size_t>(info.dwBytesPerLine) * info.dwLines, fill);
    info.lpBits = bits.data();
  }
  Image(const Image& o) : bits(o.bits), info(o.info) { info.lpBits = bits.data(); }
  Image& operator=(const Image& o) {
    bits = o.bits;
    info = o.info;
    info.lpBits = bits.data();
    return *this;
  }

  size_t lineIndex(uint32_t r) const {
    const size_t stored = size_t(info.dwY) + r;
    return info.wBottomUp ? size_t(info.dwLines) - 1 - stored : stored;
  }
  uint8_t* line(uint32_t r) { return bits.data() + lineIndex(r) * info.dwBytesPerLine; }
  const uint8_t* line(uint32_t r) const { return bits.data() + lineIndex(r) * info.dwBytesPerLine; }

  // The raw value of area pixel (c, r): bit, nibble, byte, or the three
  // bytes in memory order as b0 | b1 << 8 | b2 << 16.
  uint32_t get(uint32_t c, uint32_t r) const {
    const uint8_t* l = line(r);
    const uint64_t x = static_cast<uint64_t>(info.dwX) + c;
    switch (bitsPerPixel(info.wImgType)) {
      case 1: return (l[x >> 3] >> (7 - (x & 7))) & 1;
      case 4: return (x & 1) ? l[x >> 1] & 15 : l[x >> 1] >> 4;
      case 8: return l[x];
      default: return l[3 * x] | l[3 * x + 1] << 8 | l[3 * x + 2] << 16;
    }
  }
  void set(uint32_t c, uint32_t r, uint32_t v) {
    uint8_t* l = line(r);
    const uint64_t x = static_cast<uint64_t>(info.dwX) + c;
    switch (bitsPerPixel(info.wImgType)) {
      case 1: {
        const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
        l[x >> 3] = v ? (l[x >> 3] | m) : (l[x >> 3] & ~m);
        break;
      }
      case 4:
        l[x >> 1] =
            (x & 1) ? static_cast<uint8_t>((l[x >> 1] & 0xF0) | v) : static_cast<uint8_t>((l[x >> 1] & 0x0F) | v << 4);
        break;
      case 8: l[x] = static_cast<uint8_t>(v); break;
      default:
        l[3 * x] = static_cast<uint8_t>(v);
        l[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        l[3 * x + 2] = static_cast<uint8_t>(v >> 16);
    }
  }
  // Red, green, blue of a full-colour pixel as r | g << 8 | b << 16,
  // whatever the byte order; the raw value for the other types.
  uint32_t rgb(uint32_t c, uint32_t r) const {
    const uint32_t v = get(c, r);
    if (info.wImgType != IC_RGB16M || info.wBGROrder == 0) return v;
    return (v >> 16) | (v & 0xFF00) | (v & 0xFF) << 16;
  }
  void setRgb(uint32_t c, uint32_t r, uint32_t v) {
    if (info.wImgType == IC_RGB16M && info.wBGROrder != 0) v = (v >> 16) | (v & 0xFF00) | (v & 0xFF) << 16;
    set(c, r, v);
  }
};

// Fills an area with reproducible pixel values.
inline void fillPattern(Image& img, uint32_t seed) {
  uint32_t s = seed * 2654435761u + 1;
  const uint32_t mask = img.info.wImgType == IC_RGB16M ? 0xFFFFFF : (1u << bitsPerPixel(img.info.wImgType)) - 1;
  for (uint32_t r = 0; r < img.info.dwHeight; ++r)
    for (uint32_t c = 0; c < img.info.dwWidth; ++c) {
      s = s * 1664525u + 1013904223u;
      img.set(c, r, (s >> 8) & mask);
    }
}

// Bits of the buffer that belong to the area.
inline std::vector<uint8_t> areaMask(const Image& img) {
  Image mask = img;
  std::fill(mask.bits.begin(), mask.bits.end(), 0);
  const uint32_t all = img.info.wImgType == IC_RGB16M ? 0xFFFFFF : (1u << bitsPerPixel(img.info.wImgType)) - 1;
  for (uint32_t r = 0; r < img.info.dwHeight; ++r)
    for (uint32_t c = 0; c < img.info.dwWidth; ++c) mask.set(c, r, all);
  return mask.bits;
}

// True when no bit outside the area differs between the two buffers.
inline ::testing::AssertionResult sameOutsideArea(const Image& before, const Image& after) {
  const std::vector<uint8_t> mask = areaMask(before);
  for (size_t i = 0; i < mask.size(); ++i)
    if ((before.bits[i] ^ after.bits[i]) & ~mask[i])
      return ::testing::AssertionFailure() << "byte " << i << " outside the area changed";
  return ::testing::AssertionSuccess();
}

// The step sequence of an axis as a plain loop: ratio plus a fraction
// accumulated in Acc.
template <class Acc>
std::vector<uint32_t> plainSteps(uint32_t big, uint32_t small, size_t count) {
  const uint32_t q = big / small;
  const Acc f = static_cast<Acc>(static_cast<float>(static_cast<double>(big) / small - q));
  Acc a = 0;
  std::vector<uint32_t> steps;
  for (size_t k = 0; k < count; ++k) {
    uint32_t n = q;
    if (a >= Acc(1)) {
      ++n;
      a = a - Acc(1);
    }
    a = a + f;
    steps.push_back(n);
  }
  return steps;
}

// For each destination index the source index a sampling kernel takes:
// on a growing axis the element whose run covers it, the last element
// covering the rest; on a shrinking axis the first element of its group.
template <class Acc>
std::vector<uint32_t> sourceIndices(uint32_t src, uint32_t dst) {
  std::vector<uint32_t> map;
  if (src <= dst) {
    const std::vector<uint32_t> steps = plainSteps<Acc>(dst, src, src);
    uint32_t e = 0;
    for (; e + 1 < src && map.size() + steps[e] <= dst; ++e) map.insert(map.end(), steps[e], e);
    map.resize(dst, e);
  } else {
    const std::vector<uint32_t> steps = plainSteps<Acc>(src, dst, dst);
    uint64_t s = 0;
    for (uint32_t t = 0; t < dst && s < src; ++t, s += steps[t - 1]) map.push_back(static_cast<uint32_t>(s));
  }
  return map;
}
inline std::vector<uint32_t> columnMap(uint32_t src, uint32_t dst) { return sourceIndices<double>(src, dst); }
inline std::vector<uint32_t> rowMap(uint32_t src, uint32_t dst) { return sourceIndices<float>(src, dst); }

// Records the progress reports of one call.
struct ProgressLog {
  static std::vector<int>& steps() {
    static std::vector<int> s;
    return s;
  }
  static void record(int32_t step, int32_t total) {
    EXPECT_EQ(total, 50);
    steps().push_back(step);
  }
  ProgressLog() { steps().clear(); }
  IcProgressProc proc() const { return &ProgressLog::record; }
  const std::vector<int>& get() const { return steps(); }
};

// The four orientation pairings, by name for messages.
struct Orientation {
  bool srcBottomUp, dstBottomUp;
};
inline const Orientation kOrientations[] = {{false, false}, {false, true}, {true, false}, {true, true}};
inline std::string describe(const Orientation& o) {
  return std::string(o.srcBottomUp ? "bottom-up" : "top-down") + " into " + (o.dstBottomUp ? "bottom-up" : "top-down");
}

}  // namespace restest
