#pragma once
// The kernels of the resolution conversion, by family: sample (palette
// types, pixels picked or repeated), smooth (grey and direct colour,
// interpolated and averaged) and bilevel (black and white and 8 colours).
#include <cstddef>
#include <cstdint>

namespace morph::resconv {

enum class Family { Sample, Smooth, Bilevel };

struct Format {
  Family family;
  unsigned bits;     // a pixel: 1, 4, 8 or 24
  uint8_t quant[3];  // smooth: the step each byte of a pixel is quantised to
};

// One pass.  Horizontal: `rows` rows of `from` pixels become rows of `to`
// pixels.  Vertical: `from` rows become `to` rows of `width` pixels; a
// whole row is `rowLength` bytes.
struct Pass {
  const uint8_t* in;
  size_t inStride;
  uint8_t* out;
  size_t outStride;
  uint32_t from, to;
  uint32_t rows;
  uint32_t width;
  size_t rowLength;

  const uint8_t* inRow(uint64_t i) const { return in + i * inStride; }
  uint8_t* outRow(uint64_t i) const { return out + i * outStride; }
};

void sampleHorizontal(const Format& f, const Pass& p);
void sampleVertical(const Pass& p);
void smoothHorizontal(const Format& f, const Pass& p);
void smoothVertical(const Format& f, const Pass& p);
void bilevelHorizontal(const Format& f, const Pass& p);
// 0 when the column sums of a reduction cannot be allocated.
int bilevelVertical(const Format& f, const Pass& p);

}  // namespace morph::resconv
