// Annotation drawing through Adjunct.so with the real image correction
// library: page types and drawing contexts, placement, layers, tags, fills,
// text, stamps and lines.
#include <thread>

#include <testkit/adjunct_builders.h>
#include "draw_support.h"

namespace {

using adjtest::AdjunctDrawing;
using adjtest::area;
using adjtest::at;
using adjtest::boundsWhere;
using adjtest::configText;
using adjtest::figure;
using adjtest::info;
using adjtest::item;
using adjtest::Page;
using adjtest::release;
using adjtest::releaseItem;
using adjtest::stamp;
using adjtest::text;
namespace gfx = plat::gfx;

const uint8_t kRed[3] = {255, 0, 0};
const uint8_t kBlue[3] = {0, 0, 255};
const uint8_t kWhiteRgb[3] = {255, 255, 255};
const uint8_t kBlackRgb[3] = {0, 0, 0};

// An ellipse of 11 x 11 and a dotted rectangle, their insides left alone.
const char* const GOLDEN_OUTLINES =
    "...#####....###...###...\n"
    "..#.....#..............#\n"
    ".#.......#.............#\n"
    "#.........#............#\n"
    "#.........#.#...........\n"
    "#.........#.#...........\n"
    "#.........#.#...........\n"
    "#.........#............#\n"
    ".#.......#.............#\n"
    "..#.....#..............#\n"
    "...#####....###...###...\n"
    "........................\n";

// A line of width 3 with an open head at its start and a filled head at its
// end.
const char* const GOLDEN_LINE =
    "..........................####..........\n"
    ".........###..............#####.........\n"
    "........####..............#######.......\n"
    "......######..............########......\n"
    ".....#####................##########....\n"
    "...##################################...\n"
    "...##################################...\n"
    "...#################################....\n"
    ".....#####................########......\n"
    "......######..............#######.......\n"
    "........####..............#####.........\n"
    ".........###..............####..........\n"
    "..........................##............\n";

// A rectangle item of size w x h filled opaquely, without an outline.
II_MEMBLK filledRect(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t colour[3], uint32_t layer = 0,
                     uint32_t fillKind = 0, uint32_t kind = II_ITEM_RECT) {
  return item(kind, layer, 0, x, y, w, h, {figure(0, 0, w, h, 0, 6, colour, fillKind, colour)});
}

TEST_F(AdjunctDrawing, EveryPageTypeGetsTheItemAndKeepsTheRest) {
  for (uint16_t type = IC_BW; type <= IC_RGB16M; ++type) {
    Page page(type, 30, 20, type == IC_RGB8 ? 0x77 : 0xFF);
    if (type == IC_RGB16 || type == IC_RGB256) {
      // White in the fixed palette.
      int white = 0;
      for (int i = 0; i < page.palette.wColors; ++i) {
        const IC_PALENTRY& e = page.palette.aEntry[i];
        if (e.red == 255 && e.green == 255 && e.blue == 255) white = i;
      }
      std::fill(page.bits.begin(), page.bits.end(), uint8_t(type == IC_RGB16 ? white * 17 : white));
    }
    uint32_t background = page.value(0, 0);
    II_MEMBLK anno = info({area(0, 5, 4, 20, 12, {filledRect(0, 0, 10, 10, kRed)})});
    drawInto(page, anno);
    uint32_t inside = page.value(5, 4);
    EXPECT_NE(inside, background) << "type " << type;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 30; ++x) {
        bool in = x >= 5 && x < 15 && y >= 4 && y < 14;
        ASSERT_EQ(page.value(x, y), in ? inside : background) << "type " << type << " at " << x << "," << y;
      }
    }
    release(anno);
  }
}

