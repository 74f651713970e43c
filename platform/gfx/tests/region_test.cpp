// Regions, clipping to them, and fonts with a width and an escapement.
#include <gtest/gtest.h>
#include <plat/gfx.h>

#include <cstring>

#include "golden.h"

namespace fonts = plat::gfx::fonts;
namespace text = plat::gfx::text;
using plat::gfx::BackgroundMode;
using plat::gfx::Brush;
using plat::gfx::DeviceContext;
using plat::gfx::Font;
using plat::gfx::kBlack;
using plat::gfx::kWhite;
using plat::gfx::Pen;
using plat::gfx::PenStyle;
using plat::gfx::PixelFormat;
using plat::gfx::Point;
using plat::gfx::PolyFillMode;
using plat::gfx::Rect;
using plat::gfx::Region;
using plat::gfx::RegionOp;
using plat::gfx::Rgb;
using plat::gfx::Rop;
using plat::gfx::Surface;
using gfxtest::blackCount;
using gfxtest::inkBounds;
using gfxtest::picture;

namespace {

Surface monoPage(int w, int h) { return Surface::create(w, h, PixelFormat::Mono1); }

std::string regionPicture(const Region& r, const Rect& area) {
  std::string out;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) out += r.contains(x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

}  // namespace

TEST(Region, PolygonOfCornersCoversTheRectangleAndTrianglesTheirCentres) {
  Point square[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  Region r = Region::fromPolygon(square, PolyFillMode::Winding);
  EXPECT_EQ(r, Region::fromRect({1, 1, 5, 4}));
  EXPECT_EQ(r.bounds(), (Rect{1, 1, 5, 4}));
  EXPECT_EQ(r.area(), 12);
  Point triangle[] = {{0, 0}, {6, 0}, {0, 6}};
  EXPECT_EQ(regionPicture(Region::fromPolygon(triangle, PolyFillMode::Alternate), {0, 0, 7, 7}),
            "#####..\n"
            "####...\n"
            "###....\n"
            "##.....\n"
            "#......\n"
            ".......\n"
            ".......\n");
}

TEST(Region, WindingFillsWhatAlternateLeavesOpen) {
  // Two squares traced in the same direction, overlapping in the middle.
  Point loops[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {3, 3}, {9, 3}, {9, 9}, {3, 9}, {3, 3}};
  Region winding = Region::fromPolygon(loops, PolyFillMode::Winding);
  Region alternate = Region::fromPolygon(loops, PolyFillMode::Alternate);
  EXPECT_TRUE(winding.contains(4, 4));
  EXPECT_FALSE(alternate.contains(4, 4));
  EXPECT_TRUE(alternate.contains(1, 1));
  EXPECT_TRUE(alternate.contains(8, 8));
  EXPECT_EQ(winding.area(), 36 + 36 - 9);
  EXPECT_EQ(alternate.area(), 36 + 36 - 18);
}

TEST(Region, AndDiffOrXorCombineRowByRow) {
  Region a = Region::fromRect({0, 0, 6, 4});
  Region b = Region::fromRect({3, 2, 9, 6});
  EXPECT_EQ(Region::combine(a, b, RegionOp::And), Region::fromRect({3, 2, 6, 4}));
  Region diff = Region::combine(a, b, RegionOp::Diff);
  EXPECT_EQ(regionPicture(diff, {0, 0, 9, 6}),
            "######...\n"
            "######...\n"
            "###......\n"
            "###......\n"
            ".........\n"
            ".........\n");
  EXPECT_EQ(Region::combine(a, b, RegionOp::Or).area(), 24 + 24 - 6);
  EXPECT_EQ(Region::combine(a, b, RegionOp::Xor).area(), 24 + 24 - 12);
  // Disjoint operands: an empty intersection, a difference that keeps all.
  Region far = Region::fromRect({20, 20, 22, 22});
  EXPECT_TRUE(Region::combine(a, far, RegionOp::And).empty());
  EXPECT_EQ(Region::combine(a, far, RegionOp::Diff), a);
  EXPECT_TRUE(Region::combine(a, a, RegionOp::Diff).empty());
  EXPECT_EQ(Region::combine(Region{}, a, RegionOp::Or), a);
}

TEST(Region, HugeCoordinatesStayWithinTheLimit) {
  Point wide[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}};
  Region r = Region::fromPolygon(wide, PolyFillMode::Winding, Rect{0, 0, 10, 10});
  EXPECT_EQ(r.bounds(), (Rect{0, 0, 10, 10}));
}

TEST(RegionDrawing, FillAndClipKeepToTheRegion) {
  Surface s = monoPage(9, 6);
  DeviceContext dc(s);
  Point diamond[] = {{4, 0}, {8, 3}, {4, 6}, {0, 3}};
  Region r = Region::fromPolygon(diamond, PolyFillMode::Winding);
  dc.fillRegion(r, Brush::solid(kBlack));
  EXPECT_EQ(picture(s, s.bounds()), regionPicture(r, s.bounds()));

  // A wide line through a clip region: only the region's pixels change,
  // and every block transfer and text keep to it too.
  s.fill(kWhite);
  Region band = Region::combine(Region::fromRect({0, 0, 9, 6}), Region::fromRect({3, 0, 6, 6}), RegionOp::Diff);
  dc.setClipRegion(band);
  dc.setPen(Pen{PenStyle::Solid, 6, kBlack});
  dc.moveTo(0, 3);
  dc.lineTo(9, 3);
  EXPECT_EQ(blackCount(s, {3, 0, 6, 6}), 0);
  EXPECT_GT(blackCount(s, {0, 0, 3, 6}), 0);
  Surface black = monoPage(9, 6);
  black.fill(kBlack);
  s.fill(kWhite);
  EXPECT_TRUE(dc.bitBlt(0, 0, 9, 6, black, 0, 0, Rop::SrcCopy));
  EXPECT_EQ(picture(s, s.bounds()), regionPicture(band, s.bounds()));
  s.fill(kWhite);
  dc.fillRect({0, 0, 9, 6}, Brush::solid(kBlack));
  EXPECT_EQ(picture(s, s.bounds()), regionPicture(band, s.bounds()));
  dc.clearClip();
  dc.fillRect({0, 0, 9, 6}, Brush::solid(kBlack));
  EXPECT_EQ(blackCount(s, s.bounds()), 54);
}

TEST(RegionDrawing, ColourBlitsAndStretchesKeepToTheRegion) {
  Surface s = Surface::create(6, 4, PixelFormat::Bgr24);
  Surface red = Surface::create(3, 2, PixelFormat::Bgr24);
  red.fill(Rgb{255, 0, 0});
  DeviceContext dc(s);
  dc.setClipRegion(Region::fromRect({1, 1, 3, 3}));
  EXPECT_TRUE(dc.stretchBlt({0, 0, 6, 4}, red, red.bounds(), Rop::SrcCopy));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
      EXPECT_EQ(s.pixel(x, y), inside ? (Rgb{255, 0, 0}) : kWhite) << x << "," << y;
    }
  }
}

class FontRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                     "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                     "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"}));
  }
  void TearDown() override { fonts::useSystemFonts(); }

  static std::vector<uint8_t> logFont(int32_t height, int32_t width, int32_t escapement, int32_t weight,
                                      uint8_t charSet, uint8_t pitchAndFamily) {
    std::vector<uint8_t> b(28, 0);
    auto put = [&](size_t at, int32_t v) {
      for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    };
    put(0, height);
    put(4, width);
    put(8, escapement);
    put(12, escapement);
    put(16, weight);
    b[21] = 1;  // underline
    b[23] = charSet;
    b[27] = pitchAndFamily;
    return b;
  }
};

TEST_F(FontRecord, LogFontBytesGiveSizeStyleAndFace) {
  // "ＭＳ 明朝" in Shift-JIS.
  const char sjisMincho[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";
  std::vector<uint8_t> lf = logFont(-20, 7, 450, 700, fonts::kShiftJisCharset, 0x11);
  Font f = fonts::fromLogFont(lf.data(), sjisMincho, sizeof sjisMincho);
  EXPECT_EQ(f.face, "ＭＳ 明朝");
  EXPECT_EQ(f.height, -20);
  EXPECT_EQ(f.width, 7);
  EXPECT_EQ(f.escapement, 450);
  EXPECT_EQ(f.weight, 700);
  EXPECT_TRUE(f.underline);
  EXPECT_FALSE(f.italic);
  Surface s = monoPage(8, 8);
  DeviceContext dc(s);
  dc.setFont(f);
  EXPECT_EQ(dc.fontMetrics().family, "IPAMincho");

  // An unknown face takes the fallback its charset and family ask for.
  struct Case {
    uint8_t charSet, pitchAndFamily;
    const char* family;
  } cases[] = {{128, 0x00, "IPAGothic"}, {128, 0x11, "IPAMincho"}, {0, 0x00, "DejaVu Sans"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> rec = logFont(-16, 0, 0, 400, c.charSet, c.pitchAndFamily);
    dc.setFont(fonts::fromLogFont(rec.data(), "No Such Face", 12));
    EXPECT_EQ(dc.fontMetrics().family, c.family) << int(c.charSet) << " " << int(c.pitchAndFamily);
  }
  // Face bytes that are not text of their charset do not break anything.
  std::vector<uint8_t> rec = logFont(-16, 0, 0, 0, 0, 0);
  Font latin = fonts::fromLogFont(rec.data(), "Caf\xe9", 4);
  EXPECT_EQ(latin.face, "Café");
  EXPECT_EQ(latin.weight, 400);
}

TEST_F(FontRecord, WidthStretchesTheGlyphs) {
  Surface s = monoPage(400, 60);
  DeviceContext dc(s);
  Font f{"DejaVu Sans", -20};
  dc.setFont(f);
  int natural = dc.textExtent("HHHHHHHH").width;
  int aveNatural = dc.fontMetrics().aveCharWidth;
  f.width = aveNatural * 2;
  dc.setFont(f);
  EXPECT_EQ(dc.fontMetrics().aveCharWidth, aveNatural * 2);
  int wide = dc.textExtent("HHHHHHHH").width;
  EXPECT_NEAR(wide, natural * 2, 2);
  dc.setBackgroundMode(BackgroundMode::Transparent);
  dc.textOut(0, 0, "HHHHHHHH");
  Rect ink = inkBounds(s);
  EXPECT_NEAR(ink.width(), wide, 12);  // less the stretched side bearings
  EXPECT_LE(ink.right, wide + 1);
}

TEST_F(FontRecord, EscapementTurnsTheLineCounterClockwise) {
  Surface s = monoPage(120, 120);
  DeviceContext dc(s);
  dc.setBackgroundMode(BackgroundMode::Transparent);
  Font f{"DejaVu Sans", -16};
  dc.setFont(f);
  int length = dc.textExtent("HHHHHH").width;
  f.escapement = 900;  // a quarter turn: the text runs upwards
  dc.setFont(f);
  dc.textOut(40, 110, "HHHHHH");
  Rect ink = inkBounds(s);
  EXPECT_NEAR(ink.height(), length, 4);
  EXPECT_LE(ink.bottom, 111);
  EXPECT_GE(ink.left, 40);  // the cell's top turns to the left... of the base
  EXPECT_LE(ink.right, 40 + 18);
  // drawText turns about the rectangle's corner the same way.
  Surface t = monoPage(120, 120);
  DeviceContext dt(t);
  dt.setBackgroundMode(BackgroundMode::Transparent);
  dt.setFont(f);
  Rect box{40, 110, 100, 130};
  dt.drawText("HHHHHH", box, text::Left);
  EXPECT_EQ(picture(t, t.bounds()), picture(s, s.bounds()));
}
