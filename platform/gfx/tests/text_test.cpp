/*
 * Exercises text output of a DeviceContext on small in-memory surfaces: what it measures, where it
 * paints and what it clips. A test selects a font, calls drawText with text::CalcRect to measure
 * into a rectangle or without it to paint, then compares metrics, counts ink or matches the
 * surface against a golden image. framedText supplies the same page to the word-break golden test
 * and to the threading test. Tests of the fixture call pinFonts first; the font mapping test
 * stands outside it and switches to the system fonts halfway through.
 */
#include <gtest/gtest.h>
#include <plat/gfx.h>

#include <cstring>
#include <thread>

#include "golden.h"

namespace fonts = plat::gfx::fonts;
namespace text = plat::gfx::text;
using plat::gfx::Brush;
using plat::gfx::DeviceContext;
using plat::gfx::Font;
using plat::gfx::FontMetrics;
using plat::gfx::kWhite;
using plat::gfx::PixelFormat;
using plat::gfx::Rect;
using plat::gfx::Rgb;
using plat::gfx::RowOrder;
using plat::gfx::Size;
using plat::gfx::Surface;
using gfxtest::blackCount;
using gfxtest::inkBounds;

namespace {

// pinFonts is called anew before each TEST_F body, also when a test that ran earlier in the
// process has called useSystemFonts.
class Text : public ::testing::Test {
 protected:
  void SetUp() override { gfxtest::pinFonts(); }
};

// A positive height is that of the whole character cell, a negative one that of the em;
// CellHeightsAndMeasuring checks both readings.
Font sans(int height) {
  Font f;
  f.face = "Arial";
  f.height = height;
  return f;
}

// Holds three wrapping cases in one text: breaks at spaces, a hard CR LF break, and a last word
// too wide for the narrow frames, which has to be split between characters.
constexpr const char* kParagraph =
    "Please find attached the documents we talked about. Call me at "
    "extension 2417 if anything is missing.\r\nSupercalifragilisticexpialidocious!";

// A page of frames with text drawn into them, as cover sheets are drawn.
Surface framedText(uint32_t extra) {
  // Three frames 118 wide start at x = 4, 126 and 248. The last ends at 366 and its outline at
  // 367, which leaves a small margin within 372.
  Surface s = Surface::create(372, 200, PixelFormat::Mono1, RowOrder::TopDown, 1);
  DeviceContext dc(s);
  dc.setBrush(Brush::hollow());
  dc.setFont(sans(15));
  uint32_t aligns[] = {text::Left, text::Center, text::Right};
  for (int i = 0; i < 3; ++i) {
    Rect frame{4 + i * 122, 4, 4 + i * 122 + 118, 196};
    // The outline lies one pixel outside the frame, so text clipped to the frame never touches it.
    // The hollow brush keeps the inside unpainted.
    dc.rectangle({frame.left - 1, frame.top - 1, frame.right + 1, frame.bottom + 1});
    // drawText gets a copy because it can write to its rectangle, as it does with CalcRect.
    Rect r = frame;
    dc.drawText(kParagraph, r, aligns[i] | extra);
  }
  return s;
}

}  // namespace