TEST_F(AdjunctDrawing, DeviceContextsOfColourAndOneBit) {
  for (gfx::PixelFormat format : {gfx::PixelFormat::Bgr24, gfx::PixelFormat::Mono1}) {
    gfx::Surface s = gfx::Surface::create(30, 20, format);
    gfx::DeviceContext dc(s);
    II_MEMBLK anno = info({area(0, 5, 4, 20, 12, {filledRect(0, 0, 10, 10, kRed)})});
    EXPECT_EQ(draw(0, &dc, 30, 20, nullptr, nullptr, at<II_ANNOINFO>(anno), 1), 1);
    gfx::Rgb ink = format == gfx::PixelFormat::Bgr24 ? gfx::Rgb{255, 0, 0} : gfx::kBlack;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 30; ++x) {
        bool in = x >= 5 && x < 15 && y >= 4 && y < 14;
        ASSERT_EQ(s.pixel(x, y), in ? ink : gfx::kWhite) << x << "," << y;
      }
    }
    release(anno);
  }
}

TEST_F(AdjunctDrawing, FourOrientationsTurnTheItemsPictureOntoTheArea) {
  // The item's left half is red: where it lands shows the turn.
  struct Case {
    uint32_t rotation;
    gfx::Rect red;
  } cases[] = {
      {0, {110, 120, 135, 150}},
      {1, {550, 110, 580, 135}},
      {2, {565, 350, 590, 380}},
      {3, {120, 365, 150, 390}},
  };
  for (const Case& c : cases) {
    gfx::Surface s = gfx::Surface::create(700, 500, gfx::PixelFormat::Bgr24);
    gfx::DeviceContext dc(s);
    II_MEMBLK it = item(II_ITEM_RECT, 0, c.rotation, 10, 20, 50, 30, {figure(0, 0, 25, 30, 0, 6, kRed, 0, kRed)});
    RECT a{100, 100, 600, 400};
    EXPECT_EQ(drawItem(0, &dc, 700, 500, nullptr, nullptr, &a, 10, 20, at<II_ANNOITEM>(it)), 1);
    gfx::Rect red = boundsWhere(700, 500, [&](int x, int y) { return s.pixel(x, y) == gfx::Rgb{255, 0, 0}; });
    EXPECT_EQ(red, c.red) << "rotation " << c.rotation;
    releaseItem(it);
  }
}

TEST_F(AdjunctDrawing, AreasPlaceAndLimitTheirItems) {
  Page page(IC_RGB16M, 60, 1000, 0xFF);
  // From the bottom: y 0 and height 100 cover rows 900 to 999; an area
  // sticking out on the left moves its items with its limited edge; an
  // item half outside its area changes only its inside half.
  II_MEMBLK anno = info({area(2, 0, 0, 10, 100, {filledRect(0, 0, 10, 100, kRed)}),
                         area(0, -20, 0, 60, 50, {filledRect(30, 0, 10, 10, kBlue)}),
                         area(0, 40, 200, 10, 10, {filledRect(5, 5, 10, 10, kRed)})});
  drawInto(page, anno);
  auto isRed = [&](int x, int y) { return page.rgb(x, y) == gfx::Rgb{255, 0, 0}; };
  auto isBlue = [&](int x, int y) { return page.rgb(x, y) == gfx::Rgb{0, 0, 255}; };
  EXPECT_EQ(boundsWhere(60, 1000, [&](int x, int y) { return x < 20 && isRed(x, y); }), (gfx::Rect{0, 900, 10, 1000}));
  EXPECT_EQ(boundsWhere(60, 1000, isBlue), (gfx::Rect{30, 0, 40, 10}));
  EXPECT_EQ(boundsWhere(60, 1000, [&](int x, int y) { return x >= 20 && isRed(x, y); }), (gfx::Rect{45, 205, 50, 210}));
  release(anno);
}

