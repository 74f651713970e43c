// Random records into every function: no crash, nothing written outside the
// declared buffers, and sources left as they were.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <testkit/pages.h>

#include "images.h"

namespace {

using morph::test::TestImage;
using morph::test::TestRecord;

using Conversion = int32_t (*)(ImgCvConvRec*);
// Entries share one signature, so a round can draw one by index. Scaling, rotation and auto
// exposure take other arguments and are called separately in each round.
const Conversion kConversions[] = {ImgCvImgConv,
                                   ImgCvColorCorrection,
                                   ImgCvGammaCorrection,
                                   ImgCvMtfCorrection,
                                   ImgCvCnv16mRGBColorTo256Gray,
                                   ImgCvCnv256GrayToBw,
                                   ImgCvCnv256GrayToBwHalftone,
                                   ImgCvCnv256GrayTo4Gray,
                                   ImgCvCnv256GrayTo8Gray,
                                   ImgCvCnv256GrayTo16Gray,
                                   ImgCvCnv256GrayTo32Gray,
                                   ImgCvCnv256GrayTo64Gray,
                                   ImgCvCnv256GrayTo128Gray,
                                   ImgCvCnv16mRGBColorTo8RGBColor,
                                   ImgCvCnv16mRGBColorTo8RGBHalftone,
                                   ImgCvCnv16mRGBColorTo16RGBColor,
                                   ImgCvCnv16mRGBColorTo64RGBColor,
                                   ImgCvCnv16mRGBColorTo256RGB233Color,
                                   ImgCvCnv16mRGBColorTo256RGB323Color,
                                   ImgCvCnv16mRGBColorTo256RGB332Color,
                                   ImgCvCnv16mRGBColorTo512RGBColor,
                                   ImgCvCnv16mRGBColorTo4tRGBColor,
                                   ImgCvCnv16mRGBColorTo32tRGBColor,
                                   ImgCvCnv16mRGBColorTo65tRGB655Color,
                                   ImgCvCnv16mRGBColorTo65tRGB565Color,
                                   ImgCvCnv16mRGBColorTo65tRGB556Color,
                                   ImgCvCnv16mRGBColorTo262tRGBColor,
                                   ImgCvCnv16mRGBColorTo2mRGBColor};

// An image of a random type and size whose descriptor may claim more than
// its buffer holds.
TestImage randomImage(testkit::Random& r) {
  // One image in ten gets a type code from 23 up, which the library does not know; the others get
  // 0 to 22.
  const uint8_t type = static_cast<uint8_t>(r.below(10) == 0 ? r.between(23, 255) : r.below(23));
  const uint32_t w = r.below(5) == 0 ? r.below(3) : r.below(40), h = r.below(5) == 0 ? r.below(3) : r.below(30);
  // Bytes for one row, rounded up: 9 one-bit pixels need (9 + 7) / 8 = 2. Unknown types are sized
  // like type 22 so that they still get a buffer.
  const uint32_t packed =
      static_cast<uint32_t>((uint64_t(w) * morph::test::testBitsPerPixel(type < 23 ? type : 22) + 7) / 8);
  // One row length in six is drawn from 0 to the packed size and may be too short; the rest have 0
  // to 4 bytes of padding.
  const uint32_t bpl = r.below(6) == 0 ? r.below(packed + 1) : packed + r.below(5);
  const uint32_t lines = r.below(6) == 0 ? r.below(h + 1) : h + r.below(3);
  // A 0 here would ask TestImage for its default size, so the buffer gets at least 1 and the
  // descriptor takes the drawn value, 0 included, just below.
  TestImage im(type, w, h, bpl ? bpl : 1, lines ? lines : 1, static_cast<uint8_t>(r.below(256)));
  im->bytesPerLine = bpl;
  im->lines = lines;
  for (size_t i = 0; i < im.size(); ++i) im.desc().bits[i] = static_cast<uint8_t>(r.next());
  im->bottomUp = static_cast<uint8_t>(r.below(3));
  im->bgrOrder = static_cast<uint8_t>(r.below(2));
  im->halftone = static_cast<uint8_t>(r.below(10));
  // The buffer is already allocated and does not grow, so a huge width or height is a false claim
  // that the functions have to notice. Clearing bits must stay after the loop that fills the
  // pixels through it.
  if (r.below(20) == 0) im->width = r.between(100, 1 << 30);
  if (r.below(20) == 0) im->height = r.between(100, 1 << 30);
  if (r.below(20) == 0) im->bits = nullptr;
  return im;
}

ImgCvRange randomRange(testkit::Random& r) {
  // One value in eight is any 32-bit pattern, to provoke overflow in the arithmetic. The three
  // values are drawn independently, so the limits may be reversed or exclude the value.
  auto value = [&] { return r.below(8) == 0 ? int32_t(r.next()) : r.between(-300, 300); };
  return {value(), value(), value()};
}

TEST(Robustness, RandomRecordsStayInsideTheirBuffers) {
  ::setenv("NORVALENT_MORPH_SEED", "5", 1);
  // The fixed seed gives the same records in every run, so a reported round number can be
  // reproduced. Adding or removing a draw changes everything after it.
  testkit::Random r(2024);
  int done = 0;
  for (int round = 0; round < 3000; ++round) {
    TestRecord t(randomImage(r), randomImage(r));
    ImgCvSettings& st = t.rec.settings;
    for (ImgCvRange* range : {&st.threshold, &st.brightness, &st.contrast, &st.gamma, &st.highlight, &st.shadow,
                              &st.hue, &st.saturation, &st.luminance})
      if (r.below(2)) *range = randomRange(r);
    st.invert = static_cast<uint8_t>(r.below(2));
    st.dropOutColor = static_cast<uint8_t>(r.below(5));
    st.mtfMode = static_cast<uint8_t>(r.below(5));
    st.K1 = float(r.between(-40, 40)), st.K2 = float(r.between(-40, 40)), st.K3 = float(r.between(-40, 40));
    st.K4 = float(r.between(-40, 40));
    ImgCvGetPalette(t.src->type, &t.rec.srcPalette);
    // Taken before any call for the comparison at the end of the round; with null bits there is
    // nothing to compare.
    const std::vector<uint8_t> source = t.src.desc().bits ? t.src.bytes() : std::vector<uint8_t>();
    t.bind();
    // The descriptors as built: bits may be null, sizes may lie.
    t.rec.src = t.src.desc();
    t.rec.dst = t.dst.desc();
    // The conversion gets a writable record and may change it, for instance the destination
    // palette. Restoring the copy gives scaling and rotation the record as it was built.
    const ImgCvConvRec saved = t.rec;
    const Conversion conv = kConversions[r.below(std::size(kConversions))];
    done += conv(&t.rec);
    t.rec = saved;
    done += ImgCvResConv(&t.rec.src, &t.rec.dst, &t.rec.srcPalette);
    // Codes 0 to 2 are turns; 3 is not one and must be refused.
    done += ImgCvRotate(static_cast<uint8_t>(r.below(4)), &t.rec.src, &t.rec.dst);
    // The corners are independent and start at -2, so the area may be empty, reversed or partly
    // outside the image.
    const ImgCvRect area{r.between(-2, 40), r.between(-2, 30), r.between(-2, 40), r.between(-2, 30)};
    ImgCvAutoExposure(&t.rec.src, &area, &st);
    // Checked once after all four calls, so a failure names the round but not the function.
    ASSERT_TRUE(t.src.guardsIntact() && t.dst.guardsIntact()) << "round " << round;
    if (t.src.desc().bits) {
      ASSERT_EQ(t.src.bytes(), source) << "round " << round;
    }
  }
  ::unsetenv("NORVALENT_MORPH_SEED");
  // Refused calls add 0, so this keeps the test from passing on records that were nearly all
  // rejected. Three results are added per round, 9000 in all.
  EXPECT_GT(done, 1000);  // many records are good enough to be converted
}

}  // namespace
