// The image-type view of the configuration table on tables made here,
// including what the device stack never builds (kinds beyond the known
// ones, two depths of one kind, unknown units, ranges without a step or
// of a width the scale cannot take).
#include "image_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using scanner::kMaxTypes;
using scanner::ScanConfigTable;
using scanner::ScanParaBlock;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;
using scansource::BitDepthList;
using scansource::ChooseResolution;
using scansource::DefaultBitDepthIndex;
using scansource::DefaultPixelTypeIndex;
using scansource::PaperInUnit;
using scansource::PixelTypeList;
using scansource::RefitToImageType;
using scansource::ResolutionInUnit;
using scansource::ThresholdScale;
using scansource::TypeChoice;
using scansource::TypeCount;

// A zeroed table to which a test adds types. Entries lie inside the table itself, so a reference
// from add() stays valid when more are added.
struct Table {
  std::unique_ptr<ScanConfigTable> t = std::make_unique<ScanConfigTable>();
  Table() { std::memset(t.get(), 0, sizeof *t); }
  ScanTypeEntry& add(uint8_t kind, uint8_t bits) {
    ScanTypeEntry& e = t->Types[t->TypeNum++];
    e.PixelType = kind;
    e.BitDepth = bits;
    return e;
  }
};

// The position at which an entry is added is the resolution index that the tests below expect
// back.
void addResolution(ScanTypeEntry& e, uint8_t unit, float x, float y) {
  ScanResEntry& r = e.Resolutions[e.ResolutionNum++];
  r.Unit = unit;
  r.XResolution = x;
  r.YResolution = y;
}

std::vector<TW_UINT16> values(const std::vector<TypeChoice>& list) {
  std::vector<TW_UINT16> v;
  for (const TypeChoice& c : list) v.push_back(c.value);
  return v;
}

// Kinds 2 and 5 both map to RGB, which is listed once, under the first table index that has it.
// The default is RGB when present, not the first entry.
TEST(ImageTypes, PixelTypesAndDepthsInTableOrder) {
  Table tab;
  tab.add(0, 1);
  tab.add(1, 8);
  tab.add(2, 8);
  tab.add(5, 24);  // another kind value: RGB as well
  tab.add(2, 24);
  tab.add(3, 8);
  const auto list = PixelTypeList(*tab.t);
  EXPECT_EQ(values(list), (std::vector<TW_UINT16>{TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_PALETTE}));
  EXPECT_EQ(list[2].type, 2);
  EXPECT_EQ(DefaultPixelTypeIndex(list), 2u);
  // Depths follow the raw kind, not the TWAIN pixel type.
  const auto depths = BitDepthList(*tab.t, 2);
  EXPECT_EQ(values(depths), (std::vector<TW_UINT16>{8, 24}));
  // Table index 4, not 3: the 24-bit entry at 3 has kind 5 and is passed over. The deeper of the
  // two depths is the default.
  EXPECT_EQ(depths[1].type, 4);
  EXPECT_EQ(DefaultBitDepthIndex(depths), 1u);
  EXPECT_EQ(values(BitDepthList(*tab.t, 5)), (std::vector<TW_UINT16>{24}));

  Table grey;
  grey.add(1, 8);
  grey.add(0, 1);
  EXPECT_EQ(DefaultPixelTypeIndex(PixelTypeList(*grey.t)), 0u);
  // A table past its room is read only within it.
  grey.t->TypeNum = 200;
  // The count is limited to kMaxTypes whatever the table claims.
  EXPECT_EQ(TypeCount(*grey.t), kMaxTypes);
}

