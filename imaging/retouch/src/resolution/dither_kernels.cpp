// The averaging kernels of BW (mode 1) and RGB8 (every mode but 0).
#include <array>

#include "resolution/dither_shrink.h"
#include "resolution/kernels.h"
#include "resolution/runs.h"
#include "resolution/sampling.h"

using retouch::BitWriter;
using retouch::getNibble;
using retouch::Lines;
using retouch::putNibble;
using retouch::resolution::acceptable;
using retouch::resolution::BitPixels;
using retouch::resolution::bitSpan;
using retouch::resolution::copyBits;
using retouch::resolution::copyNibbles;
using retouch::resolution::DitherShrink;
using retouch::resolution::Draws;
using retouch::resolution::fillBits;
using retouch::resolution::fillNibbles;
using retouch::resolution::NibblePixels;
using retouch::resolution::sample;

namespace {

// Set bits of each byte value, built at compile time; a set bit is a white pixel, so 0xF0 gives 4.
constexpr std::array<uint8_t, 256> kBitCount = [] {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v)
    t[v] = static_cast<uint8_t>((v & 1) + (v >> 1 & 1) + (v >> 2 & 1) + (v >> 3 & 1) + (v >> 4 & 1) + (v >> 5 & 1) +
                                (v >> 6 & 1) + (v >> 7 & 1));
  return t;
}();

// 255 / k held in single precision, the grey of one white pixel among k.
constexpr std::array<float, 17> kShare = [] {
  std::array<float, 17> t{};
  for (int k = 1; k <= 16; ++k) t[k] = static_cast<float>(255.0 / k);
  return t;
}();

// White pixels among positions [a, b) of a BW line.
uint64_t whiteCount(const uint8_t* line, uint64_t a, uint64_t b) {
  if (b - a <= 8) {  // within two bytes, both of which hold pixels of the run
    const unsigned off = a & 7, n = static_cast<unsigned>(b - a);
    const uint8_t* p = line + (a >> 3);
    // The second byte is read only when the run reaches it, so a run ending in a line's last byte
    // reads nothing beyond. With a = 6 and b = 11, the left shift by 6 drops the pixels before the
    // run and the right shift by 11 leaves its 5 bits.
    const unsigned w = off + n <= 8 ? p[0] << 8 : (p[0] << 8 | p[1]);
    return kBitCount[(((w << off) & 0xFFFF) >> (16 - n)) & 0xFF];
  }
  // More than 8 pixels touch at least two bytes, so first and last differ and no byte is counted
  // twice: [3, 20) takes 5 bits of byte 0, all 8 of byte 1 and 4 of byte 2.
  uint64_t first = a >> 3, last = (b - 1) >> 3;
  uint64_t n = kBitCount[line[first] & bitSpan(a & 7, 8)] + kBitCount[line[last] & bitSpan(0, ((b - 1) & 7) + 1)];
  for (uint64_t i = first + 1; i < last; ++i) n += kBitCount[line[i]];
  return n;
}

struct BWPolicy {
  static constexpr float kSpreadScale = 25;

  // The grey level of a block is its share of white on 0..255, the factor
  // of blocks up to 4 x 4 held in single precision; the error is double.
  struct Diffusion {
    // Carried from block to block, so blocks must come left to right; DitherShrink makes a new
    // Diffusion for each destination line, which starts it at 0.
    double error = 0;
    bool decide(const Lines& s, uint64_t sx, uint64_t first, uint64_t lines, uint64_t x, uint64_t n) {
      uint64_t white = 0;
      for (uint64_t r = first; r < first + lines; ++r) white += whiteCount(s[r], sx + x, sx + x + n);
      const uint64_t k = lines * n;
      // Both limits together keep k within kShare. A block of 3 lines by 5 columns takes the
      // double path although k is 15, whereas RGB8Policy tests k alone.
      const double grey = lines <= 4 && n <= 4 ? white * static_cast<double>(kShare[k])
                                               : (255.0 / static_cast<double>(k)) * static_cast<double>(white);
      // The error stays between -127 and just under 128, so half of it cannot flip an all-white or
      // all-black block. With 3 white pixels of 8, grey is 95.625: the first block is black and
      // leaves 95.625, the second reaches 143.4375, turns white and leaves -111.5625.
      const double v = error * 0.5 + grey;
      if (v > 255) {
        error = 0;
        return true;
      }
      if (v < 0) {
        error = 0;
        return false;
      }
      if (v < 128) {
        error = v;
        return false;
      }
      error = v - 255;
      return true;
    }
  };
  using Writer = BitWriter;
  static void fill(uint8_t* line, uint64_t a, uint64_t b, bool white) { fillBits(line, a, b, white); }
  static void copy(const uint8_t* from, uint8_t* to, uint64_t a, uint64_t b) { copyBits(from, to, a, b); }
};

