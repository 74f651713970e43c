// The scan settings as the device's scan parameters, the resolution the
// files carry, and the set-up of a turned page.
#include "host_fixture.h"
#include "local_host.h"
#include "page_acquisition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using scanhost::DevIfSetScanPara;
using scanhost::FileDpi;
using scanhost::Host;
using scanhost::ScanSelection;
using scanhost::TurnedPage;
using scanner::ScanParaBlock;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;

using scanhost::testing::LocalHost;

class PageAcquisitionTest : public scanhost::testing::ScanHostTest {
 protected:
  // Starts the host and merges the colour scanner's capabilities into it. ASSERT macros need a
  // void function, so a failed start is reported with ADD_FAILURE and the false return lets the
  // caller's ASSERT_TRUE stop the test.
  bool startLocal(LocalHost& local) {
    std::string error;
    if (!local.start(error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return local.merge(scanhost::testing::ColourScannerCap());
  }
};

TEST_F(PageAcquisitionTest, TheSettingsBecomeTheScanParameters) {
  LocalHost local;
  ASSERT_TRUE(startLocal(local));
  Host& h = local.host;
  ASSERT_GE(h.table.TypeNum, 3);
  ScanParaBlock b{};
  // An index into the type table, not an image type code: it selects Types[2], the entry changed
  // below. Resolution and PaperSize are indexes too.
  b.Head.ImageType = 2;  // full colour
  b.Head.Resolution = 1;
  b.Head.Values[0] = 77;   // threshold
  b.Head.Values[1] = 40;   // brightness
  b.Head.Values[4] = 30;   // hue
  b.Head.EdgeEnhancement = 3;
  b.PaperSize = 1;
  // Left, top, right, bottom, with both ends included: 109 - 10 + 1 = 100 wide and 219 - 20 + 1 =
  // 200 long, as checked below.
  b.Area = {10, 20, 109, 219};
  ScanTypeEntry& e = h.table.Types[2];
  // The entry's CapIndex leads to the device's own record of the type. Both are references into
  // the host, so the loop's changes reach the next call.
  PtlTypeCap& cap = h.devCap.TypeCap[e.CapIndex];
  h.devCap.ScanCmdCnt = 2;
  h.devCap.ScanCmdList[0] = 1;

  struct Case {
    const char* what;
    uint32_t toneCntl, colorCntl;
    uint8_t unit;
    float x, y;
    uint8_t thresholdSupport, edgeSupport;
  };
  // Tone control, colour control, resolution unit, X, Y, then threshold and edge support.
  const Case cases[] = {
      {"no tone control, dots per inch", 0, 0, 1, 300.7f, 150.2f, 0, 0},
      {"one table and a matrix, dots per millimetre", 1, 1, 0, 7.87f, 3.85f, 1, 1},
      {"three tables", 2, 0, 1, 300, 300, 1, 0},
      {"both table kinds: one table", 3, 1, 1, 300, 300, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cap.ToneCntl = c.toneCntl;
    cap.ColorCntl = c.colorCntl;
    e.Resolutions[1] = {c.unit, c.x, c.y, {}};
    e.Threshold = {c.thresholdSupport, 128, 0, 255, 1};
    e.Brightness = {1, 0, -127, 128, 1};
    e.Hue = {1, 0, -127, 128, 1};
    e.EdgeSupport = c.edgeSupport;
    e.EdgeKind = 2;
    e.EdgeMin = 1;
    PtlScanPara p;
    // A pattern other than zero, so a field the call fails to write shows up in the checks for 0.
    std::memset(&p, 0xAB, sizeof p);
    ASSERT_EQ(DevIfSetScanPara(h, &p, b), &p);
    EXPECT_EQ(p.ImgType, cap.ImageType);
    EXPECT_EQ(p.HalftoneCode, cap.Halftone);
    if (c.unit == 1) {
      // Whole dots per inch are sent, cut and not rounded: 300.7 becomes 300. The unit codes are
      // reversed, as 1 in the table is 0 in the record, and the fields of the other unit stay 0.
      EXPECT_EQ(std::make_tuple(p.ResUnit, p.XDpi, p.YDpi, p.XDpm, p.YDpm),
                std::make_tuple(0u, uint32_t(c.x), uint32_t(c.y), 0.0f, 0.0f));
    } else {
      EXPECT_EQ(std::make_tuple(p.ResUnit, p.XDpi, p.YDpi, p.XDpm, p.YDpm), std::make_tuple(1u, 0u, 0u, c.x, c.y));
    }
    EXPECT_EQ(p.PaperCode, h.table.PaperType[1]);
    EXPECT_EQ(std::make_tuple(p.Area.X, p.Area.Y, p.Area.Width, p.Area.Length), std::make_tuple(10u, 20u, 100u, 200u));
    // Tone control 3 offers both kinds and must give one table, like 1; only 2 gives three.
    const uint32_t kind = c.toneCntl == 2 ? 2 : c.toneCntl == 0 ? 0 : 1;
    EXPECT_EQ(p.GammaKind, kind);
    const uint8_t* g = p.GammaTable;
    const auto zero = [](const uint8_t* from, size_t n) { return std::all_of(from, from + n, [](uint8_t v) { return v == 0; }); };
    if (kind == 0) {
      EXPECT_TRUE(zero(g, 768));
    } else {
      // The brightness of 40 must lift the middle of the curve.
      EXPECT_GT(g[128], 128) << "brightened";
      // Three tables are three equal copies. With one table the other two are zero, so they cannot
      // equal the first, whose entry 128 is above 128.
      EXPECT_EQ(std::memcmp(g, g + 256, 256) == 0 && std::memcmp(g, g + 512, 256) == 0, kind == 2);
      if (kind == 1) {
        EXPECT_TRUE(zero(g + 256, 512));
      }
    }
    EXPECT_EQ(p.MatrixOn, c.colorCntl);
    const bool identity = p.ColorMatrix[0] == 1 && p.ColorMatrix[1] == 0 && p.ColorMatrix[4] == 1 && p.ColorMatrix[8] == 1;
    EXPECT_EQ(identity, c.colorCntl == 0) << "a hue of 30 turns the colours";
    // Without support the requested 77 is dropped and the entry's 128 is sent. The edge level
    // likewise falls from the requested 3 to EdgeMin, 1, with mode 0.
    EXPECT_EQ(std::make_tuple(p.ThresholdOn, p.ThresholdValue),
              c.thresholdSupport ? std::make_tuple(1u, 77u) : std::make_tuple(0u, 128u));
    EXPECT_EQ(std::make_tuple(p.EdgeMode, p.EdgeLevel), c.edgeSupport ? std::make_tuple(2u, 3u) : std::make_tuple(0u, 1u));
    EXPECT_EQ(p.FinalPass, 0u);
    EXPECT_EQ(p.MemoryScan, 1u);
  }
  // Settings that name nothing leave the record cleared.
  b.Head.Resolution = 30;
  PtlScanPara p;
  DevIfSetScanPara(h, &p, b);
  // The record was not initialised here, so the 0 comes from the call itself.
  EXPECT_EQ(p.Area.Width, 0u);
  // A paper past the list (the older panel's) sends paper code 0.
  b.Head.Resolution = 1;
  b.PaperSize = 64;
  DevIfSetScanPara(h, &p, b);
  EXPECT_EQ(p.PaperCode, 0u);
  // The unknown paper affects only its code; the area is still filled in.
  EXPECT_EQ(p.Area.Width, 100u);
}

TEST(PageAcquisition, FileResolutionsAndTurnedPages) {
  // Dots per millimetre are multiplied by 25.4 and rounded: 3.85 gives 97.79, so 98. Dots per inch
  // are cut: 199.9 gives 199.
  const std::tuple<uint8_t, float, uint32_t> dpi[] = {
      {0, 3.85f, 98}, {0, 7.87f, 200}, {0, 8.0f, 203}, {0, 12.0f, 305}, {1, 300.0f, 300}, {1, 199.9f, 199}};
  for (auto [unit, value, want] : dpi) {
    const ScanResEntry r{unit, value, value, {}};
    // Both axes hold the same value, so the flag must not change the result.
    EXPECT_EQ(FileDpi(r, false), want) << value;
    EXPECT_EQ(FileDpi(r, true), want) << value;
  }

  ScanTypeEntry e{};
  e.ImageType = 7;
  e.BitDepth = 8;
  ScanSelection s;
  s.entry = &e;
  s.width = 101;
  s.height = 40;
  for (uint32_t turn : {1u, 2u, 3u}) {
    SCOPED_TRACE(turn);
    // SetUpTurnedPage changes the parameters in place, so each turn starts from a fresh record.
    PtlScanPara p{};
    p.XDpi = 300;
    p.YDpi = 150;
    p.XDpm = 1;
    p.YDpm = 2;
    p.Area = {5, 6, 101, 40};
    const TurnedPage t = SetUpTurnedPage(p, s, turn);
    // Turns 1 and 3 exchange the axes; turn 2, a half turn, keeps them.
    const bool quarter = turn != 2;
    EXPECT_EQ(std::make_tuple(p.XDpi, p.YDpi, p.XDpm, p.YDpm),
              quarter ? std::make_tuple(150u, 300u, 2.0f, 1.0f) : std::make_tuple(300u, 150u, 1.0f, 2.0f));
    EXPECT_EQ(std::make_tuple(p.Area.X, p.Area.Y, p.Area.Width, p.Area.Length),
              quarter ? std::make_tuple(6u, 5u, 40u, 101u) : std::make_tuple(5u, 6u, 101u, 40u));
    // The upright page keeps the selection's size whatever the turn. At 8 bits a line of 101
    // pixels is padded to 104 bytes.
    EXPECT_EQ(std::make_tuple(t.upright.width, t.upright.height, t.upright.bytesPerLine), std::make_tuple(101u, 40u, 104u));
    // The page as the device delivers it: a quarter turn makes lines of 40 pixels, which need no
    // padding.
    EXPECT_EQ(std::make_tuple(t.scanned.width, t.scanned.height, t.scanned.bytesPerLine),
              quarter ? std::make_tuple(40u, 101u, 40u) : std::make_tuple(101u, 40u, 104u));
    EXPECT_EQ(t.kind, turn == 1 ? IMGCV_TURN_COUNTER_CLOCKWISE : turn == 2 ? IMGCV_TURN_HALF : IMGCV_TURN_CLOCKWISE);
  }
}

}  // namespace
