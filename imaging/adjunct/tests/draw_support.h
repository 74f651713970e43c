#pragma once
// Pages of every image type for the drawing tests, with pixel access.
#include <plat/bytes.h>
#include <plat/gfx.h>
#include <retouch/ic_functions.h>

#include <cstdint>
#include <string>
#include <vector>

#include <testkit/adjunct_fixture.h>

namespace adjtest {

struct Page {
  std::vector<uint8_t> bits;
  IC_IMAGE image{};
  IC_PALETTE palette{};

  // A top-down page of the type, every byte set to `fill`.
  Page(uint16_t type, int w, int h, uint8_t fill) {
    uint32_t stride = (icCalculateBytesOf1Line(type, uint32_t(w)) + 3) / 4 * 4;
    bits.assign(size_t(stride) * size_t(h), fill);
    image = IC_IMAGE{type, 1, 0, 0, 0, uint32_t(w), uint32_t(h), bits.data(), stride, uint32_t(h)};
    palette.wImgType = type;
    icGetColorPalette(&palette);
  }
  // The stored value of a pixel: a bit, a nibble, a byte or 0xRRGGBB.
  uint32_t value(int x, int y) const {
    const uint8_t* row = bits.data() + size_t(y) * image.dwBytesPerLine;
    switch (image.wImgType) {
      case IC_BW: return (row[x / 8] >> (7 - x % 8)) & 1;
      case IC_GRAY16:
      case IC_RGB8:
      case IC_RGB16: return x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4;
      case IC_GRAY256:
      case IC_RGB256: return row[x];
      default: return plat::bytes::le24(row + 3 * x);
    }
  }
  plat::gfx::Rgb rgb(int x, int y) const {
    uint32_t v = value(x, y);
    return plat::gfx::Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  }
  void fillRgb(plat::gfx::Rgb c) {
    for (uint32_t y = 0; y < image.dwHeight; ++y) {
      for (uint32_t x = 0; x < image.dwWidth; ++x) {
        uint8_t* p = bits.data() + size_t(y) * image.dwBytesPerLine + 3 * x;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
      }
    }
  }
};

// The smallest box holding every pixel for which `pick` holds.
template <class Pick>
plat::gfx::Rect boundsWhere(int w, int h, Pick pick) {
  plat::gfx::Rect r{w, h, 0, 0};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!pick(x, y)) continue;
      r.left = std::min(r.left, x);
      r.top = std::min(r.top, y);
      r.right = std::max(r.right, x + 1);
      r.bottom = std::max(r.bottom, y + 1);
    }
  }
  return r;
}

class AdjunctDrawing : public AdjunctLibrary {
 protected:
  void SetUp() override {
    AdjunctLibrary::SetUp();
    if (HasFatalFailure()) return;
    start();
    ASSERT_TRUE(plat::gfx::fonts::useOnlyFiles(
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"}));
  }
  void TearDown() override {
    plat::gfx::fonts::useSystemFonts();
    AdjunctLibrary::TearDown();
  }
  // Draws a page's annotation into a page image.
  void drawInto(Page& page, II_MEMBLK& annotation, bool tags = true) {
    EXPECT_EQ(draw(1, nullptr, 0, 0, &page.image, &page.palette, at<II_ANNOINFO>(annotation), tags), 1);
  }
};

}  // namespace adjtest
