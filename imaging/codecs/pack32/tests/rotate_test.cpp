// RECT2RTDLL: eight-line bands turned by 90, 180 and 270 degrees.
#include <pack32/pack32.h>
#include <testkit/pages.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using testkit::Page;

// Describes one band of eight source rows. Both pitches are in bits, and the record keeps only
// pointers, so the two buffers must outlive the call.
RECT2RTSTR band(uint16_t angle, const uint8_t* src, uint16_t srcPitchBits, uint8_t* dst, uint16_t dstPitchBits,
                uint16_t width) {
  RECT2RTSTR r{};
  r.Rotate.Angle = angle;
  r.Rotate.lpSrcBuff = const_cast<uint8_t*>(src);
  r.Rotate.PitchSrcBuff = srcPitchBits;
  r.Rotate.HeightSrcBuff = 8;
  r.Rotate.lpDstBuff = dst;
  r.Rotate.PitchDstBuff = dstPitchBits;
  r.Rotate.RotateWidth = width;
  return r;
}

// Turns a whole page band by band, placing the bands as callers do.
Page turnPage(const Page& src, uint16_t angle) {
  const int w = src.width, h = src.height;  // both multiples of 8; rows exactly w / 8 bytes
  Page dst = angle == 180 ? testkit::blankPage(w, h) : testkit::blankPage(h, w);
  for (int b = 0; b < h / 8; ++b) {
    const uint8_t* s = src.row(8 * b);
    // A quarter turn makes a band of eight rows a column one byte wide. With h = 40, band 0 goes
    // to byte column 4 at 90 degrees and to column 0 at 270. At 180 degrees it stays a row band
    // and starts at row 32.
    uint8_t* d = angle == 90    ? dst.bits.data() + (h / 8 - 1 - b)
                 : angle == 270 ? dst.bits.data() + b
                                : dst.row(h - 8 - 8 * b);
    // The destination width serves as its pitch in bits, which holds only because the rows have no
    // padding: 40 pixels are 5 bytes.
    RECT2RTSTR r =
        band(angle, s, static_cast<uint16_t>(w), d, static_cast<uint16_t>(dst.width), static_cast<uint16_t>(w));
    EXPECT_EQ(RECT2RTDLL(&r), CODEC_DONE);
  }
  return dst;
}

TEST(Rotate, TurnsAPageEachWay) {
  Page src = testkit::noisePage({64, 40}, 9, 0.4);
  // Each case states the mapping backwards, from destination to source, so the loops below check
  // every destination pixel, stray black ones included. At 90 degrees and h = 40, destination (39,
  // 0) must show source (0, 0).
  struct Case {
    uint16_t angle;
    // the source pixel that lands at (x, y) of the destination
    int (*srcX)(int x, int y, int w, int h);
    int (*srcY)(int x, int y, int w, int h);
  } cases[] = {
      {90, [](int, int y, int, int) { return y; }, [](int x, int, int, int h) { return h - 1 - x; }},
      {270, [](int, int y, int w, int) { return w - 1 - y; }, [](int x, int, int, int) { return x; }},
      {180, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int h) { return h - 1 - y; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Page dst = turnPage(src, c.angle);
    for (int y = 0; y < dst.height; ++y)
      for (int x = 0; x < dst.width; ++x)
        ASSERT_EQ(dst.black(x, y), src.black(c.srcX(x, y, 64, 40), c.srcY(x, y, 64, 40))) << x << "," << y;
  }
}

TEST(Rotate, TurnsBackAndRefusesOtherAngles) {
  const uint8_t block[8] = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0x01, 0x80};
  struct Case {
    uint16_t first, second;
  } cases[] = {{90, 270}, {270, 90}, {180, 180}};
  for (const Case& c : cases) {
    uint8_t once[8] = {}, twice[8] = {};
    RECT2RTSTR r = band(c.first, block, 8, once, 8, 8);
    EXPECT_EQ(RECT2RTDLL(&r), CODEC_DONE);
    r = band(c.second, once, 8, twice, 8, 8);
    EXPECT_EQ(RECT2RTDLL(&r), CODEC_DONE);
    EXPECT_EQ(std::vector<uint8_t>(twice, twice + 8), std::vector<uint8_t>(block, block + 8)) << c.first;
  }
  // 0 and 360 are refused too, though they would be plain copies, and the destination must keep
  // its zeros.
  for (uint16_t angle : {0, 45, 360}) {
    uint8_t dst[8] = {};
    RECT2RTSTR r = band(angle, block, 8, dst, 8, 8);
    EXPECT_EQ(RECT2RTDLL(&r), CODEC_BAD_COMMAND);
    for (uint8_t x : dst) EXPECT_EQ(x, 0);
  }
}

}  // namespace
