// Preview requests in both prescan modes: sizes and resolutions, the
// requests that finish on the window thread with their commit or roll
// back, and prescans of the simulated scanner's page through the real
// protocol library, compared with that page scaled by Morph here.
#include "host_fixture.h"
#include "local_host.h"
#include "preview.h"

#include <mfp/command_block.h>
#include <scanhost/capabilities.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using scanhost::Bits;
using scanhost::ConversionEntries;
using scanhost::LinesPerBlock;
using scanhost::PickResolution;
using scanhost::PixelsAtDpi;
using scanhost::RoundPixels;
using scanhost::testing::LocalHost;
using scanner::E_ManInfo;
using scanner::MMPR_ATEXPREQ;
using scanner::MMPR_CLEARREQ;
using scanner::MMPR_PARACHG;
using scanner::MMPR_SCNREQ;
using scanner::MMPR_ZOOMREQ;
using scanner::ScanTypeEntry;

TEST(PreviewSizes, RoundingCandidatesAndBlocks) {
  const std::pair<double, uint32_t> rounding[] = {{206.5, 207}, {206.49, 206}, {413.39, 413}, {584.65, 585},
                                                  {549.21, 549}, {0.4, 0},     {0.5, 1}};
  for (auto [v, want] : rounding) EXPECT_EQ(RoundPixels(v), want) << v;
  EXPECT_EQ(PixelsAtDpi(210, 50), 413u);
  EXPECT_EQ(PixelsAtDpi(297, 50), 585u);

  struct Res {
    uint8_t unit;
    float x, y;
  };
  struct Case {
    std::vector<Res> list;
    double target;
    int index;  // the entry picked
  };
  const Case cases[] = {
      {{{1, 50, 25}, {1, 50, 100}, {1, 100, 100}}, 50, 1},   // the smaller Y that reaches the target
      {{{1, 100, 100}, {1, 50, 100}, {1, 50, 25}}, 25, 2},   // sorted first
      {{{1, 50, 25}, {1, 50, 40}}, 50, 1},                   // no Y reaches: the last of that X
      {{{1, 300, 300}, {0, 8, 7.7f}}, 100, 1},               // 8 dots/mm: 203 dpi
      {{{0, 12, 12}, {0, 8, 3.85f}}, 250, 0},                // 12 dots/mm: 305 dpi
      {{{1, 25, 25}, {1, 40, 40}}, 50, 1},                   // none reaches: the highest
      {{}, 50, -1},
  };
  for (const Case& c : cases) {
    ScanTypeEntry e{};
    for (const Res& r : c.list) e.Resolutions[e.ResolutionNum++] = {r.unit, r.x, r.y, {}};
    EXPECT_EQ(PickResolution(e, c.target).index, c.index) << c.target << " " << c.list.size();
  }
  EXPECT_EQ(PickResolution([] {
              ScanTypeEntry e{};
              e.Resolutions[e.ResolutionNum++] = {0, 8, 7.7f, {}};
              return e;
            }(), 50).y, 196.0f);

  const std::tuple<uint32_t, uint32_t, uint32_t> blocks[] = {
      {19, 100, 1}, {400, 100, 20}, {7000, 15000, 4}, {100, 70000, 1}, {0, 10, 1}};
  for (auto [lines, bpl, want] : blocks) EXPECT_EQ(LinesPerBlock(lines, bpl), want) << lines << " " << bpl;
}

class PreviewTest : public scanhost::testing::ScanHostTest {
 protected:
  void TearDown() override {
    ::unsetenv("OPERFACE_STANDIN_CANCEL");
    ScanHostTest::TearDown();
  }
  // A card-sized paper (code 21, the device's special size) and 75 dpi for
  // the grey and colour types, so that a preview scan stays small.
  void smallPages() {
    setKey("Configuration of dot/inch Resolution List 1", "SupportNum", "3");
    setKey("Configuration of dot/inch Resolution List 1", "Name2", "75 dpi");
    setKey("Configuration of dot/inch Resolution List 1", "XResolution2", "75");
    setKey("Configuration of dot/inch Resolution List 1", "YResolution2", "75");
    setKey("Configuration of Paper Size", "SupportNum", "4");
    setKey("Configuration of Paper Size", "Type3", "21");
    setKey("Configuration of Paper Size", "Name3", "Card");
    setKey("Configuration of Paper Size", "Width3", "100");
    setKey("Configuration of Paper Size", "Height3", "150");
  }
  bool startLocal(LocalHost& local, bool device) {
    std::string error;
    if (!local.start(error)) {
      ADD_FAILURE() << error;
      return false;
    }
    const bool merged = device ? DevIfReadDevCap(local.host) == 1 : local.merge(scanhost::testing::ColourScannerCap());
    return merged && local.restore() == 1;
  }
  static bool white(uint32_t handle, uint64_t bytes) {
    const uint8_t* p = Bits(handle);
    return p && std::all_of(p, p + bytes, [](uint8_t b) { return b == 0xFF; });
  }
  int boxes(const std::string& kind) const {
    int n = 0;
    for (const std::string& l : panelCalls()) n += l == "OperfaceErrorMsg " + kind;
    return n;
  }
};

