#include <faxcodec/band_rotation.h>
#include <faxcodec/bit_reverse.h>

#include <array>

namespace faxcodec {
namespace {

// Byte k (bits 8k .. 8k + 7) of entry b holds bit 7 - k of b: the pixel of
// column k, so that OR-ing eight spread bytes, shifted by their line, gives
// the eight transposed bytes at once.
constexpr std::array<uint64_t, 256> kSpread = [] {
  std::array<uint64_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    uint64_t v = 0;
    for (unsigned k = 0; k < 8; ++k) v |= static_cast<uint64_t>((b >> (7 - k)) & 1u) << (8 * k);
    t[b] = v;
  }
  return t;
}();

inline void scatter(uint64_t block, uint8_t* dst, size_t dstPitch) {
  for (unsigned k = 0; k < 8; ++k) dst[k * dstPitch] = static_cast<uint8_t>(block >> (8 * k));
}

}  // namespace

bool rotateBand(unsigned angle, const uint8_t* src, size_t sp, uint8_t* dst, size_t dp, unsigned rotateWidth) {
  switch (angle) {
    case 90:
      for (size_t c = 0; c < rotateWidth / 8u; ++c) {
        uint64_t block = 0;
        for (unsigned i = 0; i < 8; ++i) block |= kSpread[src[(7 - i) * sp + c]] << (7 - i);
        scatter(block, dst + 8 * c * dp, dp);
      }
      return true;
    case 270:
      for (size_t i = 0; i < sp; ++i) {
        const size_t c = sp - 1 - i;
        uint64_t block = 0;
        for (unsigned j = 0; j < 8; ++j) block |= kSpread[kBitReverse[src[j * sp + c]]] << (7 - j);
        scatter(block, dst + 8 * i * dp, dp);
      }
      return true;
    case 180:
      for (size_t c = 0; c < dp; ++c) {
        for (unsigned j = 0; j < 8; ++j) dst[j * dp + (dp - 1 - c)] = kBitReverse[src[(7 - j) * sp + c]];
      }
      return true;
    default: return false;
  }
}

}  // namespace faxcodec