TEST(ImageTypes, RefitKeepsWhatTheNewTypeTakes) {
  Table tab;
  ScanTypeEntry& bw = tab.add(0, 1);
  addResolution(bw, 1, 200, 200);
  addResolution(bw, 1, 300, 300);
  // The order is support flag, default, minimum, maximum, step.
  bw.Threshold = {1, 128, 0, 255, 1};
  bw.Brightness = {1, 0, -127, 128, 1};
  bw.EdgeSupport = 1;
  bw.EdgeDefault = 2;
  bw.EdgeMin = 1;
  bw.EdgeMax = 5;
  bw.DropOutColor = 1;
  bw.Invert = 1;
  ScanTypeEntry& bw2 = tab.add(0, 1);
  std::memcpy(&bw2, &bw, sizeof bw);
  // The brightness 3 is 65 steps of 2 above the minimum of -127 and yet is expected to be dropped,
  // so the grid is not counted from the minimum. Counted from 0, 3 falls between steps.
  bw2.Brightness = {1, 0, -127, 128, 2};
  ScanTypeEntry& grey = tab.add(1, 8);
  addResolution(grey, 7, 200, 200);  // an unknown unit: skipped
  addResolution(grey, 1, 300, 300);
  addResolution(grey, 1, 200, 200);
  grey.Threshold = {0, 99, 0, 255, 1};
  grey.Brightness = {1, 5, -127, 128, 0};  // no step: nothing can be kept
  grey.EdgeSupport = 1;
  grey.EdgeDefault = 3;
  grey.EdgeMin = 1;
  // The edge setting of 4 lies above this maximum, so the type's default of 3 replaces it.
  grey.EdgeMax = 3;

  ScanParaBlock s{};
  s.Head.ImageType = 0;
  s.Head.Resolution = 0;
  s.Head.Values[0] = 128;
  s.Head.Values[1] = 3;
  s.Head.DropOutColor = 1;
  s.Head.EdgeEnhancement = 4;
  s.Head.Invert = 1;
  s.PaperSize = 1;
  // Both edges are inclusive, so the area is 1700 x 1000 pixels.
  s.Area = {100, 50, 1799, 1049};

  // Another black-and-white type: threshold kept, a brightness off its grid gives the default.
  ScanParaBlock b = RefitToImageType(*tab.t, s, 0, 1);
  EXPECT_EQ(b.Head.ImageType, 1);
  EXPECT_EQ(b.Head.Resolution, 0);
  // The unary plus makes a temporary, so that EXPECT_EQ binds to that value and not to the member
  // itself.
  EXPECT_EQ(+b.Head.Values[0], 128);
  EXPECT_EQ(+b.Head.Values[1], 0);
  EXPECT_EQ(b.Head.DropOutColor, 1);
  EXPECT_EQ(b.Head.EdgeEnhancement, 4);
  EXPECT_EQ(b.Head.Invert, 1);
  // Both types scan at 200 x 200 here, so the area needs no scaling.
  EXPECT_EQ(+b.Area.Left, 100u);
  EXPECT_EQ(+b.Area.Right, 1799u);
  EXPECT_EQ(+b.Area.Bottom, 1049u);

  // To grey: 200 x 200 found past the skipped entry; threshold, drop-out and invert not supported.
  b = RefitToImageType(*tab.t, s, 0, 2);
  EXPECT_EQ(b.Head.Resolution, 2);
  // An unsupported setting still takes the target's default value, 99, while drop-out and invert
  // go to 0.
  EXPECT_EQ(+b.Head.Values[0], 99);
  EXPECT_EQ(+b.Head.Values[1], 5);
  EXPECT_EQ(b.Head.DropOutColor, 0);
  EXPECT_EQ(b.Head.EdgeEnhancement, 3);
  EXPECT_EQ(b.Head.Invert, 0);
  EXPECT_EQ(b.PaperSize, 1);

  // A resolution the target lacks: its first usable entry, the area scaled by 300 / 200.
  s.Head.Resolution = 1;
  // Leaves just 200 x 200 in the target, so the 300 x 300 setting has no match.
  bw2.ResolutionNum = 1;
  b = RefitToImageType(*tab.t, s, 0, 1);
  EXPECT_EQ(b.Head.Resolution, 0);
  s.Head.Resolution = 0;
  // Now 250 x 200: one equal axis is not a match. The first usable entry is index 1, because index
  // 0 has an unknown unit.
  grey.Resolutions[2].XResolution = 250;
  b = RefitToImageType(*tab.t, s, 0, 2);
  EXPECT_EQ(b.Head.Resolution, 1);
  EXPECT_EQ(+b.Area.Left, 150u);
  EXPECT_EQ(+b.Area.Top, 75u);
  // 2699.5 is truncated. The width is scaled first and then added to the scaled left edge.
  EXPECT_EQ(+b.Area.Right, 2699u);   // 1.5 * 1700 - 1 + 150 + 0.5
  EXPECT_EQ(+b.Area.Bottom, 1574u);  // 1.5 * 1000 - 1 + 75 + 0.5
}