TEST_F(PreviewTest, RequestsOnTheWindowThreadCommitOrRollBack) {
  for (const char* mode : {"0", "1"}) {
    SCOPED_TRACE(std::string("PrescanMode ") + mode);
    setKey("Device Interface", "PrescanMode", mode);
    LocalHost local;
    ASSERT_TRUE(startLocal(local, false));
    E_ManInfo& m = local.host.manInfo;
    const bool mode1 = mode[0] == '1';
    ASSERT_EQ(local.host.config.PrescanMode, mode1 ? 1 : 0);
    const uint32_t first = m.Prescan.PreviewHandle;
    ASSERT_NE(first, 0u);
    // A request byte above 4 changes nothing and ends nothing.
    m.Prescan.Request = 5;
    const int ends = local.prescanEnds();
    DevIfPreScan(local.host);
    EXPECT_EQ(local.prescanEnds(), ends);
    EXPECT_EQ(m.Prescan.PreviewHandle, first);

    // Picture values with the same paper.
    ASSERT_TRUE(local.prescan([](E_ManInfo& b) {
      b.Prescan.Request = MMPR_PARACHG;
      b.Prescan.TypeIndex = 1;  // grey: gamma offered
      b.Prescan.Values[3] = 50;
    }));
    EXPECT_EQ(m.Prescan.Failed, 0);
    EXPECT_EQ(m.Prescan.Changed, mode1 ? 1 : 0);
    EXPECT_NE(m.Prescan.DisplayGamma[128], 128);  // shaped by the gamma value
    if (mode1) {
      EXPECT_NE(m.Prescan.PreviewHandle, first);  // converted from the master into a new block
      EXPECT_EQ(plat::memory::globalLock(first), nullptr);
      EXPECT_EQ(m.Last.TypeIndex, 1);
    } else {
      EXPECT_EQ(m.Prescan.PreviewHandle, first);
      EXPECT_EQ(m.Last.TypeIndex, 0);  // only the tables and the result bytes were taken
    }

    // A new paper: a new white preview of its size.
    ASSERT_TRUE(local.prescan([](E_ManInfo& b) {
      b.Prescan.Request = MMPR_PARACHG;
      b.Prescan.PaperIndex = 1;  // letter: 216 x 279 mm at 25 dpi
    }));
    EXPECT_EQ(m.Prescan.Changed, 1);
    EXPECT_EQ(m.Prescan.PreviewLines, PixelsAtDpi(279, 25));
    EXPECT_EQ(m.Last.PaperIndex, 1);
    if (mode1) {
      EXPECT_EQ(local.host.master.paperType, 13);
    }

    // Automatic exposure: nothing in mode 0, the master's values in mode 1.
    const uint32_t before = m.Prescan.PreviewHandle;
    ASSERT_TRUE(local.prescan([](E_ManInfo& b) { b.Prescan.Request = MMPR_ATEXPREQ; }));
    EXPECT_EQ(m.Prescan.Failed, 0);
    EXPECT_EQ(m.Prescan.Changed, mode1 ? 1 : 0);
    EXPECT_EQ(m.Prescan.PreviewHandle, before);

    // A zoom: a rescan in mode 0 (not here), a conversion in mode 1.
    if (mode1) {
      ASSERT_TRUE(local.prescan([](E_ManInfo& b) {
        b.Prescan.Request = MMPR_ZOOMREQ;
        b.Prescan.PreviewDpi = 50;
      }));
      EXPECT_EQ(m.Prescan.Failed, 0);
      EXPECT_EQ(m.Prescan.PreviewLines, PixelsAtDpi(279, 50));
      EXPECT_EQ(m.Last.PreviewDpi, 50u);
      EXPECT_EQ(plat::memory::globalLock(before), nullptr);
    }

    // A clear: a new white preview.
    ASSERT_TRUE(local.prescan([](E_ManInfo& b) {
      b.Prescan.Request = MMPR_CLEARREQ;
      b.Prescan.PreviewDpi = 25;
    }));
    EXPECT_EQ(std::make_tuple(m.Prescan.Failed, m.Prescan.Changed), std::make_tuple(0, 1));
    EXPECT_TRUE(white(m.Prescan.PreviewHandle, uint64_t{m.Prescan.PreviewBytesPerLine} * m.Prescan.PreviewLines));
  }
}