TEST_F(Text, CellHeightsAndMeasuring) {
  Surface s = Surface::create(400, 400, PixelFormat::Mono1);
  DeviceContext dc(s);
  dc.setFont(sans(30));
  FontMetrics m = dc.fontMetrics();
  EXPECT_EQ(m.height, 30);
  EXPECT_EQ(m.ascent + m.descent, 30);
  EXPECT_EQ(m.family, "DejaVu Sans");
  EXPECT_GT(m.internalLeading, 0);
  EXPECT_GT(m.aveCharWidth, 5);

  // A negative height asks for the em height: the cell is larger.
  dc.setFont(sans(-30));
  // Internal leading is the part of the cell above the em, so cell height less leading gives back
  // the 30 asked for.
  EXPECT_EQ(dc.fontMetrics().height - dc.fontMetrics().internalLeading, 30);

  dc.setFont(sans(20));
  // The rectangle starts with no height; measuring moves its bottom. CR LF, a lone CR and a lone
  // LF each count as one break, which makes four lines of 20: the call returns 80 and the bottom
  // becomes 10 + 80 = 90.
  Rect r{10, 10, 110, 10};
  EXPECT_EQ(dc.drawText("one\r\ntwo\rthree\nfour", r, text::CalcRect), 80);
  EXPECT_EQ(r.bottom, 90);
  EXPECT_EQ(r.right - r.left, dc.textExtent("three").width) << "the widest line";
  EXPECT_EQ(blackCount(s, s.bounds()), 0) << "measuring draws nothing";

  // A trailing line break starts no new line; an empty text has no height.
  r = {0, 0, 100, 0};
  EXPECT_EQ(dc.drawText("one\r\n", r, text::CalcRect), 20);
  EXPECT_EQ(dc.drawText("", r, text::CalcRect), 0);

  // Word breaking keeps every line within the width and puts a word too
  // long for a line on lines of its own, broken between characters.
  r = {0, 0, 118, 0};
  // 118 is the frame width of framedText, so this measures the wrapping that the golden page
  // shows, though at height 20 instead of 15.
  int h = dc.drawText(kParagraph, r, text::WordBreak | text::CalcRect);
  EXPECT_EQ(h % 20, 0);
  EXPECT_GE(h / 20, 8);
  EXPECT_LE(r.right, 118);

  // A comment of six lines passes the bottom of a frame three lines high.
  Rect frame{0, 0, 300, 60};
  // Measuring overwrites the rectangle, so the frame is kept apart for the comparison: six lines
  // of 20 need 120, the frame has 60.
  Rect measured = frame;
  dc.drawText("1\r\n2\r\n3\r\n4\r\n5\r\n6", measured, text::WordBreak | text::CalcRect);
  EXPECT_GT(measured.bottom, frame.bottom);
}

TEST_F(Text, PrefixesUnderlineOrStayAsTheyAre) {
  Surface s = Surface::create(300, 40, PixelFormat::Mono1);
  DeviceContext dc(s);
  dc.setFont(sans(20));
  Rect r{0, 0, 300, 40};
  dc.drawText("Fax && Co", r, text::CalcRect);
  int withPrefix = r.width();
  r = {0, 0, 300, 40};
  dc.drawText("Fax & Co", r, text::CalcRect | text::NoPrefix);
  EXPECT_EQ(withPrefix, r.width()) << "&& draws one &";
  r = {0, 0, 300, 40};
  dc.drawText("&Send", r, text::CalcRect);
  // textExtent takes its text literally, so equal widths mean that the prefix character adds
  // nothing to the measured line.
  EXPECT_EQ(r.width(), dc.textExtent("Send").width);

  // The underlined letter gets a line below the baseline.
  r = {0, 0, 300, 40};
  dc.drawText("&Send", r, text::Left);
  int ascent = dc.fontMetrics().ascent;
  // No letter of "Send" reaches below the baseline, so ink between the ascent and the cell's
  // bottom can only be the underline. Columns 0 to 12 lie under the S, those from 14 on under the
  // other letters.
  EXPECT_GT(blackCount(s, {0, ascent, 12, 20}), 0);
  EXPECT_EQ(blackCount(s, {14, ascent, 60, 20}), 0) << "only S is underlined";
}

TEST_F(Text, AlignmentsGolden) {
  Surface s = Surface::create(300, 150, PixelFormat::Mono1, RowOrder::TopDown, 1);
  DeviceContext dc(s);
  dc.setBrush(Brush::hollow());
  dc.setFont(sans(16));
  uint32_t h[] = {text::Left, text::Center, text::Right};
  uint32_t v[] = {text::Top, text::VCenter, text::Bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Cells of 96 by 46 repeat every 100 by 50 pixels. The last one ends at 298 by 148 and its
      // outline at 299 by 149, just inside the surface.
      Rect r{2 + col * 100, 2 + row * 50, 98 + col * 100, 48 + row * 50};
      dc.rectangle({r.left - 1, r.top - 1, r.right + 1, r.bottom + 1});
      dc.drawText("Fax 1", r, h[col] | v[row] | text::SingleLine);
    }
  }
  EXPECT_TRUE(gfxtest::matchesGolden(s, "text_alignments", true));
}

TEST_F(Text, WordBreakGolden) {
  EXPECT_TRUE(gfxtest::matchesGolden(framedText(text::WordBreak), "text_wordbreak", true));
}

