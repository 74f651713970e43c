// Rotation, checked against netpbm's pamflip on PNM files.
#include <plat/bytes.h>
#include <gtest/gtest.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cstdlib>
#include <string>

#include "image.h"
#include "images.h"

namespace {

using morph::test::TestImage;

// The picture of an image as a PNM page: 1-bit as it is, 4-bit pixel values
// as grey bytes, 8-bit and 24-bit bytes as they are.
testkit::Page toPage(const TestImage& im) {
  const unsigned bpp = morph::test::testBitsPerPixel(im.desc().type);
  testkit::Page page = testkit::blankPage(int(im.desc().width), int(im.desc().height), bpp == 4 ? 8 : int(bpp));
  for (uint32_t y = 0; y < im.desc().height; ++y)
    for (uint32_t x = 0; x < im.desc().width; ++x) {
      const unsigned v = im.pixel(x, y);
      uint8_t* p = page.row(int(y));
      if (bpp == 1) page.setBlack(int(x), int(y), v);
      else if (bpp == 24) p[3 * x] = uint8_t(v), p[3 * x + 1] = uint8_t(v >> 8), p[3 * x + 2] = uint8_t(v >> 16);
      else p[x] = uint8_t(v);
    }
  return page;
}

unsigned pagePixel(const testkit::Page& page, uint32_t x, uint32_t y) {
  const uint8_t* p = page.row(int(y));
  if (page.bitsPerPixel == 1) return page.black(int(x), int(y));
  if (page.bitsPerPixel == 24) return plat::bytes::le24(p + 3 * x);
  return p[x];
}

struct Kind {
  uint8_t code;
  const char* pamflip;
  bool quarter;
};
const Kind kKinds[] = {{IMGCV_TURN_CLOCKWISE, "-cw", true},
                       {IMGCV_TURN_HALF, "-r180", false},
                       {IMGCV_TURN_COUNTER_CLOCKWISE, "-ccw", true}};

// The three independent rotations of `src` by pamflip, in the order of kKinds.
std::vector<testkit::Page> pamflip(const TestImage& src) {
  testkit::TempFolder folder;
  const std::string in = folder.at("in.pnm");
  EXPECT_TRUE(testkit::writePnm(toPage(src), in));
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    testkit::ToolRun run = testkit::runTool({"pamflip", kKinds[k].pamflip, in}, folder.at(std::to_string(k) + ".pnm"));
    EXPECT_TRUE(run.ok()) << "pamflip failed (netpbm is installed by scripts/deps): " << run.err;
  }
  std::vector<testkit::Page> pages(std::size(kKinds));
  for (size_t k = 0; k < pages.size(); ++k)
    EXPECT_TRUE(testkit::readPnm(folder.at(std::to_string(k) + ".pnm"), pages[k]));
  return pages;
}

TestImage patterned(uint8_t type, uint32_t w, uint32_t h, uint32_t seed) {
  TestImage im(type, w, h, 0, 0, 0xFF);  // padding bits and nibbles set: they must not show
  testkit::Random r(seed);
  const unsigned bpp = morph::test::testBitsPerPixel(type);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) im.setPixel(x, y, bpp == 24 ? unsigned(r.next() & 0xFFFFFF) : r.below(1u << bpp));
  return im;
}

TEST(Rotate, MatchesAnIndependentRotation) {
  const uint8_t types[] = {IMGCV_BW, IMGCV_4GRAY, IMGCV_256GRAY, IMGCV_16MRGB};  // the four pixel formats
  // Widths around bytes and nibbles, and a picture larger than one tile of the quarter turns.
  const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {7, 3}, {9, 14}, {15, 2}, {33, 70}, {6, 5}};
  for (uint8_t type : types) {
    for (auto [w, h] : sizes) {
      const TestImage src = patterned(type, w, h, w * 31 + h + type);
      const std::vector<testkit::Page> turned = pamflip(src);
      for (size_t kind = 0; kind < std::size(kKinds); ++kind) {
        const Kind& k = kKinds[kind];
        SCOPED_TRACE(testing::Message() << "type " << int(type) << " " << w << "x" << h << " " << k.pamflip);
        const uint32_t dw = k.quarter ? h : w, dh = k.quarter ? w : h;
        TestImage dst(type, dw, dh, 0, 0, 0x5C);
        ASSERT_EQ(ImgCvRotate(k.code, &src.desc(), &dst.desc()), 1);
        const testkit::Page& want = turned[kind];
        ASSERT_EQ(want.width, int(dw));
        ASSERT_EQ(want.height, int(dh));
        for (uint32_t y = 0; y < dh; ++y) {
          for (uint32_t x = 0; x < dw; ++x) {
            ASSERT_EQ(dst.pixel(x, y), pagePixel(want, x, y)) << x << "," << y;
          }
        }
        EXPECT_TRUE(dst.guardsIntact());
        // What is left of a row past its pixels is white.
        const unsigned bpp = morph::test::testBitsPerPixel(type);
        if (bpp == 1 && dw % 8) {
          EXPECT_EQ(dst.stored(0)[dw / 8] & (0xFF >> (dw % 8)), 0xFF >> (dw % 8));
        }
        if (bpp == 4 && dw % 2) {
          EXPECT_EQ(dst.stored(dh - 1)[dw / 2] & 0x0F, morph::whiteByte(type) & 0x0F);
        }
      }
    }
  }
}

