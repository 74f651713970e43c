#pragma once
// What the annotation drawing tests share: white pages of any type made
// from packed DIBs, an item of every kind laid out on a grid in view pixels,
// and pages and surfaces turned into bilevel pictures for the goldens.
#include <gtest/gtest.h>
#include <plat/gfx.h>
#include <testkit/golden.h>
#include <testkit/pages.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/page_edit.h>

#include <cstring>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "document/pgmem.h"
#include "zel_test_support.h"

namespace zeltest {

// The folder of the golden pictures (golden_dir.cpp).
std::string goldenFolder();

// A white packed DIB of 1, 8 (grey) or 24 bits at the resolutions.
inline std::vector<uint8_t> whiteDib(int32_t width, int32_t height, uint16_t bits, uint32_t xres, uint32_t yres) {
  const uint32_t colours = bits <= 8 ? 1u << bits : 0u;
  const uint32_t stride = (uint32_t(width) * bits + 31) / 32 * 4;
  std::vector<uint8_t> dib(40 + 4 * colours + size_t(stride) * uint32_t(height), 0xFF);
  BITMAPINFOHEADER h{};
  h.biSize = 40, h.biWidth = width, h.biHeight = height, h.biPlanes = 1, h.biBitCount = bits;
  h.biXPelsPerMeter = int32_t(xres / 2.54 * 100 + 0.5), h.biYPelsPerMeter = int32_t(yres / 2.54 * 100 + 0.5);
  h.biClrUsed = colours;
  std::memcpy(dib.data(), &h, sizeof h);
  for (uint32_t i = 0; i < colours; ++i) {
    const uint8_t v = uint8_t(i * 255 / (colours - 1));
    uint8_t* e = dib.data() + 40 + 4 * i;
    e[0] = e[1] = e[2] = v;
    e[3] = 0;
  }
  return dib;
}

// A 24 x 16 stamp: a black frame round a checker.
inline Handle stampBitmap() {
  ZelBmpHandle* h = nullptr;
  RGBQUAD colours[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  std::vector<uint8_t> bits(16 * 4, 0xFF);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool black = x == 0 || y == 0 || x == 23 || y == 15 || ((x / 4 + y / 4) % 2 == 0);
      if (black) bits[size_t(y) * 4 + size_t(x) / 8] &= uint8_t(~(0x80 >> (x % 8)));
    }
  EXPECT_EQ(ZelBmpCreateHandle(&h, "stamp", 0, 24, 16, 1, 2, colours, 200, 200, 0, bits.data()), 0);
  return Handle(h);
}

// The creation record of kind `kind` with its factory values over the box
// (view pixels of a page of w x h at the resolutions), with the test's
// fonts and texts.
inline ZelCreateAntInfo kindRecord(int32_t kind, const RECT& box, uint32_t xres, uint32_t yres, int32_t w, int32_t h) {
  ZelCreateAntInfo r{};
  EXPECT_EQ(ZelILGetCreateAntInfo(kind, &r), 0);
  r.x1 = box.left, r.y1 = box.top, r.x2 = box.right, r.y2 = box.bottom;
  r.xres = xres, r.yres = yres, r.pageWidth = w, r.pageHeight = h;
  std::snprintf(r.font.lfFaceName, sizeof r.font.lfFaceName, "%s", "DejaVu Sans");
  r.font.lfHeight = -9;
  r.text = kind == ZEL_ANT_DATE ? "12/24" : kind == ZEL_ANT_PAGENO ? "7" : "Ab";
  r.lineWeight = 2;
  return r;
}

// The grid cell of kind k (1 to 13): four columns of 0.3 by 0.22 inch at
// the larger resolution m, from 0.05 inch in.
inline RECT cellOf(int32_t kind, uint32_t m) {
  const int32_t col = (kind - 1) % 4, row = (kind - 1) / 4;
  const int32_t x = int32_t(m * (5 + 30 * col) / 100), y = int32_t(m * (5 + 22 * row) / 100);
  return {x, y, x + int32_t(m * 24 / 100), y + int32_t(m * 16 / 100)};
}

// A one-page image of a white page (`bits` per pixel at the resolutions)
// with one black box over `box` (view pixels).
inline Image pageWithBlackBox(int32_t w, int32_t h, uint16_t bits, uint32_t xres, uint32_t yres, const RECT& box) {
  ZelImgHandle* made = nullptr;
  EXPECT_EQ(ZelILCreateImgHandle(&made), 0);
  Image image(made);
  const std::vector<uint8_t> dib = whiteDib(w, h, bits, xres, yres);
  EXPECT_EQ(ZelILAddPageImgFormDib(image.get(), dib.data(), nullptr), 0);
  ZelAntInfo* info = nullptr;
  EXPECT_EQ(ZelILGetAntInfo(image.get(), 1, &info), 0);
  ZelCreateAntInfo r = kindRecord(ZEL_ANT_BLACK, box, xres, yres, w, h);
  ZelAntItem* item = nullptr;
  EXPECT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
  return image;
}

// A bilevel picture of a page block (luma below half is black).
inline testkit::Page pictureOf(II_MEMBLK& block) {
  const II_PGIMGINFO* head = zel::pgmem::pageHead(block);
  testkit::Page p = testkit::blankPage(int(head->dwNumHPxl), int(head->dwNumVPxl), 1);
  const uint8_t* bits = iiPageBits(const_cast<II_PGIMGINFO*>(head));
  for (uint32_t y = 0; y < head->dwNumVPxl; ++y) {
    const uint32_t line = head->dwBottomUp ? head->dwNumLines - 1 - y : y;
    const uint8_t* row = bits + size_t(line) * head->dwLineBytes;
    for (uint32_t x = 0; x < head->dwNumHPxl; ++x) {
      uint32_t luma = 0;
      switch (head->dwImgType) {
        case 0: {
          const uint8_t index = (row[x / 8] >> (7 - x % 8)) & 1;
          const uint8_t* c = head->byPalette + 3 * index;
          luma = (c[0] + c[1] + c[2]) / 3;
          break;
        }
        case 2: {
          const uint8_t* c = head->byPalette + 3 * row[x];
          luma = (c[0] + c[1] + c[2]) / 3;
          break;
        }
        default: luma = (uint32_t(row[3 * x]) * 114 + row[3 * x + 1] * 587 + row[3 * x + 2] * 299) / 1000;
      }
      if (luma < 128) p.setBlack(int(x), int(y));
    }
  }
  return p;
}

inline testkit::Page pictureOf(const plat::gfx::Surface& s) {
  testkit::Page p = testkit::blankPage(s.width(), s.height(), 1);
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.pixel(x, y).luma() < 128) p.setBlack(x, y);
  return p;
}

inline ::testing::AssertionResult matchesGolden(const testkit::Page& page, const std::string& name) {
  testkit::GoldenTolerance tolerance;
  tolerance.glyphEdges = true;
  const std::string mismatch = testkit::goldenMismatch(page, goldenFolder() + "/" + name + ".pbm", tolerance);
  if (mismatch.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << mismatch;
}

}  // namespace zeltest
