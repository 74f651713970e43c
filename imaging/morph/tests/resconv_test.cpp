// Resolution conversion: schedules, the three kernel families, backgrounds.
#include <gtest/gtest.h>

#include "images.h"

namespace {

using morph::test::paletteOf;
using morph::test::TestImage;

// A one-row image of the given pixel values.
TestImage row(uint8_t type, std::vector<unsigned> pixels) {
  TestImage im(type, static_cast<uint32_t>(pixels.size()), 1);
  for (uint32_t x = 0; x < pixels.size(); ++x) im.setPixel(x, 0, pixels[x]);
  return im;
}

// A one-column image of the given pixel values.
TestImage column(uint8_t type, std::vector<unsigned> pixels) {
  TestImage im(type, 1, static_cast<uint32_t>(pixels.size()));
  for (uint32_t y = 0; y < pixels.size(); ++y) im.setPixel(0, y, pixels[y]);
  return im;
}

std::vector<unsigned> scaleRow(const TestImage& src, uint32_t width, uint8_t fill = 0x00) {
  TestImage dst(src.desc().type, width, 1, 0, 0, fill);
  const ImgCvPalette p = paletteOf(src.desc().type);
  EXPECT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &p), 1);
  EXPECT_TRUE(dst.guardsIntact());
  std::vector<unsigned> out;
  for (uint32_t x = 0; x < width; ++x) out.push_back(dst.pixel(x, 0));
  return out;
}

std::vector<unsigned> scaleColumn(const TestImage& src, uint32_t height, uint8_t fill = 0x00) {
  TestImage dst(src.desc().type, 1, height, 0, 0, fill);
  const ImgCvPalette p = paletteOf(src.desc().type);
  EXPECT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &p), 1);
  EXPECT_TRUE(dst.guardsIntact());
  std::vector<unsigned> out;
  for (uint32_t y = 0; y < height; ++y) out.push_back(dst.pixel(0, y));
  return out;
}

using V = std::vector<unsigned>;

TEST(ResConv, SamplePixelsAreRepeatedOrPicked) {
  // 3 to 4 loses the last carry of the accumulator; the last pixel's run takes it.
  EXPECT_EQ(scaleRow(row(IMGCV_32GRAY, {1, 2, 3}), 4), (V{1, 2, 3, 3}));
  EXPECT_EQ(scaleColumn(column(IMGCV_32GRAY, {1, 2, 3}), 4), (V{1, 2, 3, 3}));
  EXPECT_EQ(scaleRow(row(IMGCV_32GRAY, {1, 2, 3, 4}), 3), (V{1, 2, 3}));
  EXPECT_EQ(scaleRow(row(IMGCV_64RGB, {1, 2, 3, 4, 5, 6}), 2), (V{1, 4}));
  EXPECT_EQ(scaleRow(row(IMGCV_256RGB332, {9, 8}), 5), (V{9, 9, 8, 8, 8}));
  EXPECT_EQ(scaleColumn(column(IMGCV_16GRAY, {1, 2, 3, 4, 5, 6}), 4), (V{1, 2, 4, 5}));
  // Nibbles: the row's last output in a high nibble leaves a 0 beside it.
  TestImage nib = row(IMGCV_8GRAY, {3, 5});
  TestImage dst(IMGCV_8GRAY, 3, 1, 0, 0, 0x77);
  const ImgCvPalette p = paletteOf(IMGCV_8GRAY);
  ASSERT_EQ(ImgCvResConv(&nib.desc(), &dst.desc(), &p), 1);
  EXPECT_EQ(dst.bytes(), (std::vector<uint8_t>{0x35, 0x50}));
}

TEST(ResConv, SmoothKernelsInterpolateAverageAndQuantise) {
  EXPECT_EQ(scaleRow(row(IMGCV_16MRGB, {0, 0xFFFFFF}), 4), (V{0, 0x7F7F7F, 0xFFFFFF, 0xFFFFFF}));
  EXPECT_EQ(scaleRow(row(IMGCV_512RGB, {0, 0xFFFFFF}), 4), (V{0, 0x6C6C6C, 0xFFFFFF, 0xFCFCFC}));
  for (uint8_t type : {17, 18, 19}) EXPECT_EQ(scaleRow(row(type, {0, 0xFFFFFF}), 4)[1], 0x787C78u) << int(type);
  EXPECT_EQ(scaleColumn(column(IMGCV_256GRAY, {0, 255}), 4), (V{0, 127, 255, 255}));
  EXPECT_EQ(scaleRow(row(IMGCV_256GRAY, {10, 20, 30, 40}), 2), (V{15, 35}));
  EXPECT_EQ(scaleColumn(column(IMGCV_4TRGB, {0x102030, 0x203040, 0x304050}), 1), (V{0x112233}));
  // 4 to 3 reduces by groups of one; the last group also takes the pixel the
  // lost carry would leave over.
  EXPECT_EQ(scaleRow(row(IMGCV_256GRAY, {0, 0, 100, 200}), 3), (V{0, 0, 150}));
  EXPECT_EQ(scaleColumn(column(IMGCV_256GRAY, {0, 0, 100, 200}), 3), (V{0, 0, 150}));
}

