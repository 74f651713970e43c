#pragma once
// What the correction tests share: a stand-in table in place of the bound
// correction library (its real entries, with chosen ones failing), and
// grey images as netpbm files.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/retouch_procs.h"

namespace zeltest {

// An entry of any signature that refuses (255; nothing for void).
template <class F>
struct Refuse;
template <class R, class... A>
struct Refuse<R (*)(A...)> {
  static R call(A...) {
    if constexpr (!std::is_void_v<R>) return R(255);
  }
};

// While it lives, the library's calls go through `table`: reset() gives it
// the real entries (the error-diffusion ones noting their buffer's size).
class StandInRetouch {
 public:
  StandInRetouch() {
    const ZelRetouchProcs* bound = zel::retouch::procs();
    EXPECT_NE(bound, nullptr);
    if (bound) real = *bound;
    reset();
    replaced_ = zel::retouch::exchangeProcs(&table);
  }
  ~StandInRetouch() { zel::retouch::exchangeProcs(replaced_); }
  void reset() {
    table = real;
    table.icImageTypeConvertToBWEDHalftone = [](uint32_t r, uint32_t n, const IC_EDWEIGHT* k, IC_ERRBUF* b,
                                                const IC_MEMINFO* s, IC_MEMINFO* d, IcProgressProc p) {
      lastErrorBuffer = b->dwSize;
      return real.icImageTypeConvertToBWEDHalftone(r, n, k, b, s, d, p);
    };
    table.icImageTypeConvertTo8RGBEDHalftone = [](uint32_t r, uint32_t n, const IC_EDWEIGHT* k, IC_ERRBUF* b,
                                                  const IC_MEMINFO* s, IC_MEMINFO* d, IcProgressProc p) {
      lastErrorBuffer = b->dwSize;
      return real.icImageTypeConvertTo8RGBEDHalftone(r, n, k, b, s, d, p);
    };
    table.icResolutionConvert = [](int32_t mode, const IC_MEMINFO* s, const IC_MEMINFO* d, IcProgressProc p) {
      lastResampleMode = mode;
      return real.icResolutionConvert(mode, s, d, p);
    };
  }
  ZelRetouchProcs table{};
  static inline ZelRetouchProcs real{};
  static inline uint32_t lastErrorBuffer = 0;
  static inline int32_t lastResampleMode = -1;

 private:
  ZelRetouchProcs* replaced_ = nullptr;
};

// Every working entry refuses; the palette, the table and matrix builders,
// the size functions and the buffer clearing stay real.
inline void failEntriesOnly(ZelRetouchProcs& t) {
  ZelRetouchProcs keep = t;
#define ZEL_REFUSE(name) t.name = &Refuse<decltype(&::name)>::call;
  ZEL_RETOUCH_ENTRIES(ZEL_REFUSE)
#undef ZEL_REFUSE
  t.icGetColorPalette = keep.icGetColorPalette;
  t.icCreateGammaCorrectionTable = keep.icCreateGammaCorrectionTable;
  t.icCreateColorCorrectionMatrix = keep.icCreateColorCorrectionMatrix;
  t.icCalculateThumbnailMemorySize = keep.icCalculateThumbnailMemorySize;
  t.icCalculateMemorySizeForDetectionSlantAngle = keep.icCalculateMemorySizeForDetectionSlantAngle;
  t.icCalculateBytesOf1Line = keep.icCalculateBytesOf1Line;
  t.icCalculateMemorySize = keep.icCalculateMemorySize;
  t.icCalculateErrorBufferSize = keep.icCalculateErrorBufferSize;
  t.icClearErrorBuffer = keep.icClearErrorBuffer;
}

// Every entry but the palette refuses; the error buffer size is 0.
inline void failAll(ZelRetouchProcs& t) {
  auto palette = t.icGetColorPalette;
  failEntriesOnly(t);
#define ZEL_REFUSE(name) t.name = &Refuse<decltype(&::name)>::call;
  ZEL_RETOUCH_ENTRIES(ZEL_REFUSE)
#undef ZEL_REFUSE
  t.icGetColorPalette = palette;
  t.icCalculateErrorBufferSize = [](uint32_t, uint32_t) { return 0u; };
}

inline void writePgm(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& levels) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(levels.data()), std::streamsize(levels.size()));
}

// The levels of a binary PGM file (as netpbm writes them).
inline std::vector<uint8_t> readPgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, most = 0;
  in >> magic >> width >> height >> most;
  in.get();
  std::vector<uint8_t> levels(size_t(width) * size_t(height));
  in.read(reinterpret_cast<char*>(levels.data()), std::streamsize(levels.size()));
  EXPECT_EQ(magic, "P5");
  return levels;
}

}  // namespace zeltest