TEST(ImageTypes, ResolutionsAndPapersInTheApplicationsUnit) {
  const ScanResEntry mm{0, 8.0f, 7.7f, {}};
  const ScanResEntry inch{1, 200.0f, 200.0f, {}};
  // Comparisons are exact, so the conversion has to give the same single-precision result as the
  // expression here.
  EXPECT_EQ(ResolutionInUnit(mm, true, TWUN_INCHES), 8 * 25.4f);
  EXPECT_EQ(ResolutionInUnit(mm, true, TWUN_CENTIMETERS), 80.0f);
  EXPECT_EQ(ResolutionInUnit(mm, false, TWUN_CENTIMETERS), 77.0f);
  EXPECT_EQ(ResolutionInUnit(inch, true, TWUN_CENTIMETERS), 200 / 2.54f);
  EXPECT_EQ(PaperInUnit(210, TWUN_INCHES), 210 / 25.4f);
  EXPECT_EQ(PaperInUnit(210, TWUN_CENTIMETERS), 21.0f);

  Table tab;
  ScanTypeEntry& e = tab.add(0, 1);
  addResolution(e, 1, 200, 100);
  addResolution(e, 1, 200, 200);
  addResolution(e, 1, 200, 400);
  addResolution(e, 0, 8, 7.7f);
  addResolution(e, 2, 300, 300);  // unknown unit
  struct Case {
    const char* what;
    uint8_t current;
    float value;
    TW_UINT16 unit;
    bool horizontal;
    int chosen;
  };
  // The asked axis must match, and among the matches the one that keeps the current value of the
  // other axis wins. From entry 3, whose Y is about 195.6 per inch, no candidate has an equal Y,
  // so the first with X 200 is taken and not the nearest. No match gives -1.
  const Case cases[] = {
      {"X 200 keeps the current Y", 1, 200, TWUN_INCHES, true, 1},
      {"X 200 from 200 x 400", 2, 200, TWUN_INCHES, true, 2},
      {"Y 400", 1, 400, TWUN_INCHES, false, 2},
      {"X 300 in no usable entry", 1, 300, TWUN_INCHES, true, -1},
      {"X 80 per centimetre is 8 per millimetre", 1, 80, TWUN_CENTIMETERS, true, 3},
      {"X 200 per inch without an equal Y: the first", 3, 200, TWUN_INCHES, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseResolution(e, c.current, c.value, c.unit, c.horizontal), c.chosen);
  }
}

TEST(ImageTypes, TheThresholdScaleTakesAnyWidth) {
  struct Case {
    int32_t min, max, scale;
  };
  // The scale is 255 divided by the width, truncated and at least 1: 255 / 127 gives 2 and 255 /
  // 1000 is raised to 1. An empty or reversed range counts as width 1, giving 255. The last range
  // is wider than a signed 32-bit difference can hold.
  const Case cases[] = {{0, 255, 1}, {0, 127, 2}, {10, 10, 255}, {0, 1000, 1}, {100, 0, 255}, {INT32_MIN, INT32_MAX, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
    EXPECT_EQ(ThresholdScale({1, 0, c.min, c.max, 1}), c.scale);
  }
}

}  // namespace
