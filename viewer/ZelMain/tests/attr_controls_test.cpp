// The annotation dialogs' drawn controls: the four attribute lists' values,
// sizes and pictures (an empty first fill row, line style 6 without a line,
// a disabled alignment list still drawn), the stamp preview's placement,
// the font sample's alignments and the image view control's fit modes and
// scrolling, compared with golden pictures.
#include <gtest/gtest.h>
#include <plat/gfx/dc.h>
#include <plat/gfx/fonts.h>
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/script_controls.h>
#include <testkit/pages.h>

#include <QFontMetrics>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "attr_combos.h"
#include "attr_statics.h"
#include "gui_font.h"
#include "image_view_static.h"
#include "zelmain_test_support.h"

namespace attr_controls_test {

namespace gfx = plat::gfx;
namespace m = plat::ui::metrics;
using zelmain::AttrItemState;
using zelmain::AttrList;
using zelmain::CZelAttrCombo;
using zelmain::CZelColorCombo;
using zelmain::CZelImageViewStatic;
using zelmain::CZelPreviewStatic;
using zelmain::CZelSampleStatic;
using zelmain::DefaultGuiFont;
using zelmain::Extent;
using zelmaintest::matchesGolden;

class AttrControls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gfx::fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}));
  }
  static void TearDownTestSuite() { gfx::fonts::useSystemFonts(); }
  zelmaintest::QtAppFirst app;
};

// A combo of the kind the dialogs use for the list.
std::unique_ptr<CZelAttrCombo> comboFor(AttrList list) {
  if (list == AttrList::Colour) return std::make_unique<CZelColorCombo>();
  return std::make_unique<CZelAttrCombo>(list);
}

// The lists as the dialogs fill them.
void fill(CZelAttrCombo& c) {
  switch (c.List()) {
    case AttrList::Colour: static_cast<CZelColorCombo&>(c).FillColors(true); break;
    case AttrList::LineStyle:
      for (const auto& [v, t] : std::vector<std::pair<uint32_t, const char*>>{
               {6, "None"}, {1, "Solid"}, {2, "Dashed"}, {3, "Dotted"}, {4, "Dash dot"}, {5, "Dash dot dot"}})
        c.AddItem(v, t);
      break;
    case AttrList::Arrow:
      for (uint32_t v : {0u, 16u, 32u, 64u, 128u, 80u, 160u}) c.AddItem(v, "Arrow " + std::to_string(v));
      break;
    case AttrList::Align:
      for (uint32_t v : {0u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u}) c.AddItem(v, "Align " + std::to_string(v));
      break;
  }
}

// Every item in a column, the second one chosen, then every item of the
// disabled list.
gfx::Surface listPicture(const CZelAttrCombo& c, int rows) {
  constexpr int kRow = 18;
  gfx::Surface s = gfx::Surface::create(160, kRow * rows * 2, gfx::PixelFormat::Bgr24);
  for (int disabled = 0; disabled <= 1; ++disabled)
    for (int i = 0; i < rows; ++i) {
      gfx::Surface row = gfx::Surface::create(160, kRow, gfx::PixelFormat::Bgr24);
      AttrItemState state;
      state.enabled = !disabled;
      state.selected = state.focused = i == 1;
      c.DrawRow(row, i, state);
      gfx::DeviceContext dc(s);
      dc.bitBlt(0, (disabled * rows + i) * kRow, 160, kRow, row, 0, 0, gfx::Rop::SrcCopy);
    }
  return s;
}