TEST_F(Text, TextIsClippedToItsRectangle) {
  Surface s = Surface::create(200, 100, PixelFormat::Mono1);
  DeviceContext dc(s);
  dc.setFont(sans(20));
  // Thirty pixels of height hold one line of 20 and half of the next, so the clip edge at 50 cuts
  // through a line of the wrapped paragraph.
  Rect r{20, 20, 80, 50};
  dc.drawText(kParagraph, r, text::WordBreak);
  Rect ink = inkBounds(s);
  EXPECT_GE(ink.left, 20);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.right, 80);
  EXPECT_LE(ink.bottom, 50);
  // The first drawing has to be erased, or its ink would count in the bounds of the unclipped one.
  s.fill(kWhite);
  dc.drawText(kParagraph, r, text::WordBreak | text::NoClip);
  EXPECT_GT(inkBounds(s).bottom, 50);
}

TEST_F(Text, StylesGolden) {
  Surface s = Surface::create(240, 132, PixelFormat::Mono1, RowOrder::TopDown, 1);
  DeviceContext dc(s);
  struct Style {
    bool underline, strike, italic;
    int weight;
  } styles[] = {{false, false, false, 400}, {true, false, false, 400}, {false, true, false, 400},
                {true, true, false, 700},   {false, false, true, 400}, {false, false, false, 700}};
  int y = 2;
  for (const Style& st : styles) {
    Font f = sans(20);
    f.underline = st.underline;
    f.strikeOut = st.strike;
    f.italic = st.italic;
    f.weight = st.weight;
    dc.setFont(f);
    dc.textOut(4, y, "Cover sheet 03/25");
    // Cells 20 high advance by 21, so neighbouring styles stay a row apart; the sixth starts at
    // 107 and ends at 127 of 132.
    y += 21;
  }
  EXPECT_TRUE(gfxtest::matchesGolden(s, "text_styles", true));
}

TEST_F(Text, OpaqueBackgroundAndColoursOnColourSurfaces) {
  Surface s = Surface::create(120, 40, PixelFormat::Bgr24);
  s.fill(Rgb{0, 0, 255});
  DeviceContext dc(s);
  dc.setFont(sans(20));
  dc.setTextColour(Rgb{255, 0, 0});
  dc.setBackgroundColour(Rgb{0, 255, 0});
  dc.textOut(0, 0, "Hi");
  Size ext = dc.textExtent("Hi");
  int red = 0, green = 0, blue = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 120; ++x) {
      Rgb c = s.pixel(x, y);
      red += c == Rgb{255, 0, 0};
      green += c == Rgb{0, 255, 0};
      blue += c == Rgb{0, 0, 255};
    }
  }
  EXPECT_GT(red, 20);
  // A blended pixel would be neither pure red nor pure green and would make this sum fall short of
  // the cell's area. The blue count below shows that nothing outside the cell changed.
  EXPECT_EQ(red + green, ext.width * ext.height) << "the cell is painted, nothing blended";
  EXPECT_EQ(blue, 120 * 40 - ext.width * ext.height);
}

// One context that measures each text before drawing it, through changes
// of font, width, text and prefix between the draws, paints what a fresh
// context paints for each draw alone.
TEST_F(Text, AMeasureBeforeEachDrawLeavesThePixelsOfSingleDraws) {
  // Neighbouring steps often differ in one property, so a failure points at what was wrongly
  // carried over. The third step returns to height 15 after 20, and the last drops only
  // ExpandTabs.
  struct Step {
    int height;
    const char* text;
    uint32_t format;
    int width;
  } steps[] = {{15, "Letter 1", text::SingleLine | text::NoPrefix, 110},
               {20, "Letter 1", text::SingleLine | text::NoPrefix, 110},
               {15, "Letter 1", text::SingleLine | text::NoPrefix, 110},
               {15, "&Letter 2", text::SingleLine, 110},
               {15, "&Letter 2", text::SingleLine | text::NoPrefix, 110},
               {15, kParagraph, text::WordBreak, 150},
               {15, kParagraph, text::WordBreak, 90},
               {15, "Tab\tstop", text::SingleLine | text::ExpandTabs, 110},
               {15, "Tab\tstop", text::SingleLine, 110}};
  Surface kept = Surface::create(160, 120, PixelFormat::Bgr24);
  Surface fresh = Surface::create(160, 120, PixelFormat::Bgr24);
  DeviceContext reused(kept);
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.text << " at " << step.height << ", width " << step.width);
    kept.fill(kWhite);
    fresh.fill(kWhite);
    reused.setFont(sans(step.height));
    Rect measured{4, 4, 4 + step.width, 4};
    // Measures with the same context that draws next; this is the call that must leave no trace in
    // the drawing.
    reused.drawText(step.text, measured, step.format | text::CalcRect);
    Rect r{4, 4, 4 + step.width, 116};
    const int kept_height = reused.drawText(step.text, r, step.format | text::Center);
    // A new context for each step has no earlier font or measurement to carry over, which makes
    // its pixels the reference.
    DeviceContext alone(fresh);
    alone.setFont(sans(step.height));
    Rect q{4, 4, 4 + step.width, 116};
    EXPECT_EQ(alone.drawText(step.text, q, step.format | text::Center), kept_height);
    EXPECT_EQ(measured.bottom - measured.top, kept_height);
    EXPECT_EQ(0, std::memcmp(kept.bits(), fresh.bits(), kept.stride() * size_t(kept.height())));
  }
}

