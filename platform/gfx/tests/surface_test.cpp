#include <gtest/gtest.h>
#include <plat/gfx.h>

#include <vector>

using plat::gfx::kBlack;
using plat::gfx::kWhite;
using plat::gfx::Palette;
using plat::gfx::PixelFormat;
using plat::gfx::Rgb;
using plat::gfx::RowOrder;
using plat::gfx::Surface;

TEST(Surface, CreateLaysOutRowsAsAsked) {
  struct Case {
    PixelFormat format;
    int width;
    size_t align;
    size_t stride;
  };
  for (Case c : {Case{PixelFormat::Mono1, 100, 1, 13}, Case{PixelFormat::Mono1, 100, 2, 14},
                 Case{PixelFormat::Mono1, 100, 4, 16}, Case{PixelFormat::Grey8, 99, 4, 100},
                 Case{PixelFormat::Palette8, 99, 1, 99}, Case{PixelFormat::Bgr24, 99, 4, 300}}) {
    int width = c.width;
    Surface s = Surface::create(width, 7, c.format, RowOrder::TopDown, c.align);
    ASSERT_TRUE(s.valid());
    EXPECT_EQ(s.stride(), c.stride) << int(c.format) << " align " << c.align;
    EXPECT_EQ(s.pixel(width - 1, 6), kWhite) << "new surfaces are white";
  }
  EXPECT_FALSE(Surface::create(0, 10, PixelFormat::Mono1).valid());
  EXPECT_FALSE(Surface::create(10, -1, PixelFormat::Grey8).valid());
}

TEST(Surface, WrapsCallerMemoryInBothRowOrders) {
  // 1 bit, MSB leftmost, 1 = black; bottom-up puts the top row last.
  std::vector<uint8_t> bits(2 * 3, 0);
  Surface s = Surface::wrap(bits.data(), 10, 3, PixelFormat::Mono1, 2, RowOrder::BottomUp);
  ASSERT_TRUE(s.valid());
  s.setPixel(0, 0, kBlack);
  s.setPixel(9, 2, kBlack);
  EXPECT_EQ(bits[4], 0x80);  // row 0 of the picture is the last in memory
  EXPECT_EQ(bits[1], 0x40);  // x = 9 is bit 6 of the second byte
  EXPECT_EQ(s.pixel(0, 0), kBlack);
  EXPECT_EQ(s.pixel(1, 0), kWhite);

  std::vector<uint8_t> colour(3 * 2 * 2, 0);
  Surface c = Surface::wrap(colour.data(), 2, 2, PixelFormat::Bgr24, 6);
  c.setPixel(1, 0, Rgb{10, 20, 30});
  EXPECT_EQ(colour[3], 30);  // blue first
  EXPECT_EQ(colour[5], 10);
  EXPECT_EQ(c.pixel(1, 0), (Rgb{10, 20, 30}));

  EXPECT_FALSE(Surface::wrap(bits.data(), 17, 3, PixelFormat::Mono1, 2).valid()) << "stride too small";
  EXPECT_FALSE(Surface::wrap(nullptr, 1, 1, PixelFormat::Grey8, 1).valid());
}

TEST(Surface, ColoursMapToTheNearestTheFormatHolds) {
  Surface grey = Surface::create(1, 1, PixelFormat::Grey8);
  grey.setPixel(0, 0, Rgb{255, 0, 0});
  EXPECT_EQ(grey.pixel(0, 0), (Rgb{77, 77, 77}));

  Surface mono = Surface::create(2, 1, PixelFormat::Mono1);
  mono.setPixel(0, 0, Rgb{100, 100, 100});
  mono.setPixel(1, 0, Rgb{200, 200, 200});
  EXPECT_EQ(mono.pixel(0, 0), kBlack);
  EXPECT_EQ(mono.pixel(1, 0), kWhite);

  Surface pal = Surface::create(1, 1, PixelFormat::Palette8);
  Palette p{};
  p[3] = Rgb{0, 0, 255};
  p[7] = Rgb{255, 255, 0};
  pal.setPalette(p);
  pal.setPixel(0, 0, Rgb{250, 240, 10});
  EXPECT_EQ(pal.row(0)[0], 7);
  pal.fill(Rgb{0, 0, 200});
  EXPECT_EQ(pal.row(0)[0], 3);
}