struct RGB8Policy {
  static constexpr float kSpreadScale = 45;

  // Each colour bit separately: its share of the block on 0..255 and the
  // error in single precision; bit 8 of the written code is always clear.
  struct Diffusion {
    float error[3] = {0, 0, 0};
    uint8_t decide(const Lines& s, uint64_t sx, uint64_t first, uint64_t lines, uint64_t x, uint64_t n) {
      uint32_t m[3] = {0, 0, 0};
      for (uint64_t r = first; r < first + lines; ++r) {
        const uint8_t* l = s[r];
        for (uint64_t c = sx + x; c < sx + x + n; ++c) {
          const uint8_t code = getNibble(l, c);
          m[0] += code & 1;
          m[1] += (code >> 1) & 1;
          m[2] += (code >> 2) & 1;
        }
      }
      const uint64_t k = lines * n;
      const float w = k <= 16 ? kShare[k] : static_cast<float>(255.0 / static_cast<double>(k));
      uint8_t code = 0;
      // From here k is the colour bit and hides the block size, which w has already taken in.
      for (int k = 0; k < 3; ++k) {
        float v = error[k] * 0.5f + static_cast<float>(m[k]) * w;
        // Clamping covers both out-of-range cases of BWPolicy at once: 255 sets the bit and 0
        // clears it, each leaving no error.
        v = std::clamp(v, 0.0f, 255.0f);
        if (v >= 128) {
          code |= static_cast<uint8_t>(1 << k);
          error[k] = v - 255;
        } else {
          error[k] = v;
        }
      }
      return code;
    }
  };
  struct Writer {
    uint8_t* line;
    uint64_t x;
    void put(uint8_t code) { putNibble(line, x++, code); }
    // putNibble has already stored each pixel, but shrinkLine calls flush on whichever Writer it
    // is given.
    void flush() {}
  };
  static void fill(uint8_t* line, uint64_t a, uint64_t b, uint8_t code) { fillNibbles(line, a, b, code); }
  static void copy(const uint8_t* from, uint8_t* to, uint64_t a, uint64_t b) { copyNibbles(from, to, a, b); }
};

template <class Policy, class Pixels>
uint8_t run(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress, uint16_t type) {
  if (!acceptable(*src, *dst, type)) return IC_REFUSED;
  Draws draws = Draws::forCall();
  // DitherShrink needs at least one shrinking axis, so equal or larger sizes on both axes are
  // sampled; 100 x 100 into 200 x 50 is dithered although its width grows.
  if (src->dwWidth <= dst->dwWidth && src->dwHeight <= dst->dwHeight) sample<Pixels>(*src, *dst, progress);
  else DitherShrink<Policy>(*src, *dst, progress, draws).run();
  return IC_OK;
}

}  // namespace

uint8_t icResolutionConvertBWMode1(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  return run<BWPolicy, BitPixels>(src, dst, progress, IC_BW);
}

uint8_t icResolutionConvert8RGBMode1(const IC_MEMINFO* src, const IC_MEMINFO* dst, IcProgressProc progress) {
  return run<RGB8Policy, NibblePixels>(src, dst, progress, IC_RGB8);
}