TEST_F(Text, SameDrawingGivesTheSamePixelsAgainInTwoThreadsAndWithMachineryMadeReadyElsewhere) {
  // The text library loads on its own thread while the first drawing asks
  // for it (a second request starts nothing).
  fonts::loadTextLibraryInBackground();
  fonts::loadTextLibraryInBackground();
  // The surface dies with the call, so the pixels are copied out, whole rows with their stride.
  auto draw = [] {
    Surface s = framedText(text::WordBreak);
    return std::vector<uint8_t>(s.bits(), s.bits() + s.stride() * size_t(s.height()));
  };
  // Drawn without waiting for the background load, so the first page may need the library while it
  // is still loading.
  std::vector<uint8_t> first = draw();
  EXPECT_EQ(draw(), first);
  std::vector<uint8_t> a, b;
  // Each thread writes only its own vector, and both are read after the joins, so the drawing code
  // is all that the threads share.
  std::thread ta([&] {
    for (int i = 0; i < 5; ++i) a = draw();
  });
  std::thread tb([&] {
    for (int i = 0; i < 5; ++i) b = draw();
  });
  ta.join();
  tb.join();
  EXPECT_EQ(a, first);
  EXPECT_EQ(b, first);
}

// The requested face stays first in the list and a fallback follows. Matching ignores case and
// finds "Gothic" or its Japanese spelling inside a longer name; an empty face adds no empty entry.
TEST(Fonts, LegacyFacesMapToInstalledFamilies) {
  struct Case {
    const char* face;
    const char* list;
  } cases[] = {
      {"MS Gothic", "MS Gothic,IPAGothic"},
      {"ＭＳ 明朝", "ＭＳ 明朝,IPAMincho"},
      {"ms pgothic", "ms pgothic,IPAPGothic"},
      {"Times New Roman", "Times New Roman,DejaVu Serif"},
      {"Courier New", "Courier New,DejaVu Sans Mono"},
      {"Some Gothic Face", "Some Gothic Face,IPAGothic"},
      {"丸ゴシック", "丸ゴシック,IPAGothic"},
      {"Unknown Face", "Unknown Face,DejaVu Sans"},
      {"", "DejaVu Sans"},
  };
  for (const Case& c : cases) EXPECT_EQ(fonts::familyList(c.face), c.list) << c.face;

  // Through the machine's fontconfig the faces find the fonts the suite installs.
  fonts::useSystemFonts();
  Surface s = Surface::create(200, 40, PixelFormat::Mono1);
  DeviceContext dc(s);
  struct Found {
    const char* face;
    const char* family;
  } found[] = {{"MS Gothic", "IPAGothic"},
               {"ＭＳ Ｐ明朝", "IPAPMincho"},
               {"Arial", "DejaVu Sans"},
               {"Times New Roman", "DejaVu Serif"},
               {"No Such Face", "DejaVu Sans"}};
  for (const Found& f : found) {
    Font font;
    font.face = f.face;
    font.height = 20;
    dc.setFont(font);
    EXPECT_EQ(dc.fontMetrics().family, f.family) << f.face;
  }
  Font gothic;
  gothic.face = "MS Gothic";
  gothic.height = 24;
  dc.setFont(gothic);
  dc.textOut(0, 0, "送信票 日本語");
  // A fresh surface has no black pixels, so the count comes from the glyphs alone.
  EXPECT_GT(blackCount(s, s.bounds()), 100) << "Japanese text finds its glyphs";
}