TEST_F(AttrControls, ListsKeepValuesAndDrawTheirItems) {
  struct Case {
    AttrList list;
    const char* golden;
    uint32_t none;  // the value of an empty selection
    int extra, cap;  // the width beyond the text and scroll bar; the most rows dropped
  };
  const QFontMetrics fm(DefaultGuiFont());
  const int bar = m::systemMetric(m::SM_CXVSCROLL);
  for (const Case& c : {Case{AttrList::Colour, "attr_colour_list", kNoColour, 41, 10},
                        Case{AttrList::LineStyle, "attr_line_list", kLineNone, 106, 5},
                        Case{AttrList::Arrow, "attr_arrow_list", 0, 41, 5},
                        Case{AttrList::Align, "attr_align_list", 0, 41, 5}}) {
    SCOPED_TRACE(c.golden);
    const auto made = comboFor(c.list);
    CZelAttrCombo& combo = *made;
    EXPECT_EQ(combo.GetValue(), c.none);
    fill(combo);
    const int count = combo.count();
    EXPECT_EQ(combo.AddItem(combo.GetValue() == c.none ? 4u : 0u, "again"), 1);
    // A value the list holds is not added again.
    const uint32_t second = (combo.setCurrentIndex(1), combo.GetValue());
    EXPECT_EQ(combo.AddItem(second, "twice"), 1);
    EXPECT_GE(combo.count(), count);
    const int before = combo.count();
    EXPECT_EQ(combo.AddItem(second, "twice"), 1);
    EXPECT_EQ(combo.count(), before);
    // An unknown value keeps the selection.
    EXPECT_EQ(combo.SelectValue(0xABCDEF01u), 0);
    EXPECT_EQ(combo.GetValue(), second);
    EXPECT_EQ(combo.SelectValue(second), 1);

    int widest = 0;
    for (int i = 0; i < combo.count(); ++i) {
      const QString t = combo.itemText(i).isEmpty() && c.list == AttrList::Colour ? "XX" : combo.itemText(i);
      widest = std::max(widest, fm.horizontalAdvance(t));
    }
    const int item = fm.height() + 4;
    EXPECT_EQ(combo.Measure(false), (Extent{widest + bar + c.extra, item}));
    EXPECT_EQ(combo.Measure(true).cy, std::min(combo.count() + 1, c.cap) * item + 8);
    combo.FitItemHeight();
    EXPECT_EQ(combo.height(), item);

    const auto pictured = comboFor(c.list);
    fill(*pictured);
    EXPECT_TRUE(matchesGolden(listPicture(*pictured, pictured->count()), c.golden));
  }
  // The fill list: the no-colour row first, then the 20 palette colours.
  CZelColorCombo colours;
  EXPECT_EQ(colours.FillColors(true), 1);
  ASSERT_EQ(colours.count(), 21);
  colours.setCurrentIndex(0);
  EXPECT_EQ(colours.GetValue(), kNoColour);
  EXPECT_EQ(colours.FillColors(false), 1);
  EXPECT_EQ(colours.count(), 20);
}

TEST_F(AttrControls, StampPreviewFitsThePictureIn75Pixels) {
  const testkit::Page page = testkit::colourPage(300, 150, 7);
  const std::vector<uint8_t> dib = testkit::packedDib(page, 200, 200);
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  CZelPreviewStatic preview;
  preview.resize(100, 100);
  gfx::Surface s = gfx::Surface::create(100, 100, gfx::PixelFormat::Bgr24);
  const gfx::Rgb face = gfx::Rgb::fromColorRef(m::systemColour(m::COLOR_BTNFACE));
  preview.Draw(s);
  EXPECT_EQ(s.pixel(50, 50), face);  // nothing set
  preview.SetDib(header, dib.data() + 40);
  preview.Draw(s);
  // 75 x 37 at (12, 31), framed one pixel outside.
  const gfx::Rgb ink{0, 0, 0};
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{11, 30}, {87, 30}, {11, 68}, {87, 68}, {50, 30}, {50, 68}})
    EXPECT_EQ(s.pixel(x, y), ink) << x << "," << y;
  EXPECT_EQ(s.pixel(10, 50), face);
  EXPECT_EQ(s.pixel(50, 69), face);
  EXPECT_TRUE(matchesGolden(s, "stamp_preview"));
}

