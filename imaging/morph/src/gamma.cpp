// Tone tables of the brightness, contrast, gamma, highlight, shadow and
// invert sliders, and the gamma correction that applies them.
#include <cmath>
#include <cstdlib>

#include "image.h"
#include "tables.h"

namespace {

using morph::roundTenths;

// Limits in 64 bits before the cast, which would otherwise wrap: 260 becomes 255, not 4.
inline uint8_t limit(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// |max - min|; a slider whose ends meet leaves the table as it is.
inline int64_t spanOf(int32_t min, int32_t max) { return std::llabs(int64_t(max) - min); }

// Position of a slider relative to the middle of its scale: e and half the span.
struct Offset {
  // e is negative below the middle: value 25 on a scale of 0 .. 100 gives e = -25 and half = 50.
  double e, half;
};
inline Offset fromMiddle(int32_t value, int32_t min, int64_t span) {
  // Halved as a double to keep the half of an odd span. A scale of 0 .. 255 has its middle at
  // 127.5, so no whole slider value is neutral there.
  double half = static_cast<double>(span) / 2;
  return {static_cast<double>(int64_t(value) - min) - half, half};
}

}  // namespace

NV_ENTRY int32_t ImgCvGetDefGamma(uint8_t* table) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!table) return 0;
    // The identity table, which the ImgCvRef functions then change in place.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    return 256;
  });
}

NV_ENTRY void ImgCvRefBrightnessGamma(int32_t value, int32_t min, int32_t max, uint8_t* table) {
  plat::guardedEntry([&] {
    const int64_t span = spanOf(min, max);
    if (!table || span == 0) return;
    // Maps the scale to -128 .. 128: value 75 on 0 .. 100 gives 2.56 * 75 - 128 = 64, which is
    // added to every entry.
    const int64_t offset = roundTenths(256.0 / span * static_cast<double>(int64_t(value) - min) - 128);
    if (offset == 0) return;
    for (int i = 0; i < 256; ++i) table[i] = limit(table[i] + offset);
  });
}

NV_ENTRY void ImgCvRefContrastGamma(int32_t value, int32_t min, int32_t max, uint8_t* table) {
  plat::guardedEntry([&] {
    const int64_t span = spanOf(min, max);
    if (!table || span == 0) return;
    const Offset o = fromMiddle(value, min, span);
    if (o.e == 0) return;
    // The angle runs from 0 to just under a quarter turn, so the slope is 0 at the bottom, about 1
    // in the middle and over 1000 at the top, where the table becomes a step. fabs matters for
    // values outside the scale, where the tangent can turn negative.
    const double g = std::fabs(std::tan((o.e / o.half + 1) * 0.785));
    for (int i = 0; i < 256; ++i) table[i] = limit(roundTenths((table[i] - 127.5) * g + 127.5));
  });
}

NV_ENTRY void ImgCvRefGammaGamma(int32_t value, int32_t min, int32_t max, uint8_t* table) {
  plat::guardedEntry([&] {
    const int64_t span = spanOf(min, max);
    if (!table || span == 0) return;
    const Offset o = fromMiddle(value, min, span);
    if (o.e == 0) return;
    // The exponent runs from 0.1 at the bottom through 1 to 10 at the top.
    const double p = o.e >= 0 ? 9 / o.half * o.e + 1 : 0.9 / o.half * o.e + 1;
    // Dividing by this power keeps 0 and 255 where they are and bends only what lies between: with
    // p = 2 an entry of 128 becomes 128 * 128 / 255, about 64.
    const double scale = std::pow(255.0, p - 1);
    for (int i = 0; i < 256; ++i) table[i] = limit(roundTenths(std::pow(static_cast<double>(table[i]), p) / scale));
  });
}

NV_ENTRY void ImgCvRefHighlightGamma(int32_t value, int32_t min, int32_t max, uint8_t* table) {
  plat::guardedEntry([&] {
    const int64_t span = spanOf(min, max);
    if (!table || span == 0) return;
    // Width of the clipped bright end, 0 at min and 128 at max: value 50 on 0 .. 100 gives 64. At
    // or below min nothing changes.
    const double t = 128.0 / span * static_cast<double>(int64_t(value) - min);
    if (!(t > 0)) return;
    // The clip point's entry before the change sets the height of the ramp.
    const double k = std::trunc(255 - t);
    // For t = 64 this reads entry 191. A value far beyond max can push t past 255 and k below
    // zero, hence the floor at index 0.
    const int ref = table[k < 0 ? 0 : static_cast<int>(k)];
    for (int i = 0; i < 256; ++i) {
      // With t = 64, entries 192 and up become 255.
      if (i + 1 > 256 - t) {
        table[i] = 255;
      } else if (i + 1 > 224 - t) {
        // The 32 entries below the clip point gain a growing share of 255 - ref. With t = 64,
        // entry 160 gains 1/32 of it and entry 191 all of it, so the ramp meets the clipped part
        // without a jump.
        table[i] = limit(roundTenths(table[i] + (255 - ref) * (i - (255 - t) + 32) / 32));
      }
    }
  });
}