TEST(Rotate, LargerDestinationsPlaceTheImageAndStayWhiteElsewhere) {
  struct Case {
    uint8_t type, kind;
    uint32_t x0, y0;  // where the turned 3 x 2 image lies in a 5 x 6 destination
  };
  // Clockwise: against the right edge at the top; counter-clockwise: against
  // the left edge at the bottom; half: top-left, or bottom-right for 4-bit pixels.
  for (const Case& c : {Case{IMGCV_256GRAY, 0, 3, 0}, Case{IMGCV_256GRAY, 2, 0, 3}, Case{IMGCV_256GRAY, 1, 0, 0},
                        Case{IMGCV_16MRGB, 0, 3, 0}, Case{IMGCV_BW, 2, 0, 3}, Case{IMGCV_BW, 1, 0, 0},
                        Case{IMGCV_16GRAY, 1, 2, 4}, Case{IMGCV_4GRAY, 0, 3, 0}, Case{IMGCV_8RGB, 2, 0, 3}}) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " kind " << int(c.kind));
    const TestImage src = patterned(c.type, 3, 2, 7);
    TestImage dst(c.type, 5, 6, 0, 0, 0x00);
    ASSERT_EQ(ImgCvRotate(c.kind, &src.desc(), &dst.desc()), 1);
    TestImage exact(c.type, c.kind == 1 ? 3 : 2, c.kind == 1 ? 2 : 3);
    ASSERT_EQ(ImgCvRotate(c.kind, &src.desc(), &exact.desc()), 1);
    TestImage white(c.type, 1, 1, 0, 0, morph::whiteByte(c.type));
    for (uint32_t y = 0; y < 6; ++y)
      for (uint32_t x = 0; x < 5; ++x) {
        const bool inside = x >= c.x0 && x < c.x0 + exact->width && y >= c.y0 && y < c.y0 + exact->height;
        EXPECT_EQ(dst.pixel(x, y), inside ? exact.pixel(x - c.x0, y - c.y0) : white.pixel(0, 0)) << x << "," << y;
      }
  }
}

TEST(Rotate, ClearsWithTheWhiteOfTheType) {
  for (uint8_t type = 0; type < IMGCV_TYPE_COUNT; ++type) {
    TestImage src(type, 0, 4), dst(type, 4, 0, 16, 3, 0x00);
    ASSERT_EQ(ImgCvRotate(IMGCV_TURN_CLOCKWISE, &src.desc(), &dst.desc()), 1);
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(48, morph::whiteByte(type))) << int(type);
  }
  EXPECT_EQ(morph::whiteByte(IMGCV_4GRAY), 0x33);
  EXPECT_EQ(morph::whiteByte(IMGCV_256GRAY), 0xFF);
  EXPECT_EQ(morph::whiteByte(IMGCV_512RGB), 0xFF);
}

TEST(Rotate, RefusesWithoutWriting) {
  const TestImage src = patterned(IMGCV_256GRAY, 4, 3, 1);
  struct Case {
    uint8_t kind, type;
    uint32_t w, h;
  };
  for (const Case& c : {Case{3, 7, 3, 4}, Case{255, 7, 4, 4}, Case{0, 23, 3, 4}, Case{0, 7, 4, 3}, Case{2, 7, 3, 3},
                        Case{1, 7, 3, 3}, Case{1, 7, 4, 2}}) {
    TestImage s = src;
    s->type = c.type;
    TestImage dst(IMGCV_256GRAY, c.w, c.h, 0, 0, 0x42);
    EXPECT_EQ(ImgCvRotate(c.kind, &s.desc(), &dst.desc()), 0) << int(c.kind) << "/" << c.w << "x" << c.h;
    EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(dst.size(), 0x42));
  }
  // A destination whose rows or lines cannot hold the turned image.
  TestImage narrow(IMGCV_256GRAY, 3, 4, 2, 4, 0x42), shortOne(IMGCV_256GRAY, 3, 4, 3, 3, 0x42);
  EXPECT_EQ(ImgCvRotate(0, &src.desc(), &narrow.desc()), 0);
  EXPECT_EQ(ImgCvRotate(0, &src.desc(), &shortOne.desc()), 0);
  EXPECT_EQ(ImgCvRotate(0, nullptr, &narrow.desc()), 0);
}

}  // namespace
