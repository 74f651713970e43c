// Sample kernels: outputs repeat or pick source pixels, never compute them.
#include <cstring>

#include "packing.h"
#include "resconv_kernels.h"
#include "resconv_schedule.h"

namespace morph::resconv {

namespace {

// Nibble outputs: one that starts a byte stores the whole byte (low nibble
// 0), the next is ORed into it.
inline void putNibble(uint8_t* row, uint64_t k, unsigned v) {
  if (k % 2 == 0) row[k / 2] = static_cast<uint8_t>(v << 4);
  else row[k / 2] = static_cast<uint8_t>(row[k / 2] | v);
}

}  // namespace

void sampleHorizontal(const Format& f, const Pass& p) {
  const bool nibbles = f.bits == 4;
  for (uint32_t y = 0; y < p.rows; ++y) {
    const uint8_t* in = p.inRow(y);
    uint8_t* out = p.outRow(y);
    if (p.from < p.to) {
      enlargeRuns(p.from, p.to, [&](uint32_t i, uint64_t first, uint64_t n) {
        if (!nibbles) {
          std::memset(out + first, in[i], n);
          return;
        }
        const unsigned v = nibbleAt(in, i);
        for (uint64_t k = first; k < first + n; ++k) putNibble(out, k, v);
      });
    } else {
      reduceGroups(p.from, p.to, [&](uint32_t j, uint64_t first, uint64_t) {
        if (nibbles) putNibble(out, j, nibbleAt(in, static_cast<uint32_t>(first)));
        else out[j] = in[first];
      });
    }
  }
}

void sampleVertical(const Pass& p) {
  if (p.from < p.to) {
    enlargeRuns(p.from, p.to, [&](uint32_t i, uint64_t first, uint64_t n) {
      for (uint64_t k = first; k < first + n; ++k) std::memcpy(p.outRow(k), p.inRow(i), p.rowLength);
    });
  } else {
    reduceGroups(p.from, p.to,
                 [&](uint32_t j, uint64_t first, uint64_t) { std::memcpy(p.outRow(j), p.inRow(first), p.rowLength); });
  }
}

}  // namespace morph::resconv