TEST(ResConv, BilevelRepeatsAndDiffuses) {
  EXPECT_EQ(scaleRow(row(IMGCV_BW, {1, 0}), 4), (V{1, 0, 0, 0}));
  EXPECT_EQ(scaleRow(row(IMGCV_BW, {1, 0}), 1), (V{0}));  // 127.5 is not above 127.5
  EXPECT_EQ(scaleRow(row(IMGCV_BW, {1, 0, 1, 1}), 2), (V{0, 1}));
  EXPECT_EQ(scaleColumn(column(IMGCV_BW, {1, 0, 1, 1}), 2), (V{0, 1}));
  EXPECT_EQ(scaleColumn(column(IMGCV_BW, {1, 0}), 4), (V{1, 0, 0, 0}));
  // Reductions whose accumulator never reaches the last close still make every output.
  EXPECT_EQ(scaleRow(row(IMGCV_BW, {1, 1, 1, 1, 1, 1}), 1), (V{1}));
  EXPECT_EQ(scaleRow(row(IMGCV_BW, {1, 1, 0, 1, 1, 1}), 4), (V{1, 0, 1, 1}));
  EXPECT_EQ(scaleColumn(column(IMGCV_BW, {1, 1, 1}), 2), (V{1, 1}));
  EXPECT_EQ(scaleRow(row(IMGCV_BW, {1, 1, 1}), 4), (V{1, 1, 1, 1}));
  // 8 colours: three planes side by side.
  EXPECT_EQ(scaleRow(row(IMGCV_8RGB, {0b101, 0b011}), 4), (V{0b101, 0b011, 0b011, 0b011}));
  EXPECT_EQ(scaleRow(row(IMGCV_8RGB, {0b101, 0b100, 0b111, 0b110}), 2), (V{0b100, 0b111}));
}

TEST(ResConv, EightColourRowsDoNotCarryErrorsFromRowToRow) {
  TestImage src(IMGCV_8RGB, 3, 2);
  for (uint32_t x = 0; x < 3; ++x) src.setPixel(x, 0, x == 1 ? 7 : 0), src.setPixel(x, 1, x == 1 ? 7 : 0);
  TestImage dst(IMGCV_8RGB, 2, 2);
  const ImgCvPalette p = paletteOf(IMGCV_8RGB);
  ASSERT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &p), 1);
  EXPECT_EQ(dst.pixel(0, 0), dst.pixel(0, 1));
  EXPECT_EQ(dst.pixel(1, 0), dst.pixel(1, 1));
}

TEST(ResConv, EqualSizesCopyRowsAndBackgrounds) {
  TestImage src(IMGCV_256GRAY, 3, 2, 3, 3, 0x10);
  TestImage dst(IMGCV_256GRAY, 3, 2, 5, 2, 0x99);
  ImgCvPalette grey = paletteOf(IMGCV_256GRAY);
  ASSERT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &grey), 1);
  EXPECT_EQ(dst.bytes(), (std::vector<uint8_t>{0x10, 0x10, 0x10, 0xFF, 0xFF, 0x10, 0x10, 0x10, 0xFF, 0xFF}));
  // A palette whose highest entry is not white gives the background 0.
  grey.entries[255] = {255, 254, 255};
  ASSERT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &grey), 1);
  EXPECT_EQ(dst.stored(0)[4], 0);
  // Direct colour always fills with 255 and ignores the palette.
  TestImage colour(IMGCV_262TRGB, 1, 1, 3, 0, 0x20), wide(IMGCV_262TRGB, 1, 1, 6, 0, 0x99);
  ASSERT_EQ(ImgCvResConv(&colour.desc(), &wide.desc(), nullptr), 1);
  EXPECT_EQ(wide.bytes(), (std::vector<uint8_t>{0x20, 0x20, 0x20, 0xFF, 0xFF, 0xFF}));
}

TEST(ResConv, WholeImagesInBothDirections) {
  // A 5 x 4 grey ramp to 9 x 3 and back to 5 x 4: every destination pixel lies
  // between the source's extremes, and nothing outside the buffers changes.
  TestImage src(IMGCV_256GRAY, 5, 4);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 5; ++x) src.setPixel(x, y, 40 * x + 10 * y);
  TestImage mid(IMGCV_256GRAY, 9, 3, 12, 3, 0x5A), back(IMGCV_256GRAY, 5, 4, 0, 0, 0x5A);
  const ImgCvPalette p = paletteOf(IMGCV_256GRAY);
  ASSERT_EQ(ImgCvResConv(&src.desc(), &mid.desc(), &p), 1);
  ASSERT_EQ(ImgCvResConv(&mid.desc(), &back.desc(), &p), 1);
  EXPECT_TRUE(mid.guardsIntact() && back.guardsIntact());
  EXPECT_EQ(mid.pixel(0, 0), 0u);
  EXPECT_EQ(mid.pixel(8, 2), 185u);   // the last group takes rows 2 and 3
  EXPECT_EQ(mid.stored(0)[9], 0x5A);  // the row past the pixels is not written
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 5; ++x) EXPECT_LE(back.pixel(x, y), 190u);
}

TEST(ResConv, RefusesUnknownTypesAndBuffersTooSmall) {
  TestImage src(IMGCV_256GRAY, 4, 4, 0, 0, 1), dst(IMGCV_256GRAY, 8, 8, 0, 0, 0x42);
  const ImgCvPalette p = paletteOf(IMGCV_256GRAY);
  src->type = 23;
  EXPECT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &p), 0);
  src->type = IMGCV_256GRAY;
  dst->bytesPerLine = 7;  // shorter than 8 pixels
  EXPECT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &p), 0);
  dst->bytesPerLine = 8;
  dst->lines = 7;
  EXPECT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &p), 0);
  dst->lines = 8;
  src->height = 5;  // more rows than the buffer holds
  EXPECT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &p), 0);
  src->height = 4;
  EXPECT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), nullptr), 0);  // palette types need their palette
  EXPECT_EQ(dst.bytes(), std::vector<uint8_t>(64, 0x42));
  EXPECT_EQ(ImgCvResConv(&src.desc(), &dst.desc(), &p), 1);
}

}  // namespace
