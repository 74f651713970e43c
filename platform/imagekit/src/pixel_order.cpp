// Red and blue exchanged in 24-bit pixels, sixteen bytes at a time where
// the processor has byte shuffles (four pixels a step), else pixel by pixel.
#include "kit_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace plat::imagekit::detail {

namespace {

void swapRedBluePlain(uint8_t* out, const uint8_t* in, uint32_t from, uint32_t pixels) {
  for (uint32_t x = from; x < pixels; ++x) {
    out[3 * x] = in[3 * x + 2];
    out[3 * x + 1] = in[3 * x + 1];
    out[3 * x + 2] = in[3 * x];
  }
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) void swapRedBlueShuffled(uint8_t* out, const uint8_t* in, uint32_t pixels) {
  // Each step reads and writes 16 bytes from pixel x and keeps 4 pixels; the
  // last 4 bytes it writes belong to the next step.  A step starts only
  // where its 16 bytes lie inside the line (x + 6 <= pixels).
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  uint32_t x = 0;
  for (; x + 6 <= pixels; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * size_t(x)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * size_t(x)), _mm_shuffle_epi8(v, order));
  }
  swapRedBluePlain(out, in, x, pixels);
}

const bool kShuffles = [] {
  __builtin_cpu_init();  // this may run before the library's other constructors
  return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

}  // namespace

void swapRedBlue(uint8_t* out, const uint8_t* in, uint32_t pixels) {
#if defined(__x86_64__) || defined(__i386__)
  if (kShuffles) return swapRedBlueShuffled(out, in, pixels);
#endif
  swapRedBluePlain(out, in, 0, pixels);
}

}  // namespace plat::imagekit::detail
