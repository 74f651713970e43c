// An 8-bit bitmap drawn onto a 24-bit surface: every target pixel inside
// the destination and the clip takes the colour of the source pixel under
// its centre, and not one pixel outside them changes (the line writer
// stores four bytes for each three-byte pixel).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dib_paint.h"
#include "geometry.h"

namespace dib_paint_test {

constexpr int kWidth = 13, kHeight = 7;
constexpr uint8_t kUntouched = 0x5A;

// A bitmap whose 256 table entries all differ, its pixels a pattern.
struct Bitmap {
  std::vector<uint8_t> block;
  explicit Bitmap(bool bottomUp) : block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + stride() * kHeight) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kWidth;
    h.biHeight = bottomUp ? kHeight : -kHeight;
    h.biPlanes = 1;
    h.biBitCount = 8;
    std::memcpy(block.data(), &h, sizeof h);
    auto* table = reinterpret_cast<RGBQUAD*>(block.data() + sizeof h);
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) bits()[size_t(bottomUp ? kHeight - 1 - y : y) * stride() + size_t(x)] = value(x, y);
  }
  static size_t stride() { return (kWidth + 3) / 4 * 4; }
  static uint8_t value(int x, int y) { return uint8_t(x * 19 + y * 41 + 3); }
  const BITMAPINFOHEADER* info() const { return reinterpret_cast<const BITMAPINFOHEADER*>(block.data()); }
  uint8_t* bits() { return block.data() + sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD); }
};

TEST(DibPaint, EightBitLinesTakeTheCentresColoursAndLeaveTheRestAlone) {
  struct Case {
    const char* name;
    RECT source, destination, clip;
  };
  const Case cases[] = {
      {"same width, whole", {0, 0, kWidth, kHeight}, {3, 2, 3 + kWidth, 2 + kHeight}, {0, 0, 40, 30}},
      {"same width, clipped inside", {2, 1, 11, 6}, {5, 4, 14, 9}, {6, 5, 12, 8}},
      {"same width, one column", {4, 0, 5, kHeight}, {0, 0, 1, kHeight}, {0, 0, 40, 30}},
      {"at the surface's last pixel", {0, 0, kWidth, kHeight}, {30, 24, 30 + kWidth, 24 + kHeight}, {0, 0, 40, 30}},
      {"stretched", {1, 1, 6, 5}, {2, 2, 17, 14}, {0, 0, 40, 30}},
      {"reduced", {0, 0, kWidth, kHeight}, {1, 1, 6, 4}, {0, 0, 40, 30}},
  };
  for (bool bottomUp : {true, false}) {
    Bitmap dib(bottomUp);
    const auto* table = reinterpret_cast<const RGBQUAD*>(dib.block.data() + sizeof(BITMAPINFOHEADER));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bottomUp ? ", bottom-up" : ", top-down"));
      plat::gfx::Surface target = plat::gfx::Surface::create(40, 30, plat::gfx::PixelFormat::Bgr24);
      ASSERT_TRUE(target.valid());
      for (int y = 0; y < target.height(); ++y) std::memset(target.row(y), kUntouched, size_t(target.width()) * 3);
      ASSERT_TRUE(zelmain::paintDib(target, c.clip, dib.info(), dib.bits(), c.source, c.destination));
      const RECT area = zelmain::intersect(zelmain::intersect(c.destination, c.clip), RECT{0, 0, 40, 30});
      const int64_t sw = zelmain::rectWidth(c.source), sh = zelmain::rectHeight(c.source);
      const int64_t dw = zelmain::rectWidth(c.destination), dh = zelmain::rectHeight(c.destination);
      for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
          const uint8_t* p = target.row(y) + size_t(x) * 3;
          uint8_t want[3] = {kUntouched, kUntouched, kUntouched};
          if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) {
            const int sx = int(c.source.left + ((x - c.destination.left) * 2 + 1) * sw / (dw * 2));
            const int sy = int(c.source.top + ((y - c.destination.top) * 2 + 1) * sh / (dh * 2));
            const RGBQUAD q = table[Bitmap::value(sx, sy)];
            want[0] = q.rgbBlue, want[1] = q.rgbGreen, want[2] = q.rgbRed;
          }
          ASSERT_EQ(std::memcmp(p, want, 3), 0) << "at " << x << ", " << y;
        }
    }
  }
}

}  // namespace dib_paint_test