TEST_F(AdjunctDrawing, LayersDrawHighestFirstAndOutOfRangeLayersEveryPass) {
  Page page(IC_RGB16M, 40, 10, 0xFF);
  const uint8_t dark[3] = {16, 16, 16};
  // Red (layer 1) under blue (layer 0); a translucent item of layer 5 among
  // three items is laid on four times: 255 -> 75 -> 30 -> 19 -> 16.
  II_MEMBLK anno = info({area(
      0, 0, 0, 40, 10,
      {filledRect(0, 0, 10, 10, kBlue, 0), filledRect(5, 0, 10, 10, kRed, 1), filledRect(30, 0, 5, 5, dark, 5, 2)})});
  drawInto(page, anno);
  EXPECT_EQ(page.rgb(7, 5), (gfx::Rgb{0, 0, 255}));
  EXPECT_EQ(page.rgb(12, 5), (gfx::Rgb{255, 0, 0}));
  EXPECT_EQ(page.rgb(31, 1), (gfx::Rgb{16, 16, 16}));
  release(anno);
  // Of two items of one layer the later is on top.
  Page again(IC_RGB16M, 20, 10, 0xFF);
  II_MEMBLK same = info({area(0, 0, 0, 20, 10, {filledRect(0, 0, 10, 10, kBlue), filledRect(5, 0, 10, 10, kRed)})});
  drawInto(again, same);
  EXPECT_EQ(again.rgb(7, 5), (gfx::Rgb{255, 0, 0}));
  release(same);
  // Layers as the viewer numbers its items, 1 (the top) to the item count
  // (the bottom): the bottom item stays under the others.
  Page stacked(IC_RGB16M, 30, 10, 0xFF);
  const uint8_t green[3] = {0, 255, 0};
  II_MEMBLK positions = info({area(0, 0, 0, 30, 10,
                                   {filledRect(0, 0, 10, 10, kBlue, 1), filledRect(5, 0, 10, 10, kRed, 2),
                                    filledRect(8, 0, 20, 10, green, 3)})});
  drawInto(stacked, positions);
  EXPECT_EQ(stacked.rgb(9, 5), (gfx::Rgb{0, 0, 255}));
  EXPECT_EQ(stacked.rgb(12, 5), (gfx::Rgb{255, 0, 0}));
  EXPECT_EQ(stacked.rgb(20, 5), (gfx::Rgb{0, 255, 0}));
  release(positions);
}

TEST_F(AdjunctDrawing, TagsGetAShadowAndOnlyWhenAsked) {
  const uint8_t pale[3] = {200, 200, 255};
  for (bool tags : {false, true}) {
    Page page(IC_RGB16M, 120, 80, 0xFF);
    II_MEMBLK anno = info({area(
        0, 0, 0, 120, 80, {item(II_ITEM_TAG, 0, 0, 0, 0, 100, 60, {figure(0, 0, 100, 60, 0, 6, pale, 0, pale)})})});
    drawInto(page, anno, tags);
    if (!tags) {
      EXPECT_EQ(page.rgb(50, 30), gfx::kWhite);
    } else {
      // b = 60 / 20 = 3: a grey band 97 x 3 at the bottom from x 3, 3 x 54
      // on the right from y 3, and a fill of 97 x 57.
      gfx::Rgb shadow{111, 111, 111};
      auto isShadow = [&](int x, int y) { return page.rgb(x, y) == shadow; };
      auto isFill = [&](int x, int y) { return page.rgb(x, y) == gfx::Rgb{200, 200, 255}; };
      EXPECT_EQ(boundsWhere(120, 80, isFill), (gfx::Rect{0, 0, 97, 57}));
      EXPECT_EQ(boundsWhere(120, 80, [&](int x, int y) { return y >= 57 && isShadow(x, y); }),
                (gfx::Rect{3, 57, 100, 60}));
      EXPECT_EQ(boundsWhere(120, 80, [&](int x, int y) { return y < 57 && isShadow(x, y); }),
                (gfx::Rect{97, 3, 100, 57}));
      EXPECT_EQ(page.rgb(1, 58), gfx::kWhite);
      EXPECT_EQ(page.rgb(98, 1), gfx::kWhite);
    }
    release(anno);
  }
}

