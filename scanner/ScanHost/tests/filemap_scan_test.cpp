// The file-mapping scan in TWAIN mode: the test plays the TWAIN source
// (the strip file, DevIfFileMapScn, DIF_FILEMAPSCN, the done flag) band by
// band against the simulated scanner and gets every line of every page;
// and the requests that do not fit are refused and marked done.
#include <scanhost/capabilities.h>
#include "host_fixture.h"
#include "local_host.h"
#include "source_player.h"

#include <mfp/command_block.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>

namespace {

using scanhost::testing::LocalHost;
using scanner::GetBytesPerLine;
using scanner::MMSO_TWAIN;
using scanner::ScanConfigTable;
using scanner::ScanParaBlock;
using Source = scanhost::testing::SourcePlayer;

// A line of the page holds 20 bytes in black and white, 160 in greys and 480 in 16M colours,
// before any padding.
constexpr uint32_t kPageWidth = 160, kPageHeight = 120;

// Each test makes its own host, and startLocal leaves in settings and bytesPerLine what the source
// would send with every band of that page.
class FileMapScanTest : public scanhost::testing::ScanHostTest {
 protected:
  // The host in TWAIN mode with the table of the device (or of a colour
  // scanner without one); settings of `type` for a kPageWidth x kPageHeight page.
  bool startLocal(LocalHost& local, uint8_t type, bool device, uint8_t invert = 0) {
    std::string error;
    if (!local.start(error, MMSO_TWAIN)) {
      ADD_FAILURE() << error;
      return false;
    }
    if (device ? DevIfReadDevCap(local.host) != 1 : !local.merge(scanhost::testing::ColourScannerCap())) return false;
    const ScanConfigTable& t = local.host.table;
    // A request names its image type by the index in the table, not by the type number, so the
    // entry is searched for. Entries with a halftone are passed over, as they share the type
    // number.
    for (int k = 0; k < t.TypeNum; ++k)
      if (t.Types[k].ImageType == type && t.Types[k].Halftone == 0) {
        settings = {};
        settings.Head.ImageType = uint8_t(k);
        settings.Head.Invert = invert;
        // Both corners belong to the area: 0 to 159 is 160 pixels and 0 to 119 is 120 lines.
        settings.Area = {0, 0, kPageWidth - 1, kPageHeight - 1};
        bytesPerLine = GetBytesPerLine(t.Types[k].BitDepth, kPageWidth);
        return true;
      }
    return false;
  }
  // Compares the whole recorded line, argument included, so "OperfaceCheckUI 50" does not count
  // other percentages.
  int calls(const std::string& call) const {
    int n = 0;
    for (const std::string& l : panelCalls()) n += l == call;
    return n;
  }
  ScanParaBlock settings{};
  uint32_t bytesPerLine = 0;
};

// Each case pulls whole pages through the strip file, collects the bands, and compares them byte
// by byte with what the simulated scanner is known to send.
TEST_F(FileMapScanTest, TheSourceGetsEveryLineOfEveryPage) {
  struct Case {
    const char* what;
    int type;
    devsim::ScanCoding coding;
    int pages;
    uint32_t stripLines;
    std::vector<uint32_t> chunks;
    // Clockwise quarter turns of the page on the device; odd values exchange its width and height.
    int rotation;
    int deviceLines;
    uint8_t invert;
  };
  const Case cases[] = {
      {"one page of black and white in MMR, bands of a quarter page", 0, devsim::ScanCoding::MMR, 1, 30, {32768}, 0,
       kPageHeight, 0},
      {"three pages of greys from the feeder, bands of 3 lines", 7, devsim::ScanCoding::Raw, 3, 3, {32768}, 0, kPageHeight,
       0},
      {"16M colours delivered in short pieces", 22, devsim::ScanCoding::Raw, 1, 60, {7, 333, 1000}, 0, kPageHeight, 0},
      {"a page the device ends early, the blank inverted", 7, devsim::ScanCoding::Raw, 2, 25, {32768}, 0, 90, 1},
      {"two pages turned a quarter clockwise", 7, devsim::ScanCoding::Raw, 2, 25, {32768}, 1, kPageHeight, 0},
      {"a page turned half", 22, devsim::ScanCoding::Raw, 1, 25, {32768}, 2, kPageHeight, 0},
      {"a page turned three quarters", 0, devsim::ScanCoding::MMR, 1, 25, {32768}, 3, kPageHeight, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devsim::ScanSetup page;
    page.imageType = c.type;
    page.coding = c.coding;
    page.width = int(kPageWidth);
    page.height = c.deviceLines;
    page.pages = c.pages;
    page.chunks = c.chunks;
    // A page lying on its side is 120 wide and 160 high at the device, while the source still asks
    // for 160 by 120.
    if (c.rotation % 2) std::swap(page.width, page.height);
    page.rotation = c.rotation;
    // The flag is true for the first case only, as the array name is the address of its first
    // element.
    startCaseDevice(&c == cases, page);
    std::optional<LocalHost> holder;  // ended before the chain
    LocalHost& local = holder.emplace();
    ASSERT_TRUE(startLocal(local, uint8_t(c.type), true, c.invert));
    Source source(local, rootPath("strip.img"));
    // One strip file serves all bands and pages, so its contents must be copied out before the
    // next band is asked for.
    source.makeStrip(bytesPerLine, c.stripLines);
    for (int p = 0; p < c.pages; ++p) {
      SCOPED_TRACE(p);
      std::vector<uint8_t> got;
      for (uint32_t done = 0; done < kPageHeight;) {
        // The last band may be shorter than the file: with 25 lines a strip, 120 lines come as
        // four bands of 25 and one of 20.
        const uint32_t asked = std::min(c.stripLines, kPageHeight - done);
        std::vector<uint8_t> lines;
        // The return value says that the request was accepted, and Result how the scan of the band
        // went, so both are checked.
        ASSERT_EQ(source.band(settings, asked, done, &lines), 1);
        ASSERT_EQ(source.request().Result, 0) << ::testing::PrintToString(panelCalls());
        // Counted from the top of the page, not within the band.
        ASSERT_EQ(source.request().LinesDelivered, done + asked);
        got.insert(got.end(), lines.begin(), lines.end());
        done += asked;
      }
      EXPECT_EQ(source.request().NextPage, p + 1 < c.pages ? 1 : 0);
      EXPECT_EQ(local.host.PtlState, p + 1 < c.pages ? 2 : 0) << "the job stays for its next page";

      // The page as the source must have it: upright, blank after the
      // device's last line.
      size_t lineBytes = 0;
      devsim::ScanSetup upright = page;
      // These lines are in the device's orientation, and for a page that ends early there are just
      // deviceLines of them.
      std::vector<uint8_t> want = devsim::expectedLines(page, p, lineBytes);
      ASSERT_FALSE(want.empty());
      if (c.rotation) {
        std::vector<uint8_t> turned(size_t(bytesPerLine) * kPageHeight);
        const ImgCvImage from{uint8_t(c.type), 0, 0, uint32_t(page.width), uint32_t(page.height), 0, 0, want.data(),
                              uint32_t(lineBytes), uint32_t(page.height)};
        const ImgCvImage to{uint8_t(c.type), 0, 0, kPageWidth, kPageHeight, 0, 0, turned.data(), bytesPerLine, kPageHeight};
        // The turn undoes the one on the device: a page lying a quarter clockwise is turned
        // counter-clockwise, and three quarters clockwise is undone by one more quarter clockwise.
        const uint8_t kind = c.rotation == 1   ? IMGCV_TURN_COUNTER_CLOCKWISE
                             : c.rotation == 2 ? IMGCV_TURN_HALF
                                               : IMGCV_TURN_CLOCKWISE;
        ASSERT_EQ(local.host.libs.conversion.Rotate(kind, &from, &to), 1);
        want = turned;
        lineBytes = bytesPerLine;
      }
      // Bytes that carry pixels. Padding at the end of a line is left out of the comparison
      // because its contents are not specified here.
      const size_t used = c.type == 0 ? kPageWidth / 8 : c.type == 22 ? kPageWidth * 3 : kPageWidth;
      size_t differ = 0;
      for (uint32_t y = 0; y < kPageHeight; ++y)
        for (size_t i = 0; i < used; ++i) {
          const uint8_t blank = c.invert ? 0 : 255;
          // The test on deviceLines also keeps the index inside want, which has no lines from 90
          // on in the early-ending case. Inverting changes the fill alone; the device's lines are
          // expected as they came.
          const uint8_t w = int(y) < c.deviceLines ? want[y * lineBytes + i] : blank;
          // The two buffers may have different line lengths, so each is indexed with its own.
          differ += got[y * bytesPerLine + i] != w;
        }
      EXPECT_EQ(differ, 0u);
    }
    EXPECT_EQ(chain.device->runs(c.rotation ? mfp::DirectScan : mfp::DirectScan) +
                  chain.device->runs(mfp::MemoryScan),
              1u)
        << "one scan job for all its pages";
    // The first upright line of a page lying on its side takes one pixel from every scanned line,
    // so no band can be given out before the page is in.
    if (c.rotation) {
      EXPECT_GE(calls("OperfaceCheckUI 50"), 1) << "the page read whole at its first band";
    }
    EXPECT_GE(calls("OperfaceCheckUI 100"), 1);
    EXPECT_EQ(local.host.libs.protocol.GetDevStatus(), -7) << "the connection ended with the last page";
    holder.reset();
    TearDown();
    SetUp();
  }
}

// No device is started here: the requests must be turned down before a scan begins, as the count
// of OperfaceScanStartReq after the loop confirms.
TEST_F(FileMapScanTest, RequestsThatDoNotFitAreRefusedAndMarkedDone) {
  LocalHost local;
  ASSERT_TRUE(startLocal(local, 7, false));
  Source source(local, rootPath("strip.img"));
  struct Case {
    const char* what;
    std::function<void(ScanParaBlock&, uint32_t& bpl, uint32_t& asked, uint32_t& before)> change;
    std::function<void()> file;
  };
  const std::string strip = rootPath("strip.img");
  const Case cases[] = {
      {"bytes per line other than the page's", [](ScanParaBlock&, uint32_t& bpl, uint32_t&, uint32_t&) { bpl += 4; },
       nullptr},
      {"more lines than the file holds", [](ScanParaBlock&, uint32_t&, uint32_t& asked, uint32_t&) { asked = 11; },
       nullptr},
      {"lines past the page", [](ScanParaBlock&, uint32_t&, uint32_t&, uint32_t& before) { before = kPageHeight - 5; },
       nullptr},
      {"no lines", [](ScanParaBlock&, uint32_t&, uint32_t& asked, uint32_t&) { asked = 0; }, nullptr},
      {"an image type past the table",
       [](ScanParaBlock& p, uint32_t&, uint32_t&, uint32_t&) { p.Head.ImageType = 40; }, nullptr},
      {"a strip file of another size", nullptr,
       [&] { std::ofstream(strip, std::ios::binary | std::ios::app) << "x"; }},
      {"a strip file that is a link", nullptr,
       [&] {
         const std::string real = rootPath("real.img");
         // Size and contents stay right behind the link, so it is the link itself that must be
         // refused.
         ASSERT_EQ(::rename(strip.c_str(), real.c_str()), 0);
         ASSERT_EQ(::symlink(real.c_str(), strip.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, so that a changed image type does not carry over into the next case.
    ScanParaBlock para = settings;
    uint32_t bpl = bytesPerLine, asked = 10, before = 0;
    if (c.change) c.change(para, bpl, asked, before);
    // Made with the changed bytes per line, so in the first case file and request agree with each
    // other and only the page's own line length is contradicted. It precedes the file change,
    // which needs a strip to spoil.
    source.makeStrip(bpl, 10);
    if (c.file) c.file();
    EXPECT_EQ(source.band(para, asked, before), 0);
    EXPECT_EQ(source.request().Done, 1) << "the source is not left waiting";
    EXPECT_EQ(source.request().Result, 3);
    EXPECT_EQ(local.host.FmScanBusy, 0);
    EXPECT_FALSE(local.host.imageMapping.valid());
  }
  EXPECT_EQ(calls("OperfaceScanStartReq"), 0);

  // A later band of a turned page whose first band never came: the band
  // fails, the source is told.
  source.makeStrip(bytesPerLine, 10);
  local.host.pageInfo.Turn = 1;
  // Accepted, unlike the requests above, because its sizes all fit; the failure shows in Result
  // instead.
  ASSERT_EQ(source.band(settings, 10, 20), 1);
  EXPECT_EQ(source.request().Result, 1);
  EXPECT_EQ(calls("OperfaceErrorMsg 9"), 1);
}

}  // namespace

namespace {

// The first band must succeed and the second fail, which puts the fault in the middle of a running
// job. The source has to get its answer even so, and the host must be idle again.
TEST_F(FileMapScanTest, ADeviceThatFailsMidPageEndsTheJobAndTellsTheSource) {
  struct Case {
    const char* what;
    std::string faults;  // the page comes in pieces of 4000 bytes, two a band
    int box;             // the panel's error box, -1 any one
  };
  const Case cases[] = {
      {"a jam at the second band", "code 18 from 3 error 1033", scanner::MMER_JAM},
      {"the cover opened at the second band", "code 18 from 3 error 73", scanner::MMER_DOOROPEN},
      {"silence at the second band", "code 18 from 3 silent 100", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devsim::ScanSetup page;
    page.imageType = 7;
    page.width = int(kPageWidth);
    page.height = int(kPageHeight);
    page.chunks = {4000};
    startDevice({}, page, c.faults);
    std::optional<LocalHost> holder;
    LocalHost& local = holder.emplace();
    ASSERT_TRUE(startLocal(local, 7, true));
    Source source(local, rootPath("strip.img"));
    source.makeStrip(bytesPerLine, 30);
    ASSERT_EQ(source.band(settings, 30, 0), 1);
    ASSERT_EQ(source.request().Result, 0) << ::testing::PrintToString(panelCalls());
    ASSERT_EQ(source.band(settings, 30, 30), 1);
    EXPECT_EQ(source.request().Done, 1) << "the source is not left waiting";
    EXPECT_EQ(source.request().Result, 2) << ::testing::PrintToString(panelCalls());
    // One failure may be noticed in several places, yet the user is to see a single box, so all
    // boxes are counted first, whatever their code.
    int boxes = 0;
    for (const std::string& l : panelCalls()) boxes += l.starts_with("OperfaceErrorMsg");
    EXPECT_EQ(boxes, 1) << ::testing::PrintToString(panelCalls());
    if (c.box >= 0) {
      EXPECT_EQ(calls("OperfaceErrorMsg " + std::to_string(c.box)), 1);
    }
    EXPECT_EQ(local.host.FmScanBusy, 0);
    EXPECT_EQ(local.host.PtlState, 0);
    EXPECT_EQ(local.host.libs.protocol.GetDevStatus(), -7) << "the connection is ended";
    holder.reset();
    TearDown();
    SetUp();
  }
}

}  // namespace
