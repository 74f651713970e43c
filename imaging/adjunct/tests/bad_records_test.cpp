// Records come from files: counts, sizes and headers that overrun their
// blocks, and sizes at the ends of the 32-bit range, are refused or cut.
#include <climits>
#include <cstring>

#include <testkit/adjunct_builders.h>
#include "draw_support.h"

namespace {

using adjtest::AdjunctDrawing;
using adjtest::area;
using adjtest::at;
using adjtest::boundsWhere;
using adjtest::figure;
using adjtest::info;
using adjtest::item;
using adjtest::Page;
using adjtest::release;
using adjtest::stamp;
using adjtest::text;
namespace gfx = plat::gfx;

const uint8_t kBadRecordRed[3] = {255, 0, 0};

TEST_F(AdjunctDrawing, OverrunningCountsAndHeadersDrawNothingWrong) {
  Page page(IC_RGB16M, 40, 40, 0xFF);
  std::vector<uint8_t> before = page.bits;
  std::vector<uint8_t> bgr(3 * 4 * 4, 0);
  II_MEMBLK stampPart = stamp(0, 0, 4, 4, bgr, 4, 4, kBadRecordRed, 0);
  auto* st = at<II_ANNOSTAMP>(stampPart);
  st->dwNumLines = 1000;  // more lines than the record holds
  II_MEMBLK textPart = text("abc", 0, 0, 0, 20, 20, -12, kBadRecordRed);
  at<II_ANNOTEXT>(textPart)->dwTextLen = 0x7FFFFFFF;  // longer than its record: cut to it
  II_MEMBLK anno = info({area(
      0, 0, 0, 40, 40,
      {item(II_ITEM_STAMP, 0, 0, 0, 0, 4, 4, {stampPart}), item(II_ITEM_TEXT, 0, 0, 0, 0, 20, 20, {textPart}),
       item(II_ITEM_RECT, 0, 0, INT_MAX, INT_MIN, INT_MIN, INT_MAX,
            {figure(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, 0, kBadRecordRed, 0, kBadRecordRed)}),
       item(II_ITEM_LINE, 0, 0, 0, 0, 40, 40,
            {figure(INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN, 0, kBadRecordRed, 0xFFFFFFF0, kBadRecordRed)})})});
  II_ANNOAREA* a = at<II_ANNOAREA>(at<II_ANNOINFO>(anno)->Area[0]);
  a->dwNumItems = 0xFFFFFFFF;  // only the slots the record holds are walked
  at<II_ANNOITEM>(a->Item[0])->dwNumParts = 0x10000000;
  at<II_ANNOINFO>(anno)->dwNumAreas = 0x7FFFFFFF;
  // A part whose size claims more than its block.
  II_MEMBLK& fig = at<II_ANNOITEM>(a->Item[2])->Part[0];
  at<II_ANNOFIG>(fig)->dwSize = 0x7FFFFFFF;
  drawInto(page, anno);
  // The stamp was refused and the text cut to its record; the figure whose
  // size lies and the huge items drew nothing.
  for (int y = 20; y < 40; ++y) {
    for (int x = 20; x < 40; ++x) ASSERT_EQ(page.rgb(x, y), gfx::kWhite);
  }
  EXPECT_EQ(page.rgb(2, 2), gfx::kWhite);
  a->dwNumItems = 4;
  at<II_ANNOINFO>(anno)->dwNumAreas = 1;
  at<II_ANNOITEM>(a->Item[0])->dwNumParts = 1;
  at<II_ANNOFIG>(fig)->dwSize = II_ANNOFIG_SIZE;
  release(anno);
  (void)before;
}

TEST_F(AdjunctDrawing, HugeTargetsAndAreasAreLimited) {
  Page page(IC_RGB16M, 20, 20, 0xFF);
  // A page whose area claims more lines than its buffer holds is refused.
  page.image.wBottomUp = 1;
  page.image.dwLines = 10;
  II_MEMBLK anno = info(
      {area(0, 0, 0, 20, 20,
            {item(II_ITEM_RECT, 0, 0, 0, 0, 20, 20, {figure(0, 0, 20, 20, 0, 6, kBadRecordRed, 0, kBadRecordRed)})})});
  std::vector<uint8_t> before = page.bits;
  drawInto(page, anno);
  EXPECT_EQ(page.bits, before);
  // A drawing context of 2^32 - 1 pixels each way draws only what its
  // surface holds.
  gfx::Surface s = gfx::Surface::create(20, 20, gfx::PixelFormat::Bgr24);
  gfx::DeviceContext dc(s);
  EXPECT_EQ(draw(0, &dc, 0xFFFFFFFF, 0xFFFFFFFF, nullptr, nullptr, at<II_ANNOINFO>(anno), 1), 1);
  EXPECT_EQ(s.pixel(19, 19), (gfx::Rgb{255, 0, 0}));
  release(anno);
}

TEST_F(AdjunctDrawing, JapaneseTextsDrawFromShiftJisRecords) {
  Page page(IC_RGB16M, 120, 40, 0xFF);
  // "日本語" in Shift-JIS, in a font record of charset 128.
  II_MEMBLK part = text("\x93\xfa\x96\x7b\x8c\xea", 0, 0, 0, 120, 40, -24, kBadRecordRed, "\x82\x6c\x82\x72 Gothic");
  at<II_ANNOTEXT>(part)->lfCharSet = 128;
  II_MEMBLK anno = info({area(0, 0, 0, 120, 40, {item(II_ITEM_TEXT, 0, 0, 0, 0, 120, 40, {part})})});
  drawInto(page, anno);
  gfx::Rect inked = boundsWhere(120, 40, [&](int x, int y) { return page.rgb(x, y) == gfx::Rgb{255, 0, 0}; });
  EXPECT_GT(inked.width(), 60);  // three full-width characters
  EXPECT_GT(inked.height(), 15);
  release(anno);
}

}  // namespace