TEST_F(AdjunctDrawing, FillKindsOpaqueTranslucentNoneAndTheAlwaysOpaqueEllipse) {
  const uint8_t colour[3] = {50, 100, 250};
  struct Case {
    uint32_t kind, fill;
    gfx::Rgb centre;
  } cases[] = {
      {II_ITEM_RECT, 0, {50, 100, 250}},  {II_ITEM_RECT, 1, {50, 100, 250}},   {II_ITEM_RECT, 2, {62, 112, 200}},
      {II_ITEM_RECT, 3, {100, 150, 200}}, {II_ITEM_CIRCLE, 2, {50, 100, 250}},
  };
  for (const Case& c : cases) {
    Page page(IC_RGB16M, 20, 20, 0);
    page.fillRgb({100, 150, 200});
    II_MEMBLK anno = info({area(0, 0, 0, 20, 20, {filledRect(0, 0, 20, 20, colour, 0, c.fill, c.kind)})});
    drawInto(page, anno);
    EXPECT_EQ(page.rgb(10, 10), c.centre) << c.kind << "/" << c.fill;
    if (c.kind == II_ITEM_CIRCLE) {
      EXPECT_EQ(page.rgb(0, 0), (gfx::Rgb{100, 150, 200}));
    }
    release(anno);
  }
}

TEST_F(AdjunctDrawing, TextIsPlacedInItsBoxOnAKeyThatNeverShows) {
  struct Case {
    uint32_t code;
    const uint8_t* colour;
    uint8_t page;
  } cases[] = {{7, kWhiteRgb, 0x00}, {7, kBlackRgb, 0xFF}, {0, kBlackRgb, 0xFF}, {11, kBlackRgb, 0xFF}};
  for (const Case& c : cases) {
    Page page(IC_RGB16M, 240, 140, c.page);
    gfx::Rgb back{c.page, c.page, c.page}, ink{c.colour[0], c.colour[1], c.colour[2]};
    II_MEMBLK anno =
        info({area(0, 20, 20, 200, 100,
                   {item(II_ITEM_TEXT, 0, 0, 0, 0, 200, 100, {text("HHHH", c.code, 0, 0, 200, 100, -20, c.colour)})})});
    drawInto(page, anno);
    gfx::Rect inked = boundsWhere(240, 140, [&](int x, int y) { return page.rgb(x, y) != back; });
    for (int y = 0; y < 140; ++y) {
      for (int x = 0; x < 240; ++x) {
        gfx::Rgb p = page.rgb(x, y);
        ASSERT_TRUE(p == back || p == ink) << "only text and page pixels";
      }
    }
    ASSERT_FALSE(inked.empty());
    int cx = (inked.left + inked.right) / 2, cy = (inked.top + inked.bottom) / 2;
    if (c.code == 7) {
      EXPECT_NEAR(cx, 120, 12);
      EXPECT_NEAR(cy, 70, 6);
    } else if (c.code == 0) {
      EXPECT_LT(inked.left, 20 + 6);
      EXPECT_LT(inked.top, 20 + 8);
    } else {
      EXPECT_GT(inked.right, 220 - 24);  // right, less the widening by an average capital
      EXPECT_GT(inked.bottom, 120 - 6);
    }
    release(anno);
  }
}

TEST_F(AdjunctDrawing, TextWiderThanItsBoxLosesItsEnds) {
  for (uint32_t code : {4u, 0u}) {
    Page page(IC_RGB16M, 100, 40, 0xFF);
    II_MEMBLK anno = info(
        {area(0, 30, 0, 40, 40,
              {item(II_ITEM_TEXT, 0, 0, 0, 0, 40, 40, {text("MMMMMMMMMMMM", code, 0, 0, 40, 40, -20, kBlackRgb)})})});
    drawInto(page, anno);
    gfx::Rect inked = boundsWhere(100, 40, [&](int x, int y) { return page.rgb(x, y) != gfx::kWhite; });
    EXPECT_GE(inked.left, 30);
    EXPECT_LE(inked.right, 70);
    // The middle of a row of capitals is cut at both edges of the box; its
    // start keeps the first letter whole and is cut on the right.
    EXPECT_EQ(inked.right, 70);
    if (code == 4) {
      EXPECT_EQ(inked.left, 30);
    } else {
      EXPECT_GT(inked.left, 30);
    }
    release(anno);
  }
}