TEST_F(PreviewTest, AFailedRequestComesBackToTheLastGoodPreview) {
  setKey("Device Interface", "PrescanMode", "1");
  LocalHost local;
  ASSERT_TRUE(startLocal(local, false));
  E_ManInfo& m = local.host.manInfo;
  // A zoom to a paper without pixels fails like memory that cannot be had:
  // the resolution of the last good preview, the selection scaled back.
  local.host.table.PaperWidth[2] = 0;
  const uint32_t shown = m.Prescan.PreviewHandle;
  ASSERT_TRUE(local.prescan([](E_ManInfo& b) {
    b.Prescan.Request = MMPR_ZOOMREQ;
    b.Prescan.PreviewDpi = 50;
    b.Prescan.PaperIndex = 2;
    b.Prescan.SelLeft = 10;
    b.Prescan.SelRight = 109;
  }));
  EXPECT_EQ(std::make_tuple(m.Prescan.Failed, m.Prescan.Changed), std::make_tuple(1, 1));
  EXPECT_EQ(m.Prescan.PreviewDpi, 25u);
  EXPECT_EQ(std::make_tuple(m.Prescan.SelLeft, m.Prescan.SelRight), std::make_tuple(5u, 54u));
  EXPECT_EQ(m.Prescan.PreviewHandle, shown);
  EXPECT_EQ(boxes("6"), 1);

  // A failed automatic exposure keeps the displayed preview but clears it.
  uint8_t* bits = Bits(shown);
  std::memset(bits, 0x11, m.Prescan.PreviewBytesPerLine);
  ASSERT_TRUE(local.prescan([](E_ManInfo& b) {
    b.Prescan.Request = MMPR_ATEXPREQ;
    b.Prescan.PaperIndex = 0;
    b.Area.Right = 1000000;  // past the master
  }));
  EXPECT_EQ(m.Prescan.Failed, 1);
  EXPECT_EQ(m.Prescan.PreviewHandle, shown);
  EXPECT_TRUE(white(shown, uint64_t{m.Prescan.PreviewBytesPerLine} * m.Prescan.PreviewLines));
  EXPECT_EQ(boxes("9"), 0);
}