NV_ENTRY void ImgCvRefShadowGamma(int32_t value, int32_t min, int32_t max, uint8_t* table) {
  plat::guardedEntry([&] {
    const int64_t span = spanOf(min, max);
    if (!table || span == 0) return;
    const double t = 128.0 / span * static_cast<double>(int64_t(value) - min);
    if (!(t > 0)) return;
    for (int i = 0; i < 256; ++i) {
      // The mirror image at the dark end: with t = 64, entries 0 .. 63 become 0.
      if (i < t) {
        table[i] = 0;
      } else if (i < t + 32) {
        const int v = table[i];
        // Fades back to the old curve over 32 entries. With t = 64, entry 64 loses all of its
        // value, entry 80 half and entry 95 1/32.
        table[i] = limit(roundTenths(v - v * (32 - (i - t)) / 32));
      }
    }
  });
}

NV_ENTRY void ImgCvRefInvertGamma(int32_t invert, uint8_t* table) {
  plat::guardedEntry([&] {
    if (!table || !invert) return;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - table[i]);
  });
}

NV_ENTRY int32_t ImgCvGammaCorrection(ImgCvConvRec* rec) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!rec) return 0;
    ImgCvSettings& st = rec->settings;
    uint8_t table[256];
    ImgCvGetDefGamma(table);
    // Each step reworks the table left by the one before and limits it to 0 .. 255, so the order
    // shapes the result: what brightness clips, contrast cannot bring back. Inversion acts on the
    // finished curve.
    ImgCvRefBrightnessGamma(st.brightness.value, st.brightness.min, st.brightness.max, table);
    ImgCvRefContrastGamma(st.contrast.value, st.contrast.min, st.contrast.max, table);
    ImgCvRefGammaGamma(st.gamma.value, st.gamma.min, st.gamma.max, table);
    ImgCvRefHighlightGamma(st.highlight.value, st.highlight.min, st.highlight.max, table);
    ImgCvRefShadowGamma(st.shadow.value, st.shadow.min, st.shadow.max, table);
    ImgCvRefInvertGamma(st.invert, table);
    std::memcpy(st.gammaTable, table, sizeof table);  // stored before the images are looked at

    const ImgCvImage& src = rec->src;
    const ImgCvImage& dst = rec->dst;
    const morph::Extent e = morph::common(src, dst);
    unsigned bytes;
    // Other type pairs end with 0, although the settings hold the new table by then.
    if (src.type == IMGCV_16MRGB && dst.type == IMGCV_16MRGB) bytes = 3;
    else if (src.type == IMGCV_256GRAY && dst.type == IMGCV_256GRAY) bytes = 1;
    else return 0;
    const uint64_t rowLength = uint64_t(bytes) * e.width;
    if (!morph::fitsLines(src, e.height, rowLength) || !morph::fitsLines(dst, e.height, rowLength)) return 0;

    // One table serves all components, so with equal byte orders a row can be mapped as a plain
    // run of bytes.
    const bool swap = bytes == 3 && (src.bgrOrder != 0) != (dst.bgrOrder != 0);
    for (uint32_t y = 0; y < e.height; ++y) {
      const uint8_t* in = morph::rowAt(src, y, src.lines);
      uint8_t* out = morph::rowAt(dst, y, dst.lines);
      if (!swap) {
        for (uint64_t i = 0; i < rowLength; ++i) out[i] = table[in[i]];
      } else {
        for (uint32_t x = 0; x < e.width; ++x, in += 3, out += 3) {
          // All three bytes are read before the first is written, so a destination row in the same
          // memory as its source row still comes out right.
          const uint8_t first = table[in[0]], middle = table[in[1]], last = table[in[2]];
          out[0] = last;
          out[1] = middle;
          out[2] = first;
        }
      }
    }
    return 1;
  });
}