TEST_F(AdjunctDrawing, StampsPasteEverythingButTheirTransparentColour) {
  // White (transparent), almost white and red pixels over a blue page.
  std::vector<uint8_t> bgr = {255, 255, 255, 255, 255, 254, 0, 0, 255};
  Page page(IC_RGB16M, 10, 4, 0);
  page.fillRgb({0, 0, 255});
  II_MEMBLK anno = info(
      {area(0, 2, 1, 8, 3, {item(II_ITEM_STAMP, 0, 0, 0, 0, 3, 1, {stamp(0, 0, 3, 1, bgr, 3, 1, kWhiteRgb, 0)})})});
  drawInto(page, anno);
  EXPECT_EQ(page.rgb(2, 1), (gfx::Rgb{0, 0, 255}));
  EXPECT_EQ(page.rgb(3, 1), (gfx::Rgb{254, 255, 255}));
  EXPECT_EQ(page.rgb(4, 1), (gfx::Rgb{255, 0, 0}));
  EXPECT_EQ(page.rgb(5, 1), (gfx::Rgb{0, 0, 255}));
  release(anno);
}

TEST_F(AdjunctDrawing, LinesWithArrowheadsAgainstTheirPicture) {
  gfx::Surface s = gfx::Surface::create(40, 20, gfx::PixelFormat::Mono1);
  gfx::DeviceContext dc(s);
  // A line of width 3 from (4, 10) to (34, 10) with an open head at the
  // start and a filled head at the end.
  uint32_t flags = 0x10 | 0x80 | 6u << 8 | 4u << 20;
  II_MEMBLK anno =
      info({area(0, 0, 0, 40, 20,
                 {item(II_ITEM_LINE, 0, 0, 0, 0, 40, 20, {figure(4, 10, 30, 0, 3, 0, kBlackRgb, flags, kWhiteRgb)})})});
  EXPECT_EQ(draw(0, &dc, 40, 20, nullptr, nullptr, at<II_ANNOINFO>(anno), 1), 1);
  std::string got;
  for (int y = 4; y < 17; ++y) {
    for (int x = 0; x < 40; ++x) got += s.pixel(x, y) == gfx::kBlack ? '#' : '.';
    got += '\n';
  }
  EXPECT_EQ(got, GOLDEN_LINE) << got;
  release(anno);
}

TEST_F(AdjunctDrawing, BrokenLinesAreOnePixelWideAndHeadsNeedALengthAndAHalfWidth) {
  struct Case {
    uint32_t flags;
    int rows;  // rows with ink left of the heads
    bool heads;
  } cases[] = {
      {0x10 | 6u << 8 | 4u << 20, 1, true},   // open start head, one-pixel solid sides
      {0x10 | 0u << 8 | 4u << 20, 1, false},  // no length: no head
      {0x10 | 6u << 8 | 0u << 20, 1, false},  // no half-width: no head
  };
  for (const Case& c : cases) {
    gfx::Surface s = gfx::Surface::create(60, 20, gfx::PixelFormat::Mono1);
    gfx::DeviceContext dc(s);
    II_MEMBLK anno = info(
        {area(0, 0, 0, 60, 20,
              {item(II_ITEM_LINE, 0, 0, 0, 0, 60, 20, {figure(4, 10, 50, 0, 5, 2, kBlackRgb, c.flags, kWhiteRgb)})})});
    EXPECT_EQ(draw(0, &dc, 60, 20, nullptr, nullptr, at<II_ANNOINFO>(anno), 1), 1);
    gfx::Rect body = boundsWhere(60, 20, [&](int x, int y) { return x >= 20 && s.pixel(x, y) == gfx::kBlack; });
    EXPECT_EQ(body.height(), c.rows);
    EXPECT_EQ(body.top, 10);
    // The dashes leave gaps.
    int inked = 0;
    for (int x = 20; x < 54; ++x) inked += s.pixel(x, 10) == gfx::kBlack;
    EXPECT_LT(inked, 34);
    EXPECT_GT(inked, 10);
    gfx::Rect head =
        boundsWhere(60, 20, [&](int x, int y) { return x < 12 && y != 10 && s.pixel(x, y) == gfx::kBlack; });
    EXPECT_EQ(!head.empty(), c.heads);
    if (c.heads) {
      // One-pixel sides towards (10, 6) and (10, 14), their end points left out.
      EXPECT_EQ(head, (gfx::Rect{5, 7, 10, 14}));
    }
    release(anno);
  }
}