TEST_F(AttrControls, SampleAlignments) {
  // The nine codes and two unknown ones (left-top), each in a 120 x 40 sample.
  const int32_t codes[] = {0, 4, 5, 6, 7, 8, 9, 10, 11, 1, 3};
  gfx::Surface all = gfx::Surface::create(3 * 120, 4 * 40, gfx::PixelFormat::Bgr24);
  all.fill(gfx::Rgb{255, 255, 255});
  CZelSampleStatic sample;
  sample.SetSampleFont(gfx::fonts::pointFont("DejaVu Sans", 90));
  sample.SetTextColor(0x0000FF);
  sample.SetText("AaBbYyZz");
  for (size_t i = 0; i < std::size(codes); ++i) {
    sample.SetAlignment(codes[i]);
    gfx::Surface one = gfx::Surface::create(120, 40, gfx::PixelFormat::Bgr24);
    sample.Draw(one);
    gfx::DeviceContext dc(all);
    dc.bitBlt(int(i % 3) * 120, int(i / 3) * 40, 120, 40, one, 0, 0, gfx::Rop::SrcCopy);
  }
  EXPECT_TRUE(matchesGolden(all, "font_sample"));
}

TEST_F(AttrControls, ImageViewFitsScrollsAndShowsTheLastRowsAtTheBottom) {
  const testkit::Page page = testkit::colourPage(80, 160, 9);
  const std::vector<uint8_t> dib = testkit::packedDib(page, 200, 200);
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
  CZelImageViewStatic view;
  view.resize(200, 150);
  view.show();
  view.SetImage(header, dib.data() + 40);
  struct Case {
    int32_t mode, width, height;
    bool vertical, horizontal;
  };
  gfx::Surface all = gfx::Surface::create(4 * 200, 150, gfx::PixelFormat::Bgr24);
  for (const Case& c : {Case{0, 80, 160, true, false}, Case{1, 200, 150, false, false}, Case{2, 200, 400, true, false},
                        Case{3, 75, 150, false, false}}) {
    SCOPED_TRACE(c.mode);
    view.SetFitMode(c.mode);
    EXPECT_EQ(view.ContentWidth(), c.width);
    EXPECT_EQ(view.ContentHeight(), c.height);
    EXPECT_EQ(view.VerticalBar()->isVisibleTo(&view), c.vertical);
    EXPECT_EQ(view.HorizontalBar()->isVisibleTo(&view), c.horizontal);
    gfx::Surface s = gfx::Surface::create(view.ClientWidth(), view.ClientHeight(), gfx::PixelFormat::Bgr24);
    view.Draw(s);
    gfx::DeviceContext dc(all);
    dc.bitBlt(c.mode * 200, 0, s.width(), s.height(), s, 0, 0, gfx::Rop::SrcCopy);
  }
  EXPECT_TRUE(matchesGolden(all, "image_view_modes"));

  // Fit to the width, scrolled to the bottom by page clicks: the picture's
  // last rows at the bottom of the view.
  view.SetFitMode(2);
  for (int i = 0; i < 2; ++i) plat::ui::script::clickScrollPart(view.VerticalBar(), plat::ui::script::ScrollPart::PageDown);
  EXPECT_EQ(view.VerticalBar()->scrollPos(), 400 - 150);
  gfx::Surface s = gfx::Surface::create(view.ClientWidth(), view.ClientHeight(), gfx::PixelFormat::Bgr24);
  view.Draw(s);
  const uint8_t* last = page.row(page.height - 1);  // blue, green, red
  const gfx::Rgb bottom = s.pixel(0, s.height() - 1);
  EXPECT_EQ(bottom, (gfx::Rgb{last[2], last[1], last[0]}));
  // A line up moves 40 pixels.
  plat::ui::script::clickScrollPart(view.VerticalBar(), plat::ui::script::ScrollPart::LineUp);
  EXPECT_EQ(view.VerticalBar()->scrollPos(), 400 - 150 - 40);
  // Without a picture: the workspace colour alone.
  view.SetImage(nullptr, nullptr);
  EXPECT_FALSE(view.VerticalBar()->isVisibleTo(&view));
  view.Draw(s);
  EXPECT_EQ(s.pixel(5, 5), gfx::Rgb::fromColorRef(m::systemColour(m::COLOR_APPWORKSPACE)));
}

}  // namespace attr_controls_test
