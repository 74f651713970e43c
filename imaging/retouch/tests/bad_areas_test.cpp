// Every function refuses areas that reach outside their buffers (huge
// widths, lines past a bottom-up buffer, origins past the line) and does
// nothing with empty areas.
#include <gtest/gtest.h>
#include <retouch/ic_functions.h>

#include <vector>

#include "test_areas.h"

namespace {

// One function under test with the area types it accepts. The callable f fills in the remaining
// arguments with usable values, so that a refusal can be put down to the areas. The name labels
// failures and also picks out the functions that take no source.
struct Call {
  const char* name;
  uint16_t sType, dType;
  ictest::Convert f;
};

// The arguments are static because the functions in the list use them after calls() has returned,
// and lambdas without captures can take the address of static variables only.
std::vector<Call> calls() {
  static IC_PALINFO grey = ictest::fixedPalette(IC_GRAY256);
  static const IC_FRACTION half{0, 15};
  static IC_DITHER dither{1, 1, {0}};
  // Both dither entries share these phases, which may move on from one call to the next. No test
  // here compares converted pixels, so the order of the calls does not matter.
  static int16_t cx = 0, cy = 0;
  // Working memory of 65536 bytes for error diffusion. The buffer record below holds a pointer
  // into it, so the vector must come first and must not be resized.
  static std::vector<uint8_t> mem(1 << 16);
  static IC_ERRBUF eb{mem.data(), uint32_t(mem.size())};
  static const IC_EDWEIGHT sets[1] = {{0.25, 0.25, 0.25, 0.25}};
  static const IC_MTFPARAM mtf{0, 7, 7, 7, 7};
  static const uint8_t colour[3] = {1, 2, 3};
  return {
      {"16Gray", IC_GRAY256, IC_GRAY16, [](auto s, auto d) { return icImageTypeConvertTo16Gray(s, d, nullptr); }},
      {"256Gray", IC_RGB16M, IC_GRAY256, [](auto s, auto d) { return icImageTypeConvertTo256Gray(0, s, d, nullptr); }},
      {"16RGB", IC_RGB16M, IC_RGB16, [](auto s, auto d) { return icImageTypeConvertTo16RGB(s, d, nullptr); }},
      {"256RGB", IC_RGB16M, IC_RGB256, [](auto s, auto d) { return icImageTypeConvertTo256RGB(s, d, nullptr); }},
      {"FromBW", IC_BW, IC_GRAY256,
       [](auto s, auto d) { return icImageTypeConvertToGrayscaleFromBW(2, s, d, nullptr); }},
      {"From8RGB", IC_RGB8, IC_RGB16M,
       [](auto s, auto d) { return icImageTypeConvertTo16MRGBFrom8RGB(2, s, d, nullptr); }},
      {"Grey", IC_GRAY256, IC_GRAY256,
       [](auto s, auto d) { return icImageTypeConvertToGrayscale(&grey, s, d, nullptr); }},
      {"Colour", IC_GRAY256, IC_RGB16M,
       [](auto s, auto d) { return icImageTypeConvertTo16MRGB(&grey, s, d, nullptr); }},
      {"Threshold", IC_GRAY256, IC_BW,
       [](auto s, auto d) { return icImageTypeConvertToBWNonHalftone(&half, s, d, nullptr); }},
      {"Dither", IC_GRAY256, IC_BW,
       [](auto s, auto d) { return icImageTypeConvertToBWDitherHalftone(&cx, &cy, &dither, s, d, nullptr); }},
      {"Diffusion", IC_GRAY256, IC_BW,
       [](auto s, auto d) { return icImageTypeConvertToBWEDHalftone(0, 1, sets, &eb, s, d, nullptr); }},
      {"Lightness", IC_GRAY256, IC_BW, [](auto s, auto d) { return icImageTypeConvertToBW(&grey, s, d, nullptr); }},
      {"8Threshold", IC_RGB16M, IC_RGB8,
       [](auto s, auto d) { return icImageTypeConvertTo8RGBNonHalftone(&half, s, d, nullptr); }},
      {"8Dither", IC_RGB16M, IC_RGB8,
       [](auto s, auto d) { return icImageTypeConvertTo8RGBDitherHalftone(&cx, &cy, &dither, s, d, nullptr); }},
      {"8Diffusion", IC_RGB16M, IC_RGB8,
       [](auto s, auto d) { return icImageTypeConvertTo8RGBEDHalftone(0, 1, sets, &eb, s, d, nullptr); }},
      {"Mtf", IC_GRAY256, IC_GRAY256, [](auto s, auto d) { return icMTFCorrection(&mtf, s, d, nullptr); }},
      {"Median", IC_RGB8, IC_RGB8, [](auto s, auto d) { return icMedianFiltering(1, s, d, nullptr); }},
      {"Quarter", IC_BW, IC_BW, [](auto s, auto d) { return icRotationBySimpleAngle(1, s, d, nullptr); }},
      {"Angle", IC_GRAY16, IC_GRAY16, [](auto s, auto d) { return icRotationBySpecificationAngle(10, s, d, nullptr); }},
      {"Compose", IC_RGB16M, IC_RGB8,
       [](auto s, auto d) { return icSynthesizeToSpecificationArea(1, s, nullptr, colour, 3, d, nullptr); }},
      {"Masking", IC_RGB16M, IC_RGB16M,
       [](auto, auto d) { return icMaskingBySpecificationColor(1, colour, d, nullptr); }},
      {"Gamma", IC_RGB16M, IC_RGB16M,
       [](auto, auto d) {
         static uint8_t table[256] = {};
         return icGammaCorrection(table, d, nullptr);
       }},
  };
}

TEST(BadAreas, RefusedWithNothingWritten) {
  for (const Call& c : calls()) {
    for (int fault = 0; fault < 4; ++fault) {
      for (bool inSource : {false, true}) {
        // Both areas are built afresh for each case, so a fault put into one case cannot leak into
        // the next.
        ictest::Area s(c.sType, 9, 6, {true, 3, 1}), d(c.dType, 9, 6, {true, 3, 1});
        IC_MEMINFO& bad = inSource ? s.info : d.info;
        switch (fault) {
          // The largest 32-bit width: added to an origin of 3 in 32 bits it would wrap round to 2
          // and seem to fit, so range tests need wider sums.
          case 0: bad.dwWidth = 0xFFFFFFFF; break;
          // Lines count from 0, so this origin is the first line past the buffer.
          case 1: bad.dwY = bad.dwLines; break;
          // Eight pixels per byte is the densest packing, at one bit per pixel, so this origin
          // lies past the line for every type. A line of 4 bytes holds at most pixels 0 to 31, and
          // the origin becomes 32.
          case 2: bad.dwX = bad.dwBytesPerLine * 8; break;
          default: bad.dwLines = 2; break;  // fewer lines than the area's
        }
        // Masking and Gamma work in place on the destination and ignore s, so a broken source
        // could not make them refuse. The std::string makes this a comparison of text; two const
        // char pointers would be compared by address.
        if (inSource && (c.name == std::string("Masking") || c.name == std::string("Gamma"))) continue;
        EXPECT_EQ(c.f(&s.info, &d.info), IC_REFUSED) << c.name << " fault " << fault << (inSource ? " in source" : "");
        EXPECT_TRUE(d.unchanged()) << c.name;
        EXPECT_TRUE(s.unchanged()) << c.name;
      }
    }
  }
}

TEST(BadAreas, EmptyAreasWriteNothing) {
  for (const Call& c : calls()) {
    // Pass 0 sets the width to zero and pass 1 the height; either alone makes the area empty.
    for (int empty = 0; empty < 2; ++empty) {
      ictest::Area s(c.sType, 9, 6, {false, 5, 2}), d(c.dType, 9, 6, {true, 5, 2});
      (empty ? d.info.dwHeight : d.info.dwWidth) = 0;
      // The origin is far outside the buffer, yet the call must still succeed: an empty area has
      // no pixel that could lie outside. A function that tested the origin before the size would
      // refuse here.
      d.info.dwX = d.info.dwY = 0xFFFFFFF0;  // never reached
      EXPECT_EQ(c.f(&s.info, &d.info), IC_OK) << c.name << " " << empty;
      EXPECT_TRUE(d.unchanged()) << c.name;
    }
  }
}

}  // namespace