TEST_F(AdjunctDrawing, OutlinesOfEllipsesAndBrokenRectanglesAgainstTheirPicture) {
  gfx::Surface s = gfx::Surface::create(24, 12, gfx::PixelFormat::Mono1);
  gfx::DeviceContext dc(s);
  II_MEMBLK anno =
      info({area(0, 0, 0, 24, 12,
                 {item(II_ITEM_CIRCLE, 0, 0, 0, 0, 11, 11, {figure(0, 0, 11, 11, 1, 0, kBlackRgb, 3, kWhiteRgb)}),
                  item(II_ITEM_RECT, 0, 0, 12, 0, 12, 11, {figure(0, 0, 12, 11, 3, 3, kBlackRgb, 3, kWhiteRgb)})})});
  EXPECT_EQ(draw(0, &dc, 24, 12, nullptr, nullptr, at<II_ANNOINFO>(anno), 1), 1);
  std::string got;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 24; ++x) got += s.pixel(x, y) == gfx::kBlack ? '#' : '.';
    got += '\n';
  }
  EXPECT_EQ(got, GOLDEN_OUTLINES) << got;
  release(anno);
}

TEST_F(AdjunctDrawing, DebugModeAddsTheConstructionLines) {
  auto blueCount = [&] {
    gfx::Surface s = gfx::Surface::create(60, 30, gfx::PixelFormat::Bgr24);
    gfx::DeviceContext dc(s);
    II_MEMBLK anno =
        info({area(0, 0, 0, 60, 30,
                   {item(II_ITEM_LINE, 0, 0, 0, 0, 60, 30,
                         {figure(10, 15, 40, 0, 2, 0, kBlackRgb, 0x80 | 8u << 8 | 5u << 20, kWhiteRgb)})})});
    draw(0, &dc, 60, 30, nullptr, nullptr, at<II_ANNOINFO>(anno), 1);
    release(anno);
    int n = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 60; ++x) n += s.pixel(x, y) == gfx::Rgb{0, 0, 255};
    }
    return n;
  };
  EXPECT_EQ(blueCount(), 0);
  ASSERT_EQ(exit(), 1);
  writeConfig(configText("ScribeStandInFull.dll", "1"));
  start();
  EXPECT_GT(blueCount(), 10);  // the enlarged heads outlined in blue
}

TEST_F(AdjunctDrawing, TwoThreadsDrawTwoPagesAtOnce) {
  auto make = [] {
    return info(
        {area(0, 0, 0, 200, 100,
              {filledRect(0, 0, 50, 50, kRed),
               item(II_ITEM_TEXT, 0, 0, 60, 10, 120, 40, {text("Threads", 7, 0, 0, 120, 40, -16, kBlackRgb)}),
               item(II_ITEM_CIRCLE, 0, 0, 10, 60, 80, 30, {figure(0, 0, 80, 30, 2, 0, kBlackRgb, 0, kBlue)})})});
  };
  Page reference(IC_RGB16M, 200, 100, 0xFF);
  II_MEMBLK one = make();
  drawInto(reference, one);
  II_MEMBLK a = make(), b = make();
  Page pa(IC_RGB16M, 200, 100, 0xFF), pb(IC_RGB16M, 200, 100, 0xFF);
  std::thread ta([&] {
    for (int i = 0; i < 10; ++i) draw(1, nullptr, 0, 0, &pa.image, &pa.palette, at<II_ANNOINFO>(a), 1);
  });
  std::thread tb([&] {
    for (int i = 0; i < 10; ++i) draw(1, nullptr, 0, 0, &pb.image, &pb.palette, at<II_ANNOINFO>(b), 1);
  });
  ta.join();
  tb.join();
  EXPECT_EQ(pa.bits, reference.bits);
  EXPECT_EQ(pb.bits, reference.bits);
  release(one);
  release(a);
  release(b);
}

}  // namespace