TEST_F(PreviewTest, APrescanOfTheDevicePageInBothModes) {
  struct Case {
    const char* what;
    const char* mode;
    int rotation;
  };
  const Case cases[] = {{"mode 0", "0", 0}, {"mode 0, a page turned by a quarter", "0", 1}, {"mode 1", "1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smallPages();
    setKey("Device Interface", "PrescanMode", c.mode);
    const bool mode1 = c.mode[0] == '1';
    // Card at 25 dpi is 98 x 148 preview pixels; at 50 dpi 197 x 295.  The
    // device scans at 75 dpi, 3 times (1.5 times in mode 1) the target.
    devsim::ScanSetup page;
    page.imageType = 22;
    page.width = mode1 ? 295 : 294;
    page.height = mode1 ? 442 : 444;
    if (c.rotation) {
      std::swap(page.width, page.height);
      page.rotation = c.rotation;
    }
    startCaseDevice(&c == cases, page);
    std::optional<LocalHost> holder;  // ended before the chain
    LocalHost& local = holder.emplace();
    ASSERT_TRUE(startLocal(local, true));
    E_ManInfo& m = local.host.manInfo;
    ASSERT_EQ(local.host.table.PaperType[2], 21);
    if (mode1) {
      // The master follows the paper: card-sized.
      ASSERT_TRUE(local.prescan([](E_ManInfo& b) {
        b.Prescan.Request = MMPR_PARACHG;
        b.Prescan.PaperIndex = 2;
      }));
      ASSERT_EQ(local.host.master.width, 197u);
    }
    ASSERT_EQ(local.host.table.Types[3].ImageType, 22);
    ASSERT_TRUE(local.prescan([](E_ManInfo& b) {
      b.Prescan.Request = MMPR_SCNREQ;
      b.Prescan.TypeIndex = 3;
      b.Prescan.PaperIndex = 2;
    }));
    ASSERT_EQ(m.Prescan.Failed, 0) << ::testing::PrintToString(panelCalls());
    EXPECT_TRUE(panelCalled("OperfaceSuccessReq"));
    EXPECT_TRUE(panelCalled("OperfaceRestartUI"));

    // The device's page as the host must have it: upright, scaled.
    size_t lineBytes = 0;
    std::vector<uint8_t> lines = devsim::expectedLines(page, 0, lineBytes);
    ASSERT_FALSE(lines.empty());
    const ConversionEntries& cv = local.host.libs.conversion;
    ImgCvImage scanned{22, 0, 0, uint32_t(page.width), uint32_t(page.height), 0, 0, lines.data(),
                       uint32_t(lineBytes), uint32_t(page.height)};
    std::vector<uint8_t> turned;
    if (c.rotation) {
      turned.resize(size_t(page.height) * 3 * page.width);
      ImgCvImage upright{22, 0, 0, uint32_t(page.height), uint32_t(page.width), 0, 0, turned.data(),
                         uint32_t(page.height) * 3, uint32_t(page.width)};
      ASSERT_EQ(cv.Rotate(IMGCV_TURN_COUNTER_CLOCKWISE, &scanned, &upright), 1);
      scanned = upright;
    }
    const uint32_t w = mode1 ? 197 : 98, h = mode1 ? 295 : 148;
    std::vector<uint8_t> want(size_t(w) * 3 * h);
    ImgCvImage scaled{22, 0, 0, w, h, 0, 0, want.data(), w * 3, h};
    ImgCvPalette none{};
    ASSERT_EQ(cv.ResConv(&scanned, &scaled, &none), 1);
    // The host's image: bottom row first, blue, green, red.
    const uint8_t* got = mode1 ? Bits(local.host.master.handle) : Bits(m.Prescan.PreviewBits);
    const uint32_t stride = mode1 ? local.host.master.bytesPerLine : m.Prescan.PreviewBytesPerLine;
    const uint32_t total = mode1 ? local.host.master.lines : m.Prescan.PreviewLines;
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(mode1 ? local.host.master.width : m.Prescan.PreviewBytesPerLine / 3, mode1 ? w : w);
    size_t differ = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k)
          differ += got[size_t(total - 1 - y) * stride + 3 * x + k] != want[size_t(y) * w * 3 + 3 * x + 2 - k];
    EXPECT_EQ(differ, 0u);
    if (mode1) {
      EXPECT_FALSE(white(m.Prescan.PreviewHandle, uint64_t{m.Prescan.PreviewBytesPerLine} * m.Prescan.PreviewLines));
    }
    holder.reset();
    TearDown();
    SetUp();
  }
}

TEST_F(PreviewTest, TheDevicesRefusalsAndACancelEndThePrescan) {
  struct Case {
    const char* what;
    std::string faults;
    bool cancel;
    std::string box;  // "" none
  };
  const Case cases[] = {
      {"a cancel from the panel during the page request", "", true, ""},
      {"a jam at the page", "code 16 error 1033", false, "1"},
      {"a busy device at the scan command", "code 13 error 16\ncode 14 error 16", false, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smallPages();
    devsim::ScanSetup page;
    page.imageType = 22;
    page.width = 294;
    page.height = 444;
    page.runningPolls = c.cancel ? 1 : 0;  // the page comes late for the cancel
    startDevice({}, page, c.faults);
    std::optional<LocalHost> holder;  // ended before the chain
    LocalHost& local = holder.emplace();
    ASSERT_TRUE(startLocal(local, true));
    if (c.cancel) ::setenv("OPERFACE_STANDIN_CANCEL", "1", 1);
    ASSERT_TRUE(local.prescan([](E_ManInfo& b) {
      b.Prescan.Request = MMPR_SCNREQ;
      b.Prescan.TypeIndex = 3;
      b.Prescan.PaperIndex = 2;
    }));
    ::unsetenv("OPERFACE_STANDIN_CANCEL");
    const E_ManInfo& m = local.host.manInfo;
    EXPECT_EQ(m.Prescan.Failed, 1);
    int anyBox = 0;
    for (const std::string& l : panelCalls()) anyBox += l.starts_with("OperfaceErrorMsg");
    EXPECT_EQ(anyBox, c.box.empty() ? 0 : 1);
    if (!c.box.empty()) {
      EXPECT_EQ(boxes(c.box), 1);
    }
    if (c.cancel) {
      EXPECT_TRUE(panelCalled("OperfaceInterruptReq"));
      EXPECT_GE(chain.device->runs(mfp::CancelJob), 1u);
    }
    // The connection is ended on every path: the device takes the next.
    EXPECT_EQ(local.host.libs.protocol.GetDevStatus(), -7);
    EXPECT_TRUE(white(m.Prescan.PreviewHandle, uint64_t{m.Prescan.PreviewBytesPerLine} * m.Prescan.PreviewLines));
    holder.reset();
    TearDown();
    SetUp();
  }
}

}  // namespace
