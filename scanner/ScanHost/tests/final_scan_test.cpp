// The final scan in stand-alone mode, end to end: the panel asks for the
// scan, the scripted save dialog names the file, the simulated scanner's
// page goes through the real protocol library into the image file library,
// and the file holds the page.
#include <scanhost/capabilities.h>
#include "host_fixture.h"
#include "local_host.h"
#include "page_acquisition.h"

#include <mfp/command_block.h>
#include <plat/imagekit.h>
#include <plat/ui/script.h>
#include <testkit/pages.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using scanhost::FileDpi;
using scanhost::testing::LocalHost;
using scanner::DIF_SCNSVEND;
using scanner::E_ManInfo;
using scanner::MIF_FINALSCANREQ;
using scanner::MMER_BUSY;
using scanner::MMER_DOOROPEN;
using scanner::MMER_JAM;
using scanner::MMER_NONPAPER;
using scanner::MMER_SAVE;
using scanner::MMSO_STANDALONE;
using scanner::ScanConfigTable;
using scanner::ScanTypeEntry;

constexpr uint32_t kWidth = 200, kHeight = 120;

class FinalScanTest : public scanhost::testing::ScanHostTest {
 protected:
  void SetUp() override {
    ScanHostTest::SetUp();
    ::setenv("OPERFACE_STANDIN_DESTINATION", "2", 1);  // into a file
  }
  void TearDown() override {
    ::unsetenv("OPERFACE_STANDIN_DESTINATION");
    ::unsetenv("OPERFACE_STANDIN_CANCEL");
    ScanHostTest::TearDown();
  }
  // The host on the device, stand-alone, with the panel's settings for a
  // page of `type` (with `halftone`, 0 none) of kWidth x kHeight.
  bool startLocal(LocalHost& local, uint8_t type, uint8_t invert = 0, uint8_t halftone = 0) {
    std::string error;
    if (!local.start(error, MMSO_STANDALONE)) {
      ADD_FAILURE() << error;
      return false;
    }
    if (DevIfReadDevCap(local.host) != 1 || local.restore() != 1) return false;
    const ScanConfigTable& t = local.host.table;
    int index = -1;
    // Type and halftone together choose the entry; black and white, for one, is listed plain and
    // with error diffusion.
    for (int k = 0; k < t.TypeNum && index < 0; ++k)
      if (t.Types[k].ImageType == type && t.Types[k].Halftone == halftone) index = k;
    if (index < 0) return false;
    E_ManInfo block;
    // The block is read, changed and written back, so that settings not named here keep what the
    // panel had.
    local.host.libs.panel.GetParameter(&block);
    block.Head.ImageType = uint8_t(index);
    block.Head.Resolution = 0;
    block.Head.Invert = invert;
    block.PaperSize = 0;
    block.Area = {0, 0, kWidth - 1, kHeight - 1};
    local.host.libs.panel.SetParameter(&block);
    // Points into the host's table, so it is valid only while that LocalHost lives; the tests
    // finish with it before they reset the holder.
    entry = &t.Types[index];
    return true;
  }
  // MIF_FINALSCANREQ as the panel posts it, pumped until the scan has
  // ended (or did not start).
  bool finalScan(LocalHost& local) {
    // Both counts are taken before the request is posted, so messages left from earlier work
    // cannot be mistaken for this one's.
    const int before = local.handled(MIF_FINALSCANREQ), ends = local.handled(DIF_SCNSVEND);
    plat::message::postMessage(local.host.hDlg, MIF_FINALSCANREQ, 0, 0);
    if (!local.pumpUntil([&] { return local.handled(MIF_FINALSCANREQ) > before; }, 60000)) return false;
    // Handling the request includes the save dialog. If that was closed, no scan is busy and no
    // end message has come, and waiting for one would run into the time limit. A scan that has
    // already ended shows in the count and passes on to the next line.
    if (local.host.ScanSaveBusy == 0 && local.handled(DIF_SCNSVEND) == ends) return true;  // not started
    return local.pumpUntil([&] { return local.handled(DIF_SCNSVEND) > ends; }, 60000);
  }
  int calls(const std::string& call) const {
    int n = 0;
    for (const std::string& l : panelCalls()) n += l == call;
    return n;
  }
  static bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }
  const ScanTypeEntry* entry = nullptr;
};

// The colour of pixel x, y of a bitmap the kit read, as 0xRRGGBB.
uint32_t colourAt(const plat::imagekit::Bitmap& b, uint32_t x, uint32_t y) {
  // 24-bit pixels are stored blue first. In a 1-bit line the leftmost pixel is the top bit: pixel
  // 10 is in byte 1, shifted down by 5. Smaller depths go through the palette, whose entries take
  // four bytes, also blue first.
  const uint8_t* line = b.line(y);
  if (b.bits() == 24) return uint32_t(line[3 * x + 2]) << 16 | uint32_t(line[3 * x + 1]) << 8 | line[3 * x];
  const uint32_t index = b.bits() == 1 ? (line[x / 8] >> (7 - x % 8)) & 1 : line[x];
  const uint8_t* e = b.palette() + 4 * index;
  return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
}

// The expected page is built apart from the host's own path, from the simulator's source page or
// lines, and then compared pixel by pixel with the file as the kit reads it.
TEST_F(FinalScanTest, TheDevicesPageIntoTheNamedFile) {
  struct Case {
    const char* what;
    int type;
    devsim::ScanCoding coding;
    const char* file;
    int rotation;
    int deviceLines;  // the page the device has; fewer than kHeight ends early
    uint8_t invert;
  };
  const Case cases[] = {
      {"black and white in MMR into TIFF", 0, devsim::ScanCoding::MMR, "bw.tif", 0, kHeight, 0},
      {"256 greys into BMP, turned a quarter", 7, devsim::ScanCoding::Raw, "grey.bmp", 1, kHeight, 0},
      {"16M colours in JPEG into TIFF", 22, devsim::ScanCoding::JPEG, "colour.tif", 0, kHeight, 0},
      {"256 greys turned half into JPEG", 7, devsim::ScanCoding::Raw, "grey.jpg", 2, kHeight, 0},
      {"256 greys ending early, the blank inverted", 7, devsim::ScanCoding::Raw, "short.tif", 0, 90, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devsim::ScanSetup page;
    page.imageType = c.type;
    page.coding = c.coding;
    page.width = int(kWidth);
    page.height = c.deviceLines;
    // Uneven pieces make line ends and coded data fall across the borders between pieces.
    page.chunks = {4000, 7, 333};
    // The device sees the quarter-turned page as 120 by 200; the file must still come out 200 by
    // 120.
    if (c.rotation % 2) std::swap(page.width, page.height);
    page.rotation = c.rotation;
    startCaseDevice(&c == cases, page);
    std::optional<LocalHost> holder;  // ended before the chain
    LocalHost& local = holder.emplace();
    ASSERT_TRUE(startLocal(local, uint8_t(c.type), c.invert));
    const std::string path = rootPath(c.file);
    plat::ui::script::Script script;
    // The answer has to be waiting before the scan is asked for, since the dialog opens while
    // finalScan pumps messages.
    script.saveFile(path, 1);
    ASSERT_TRUE(finalScan(local));
    ASSERT_TRUE(exists(path)) << ::testing::PrintToString(panelCalls());
    EXPECT_EQ(calls("OperfaceSuccessReq"), 1);
    EXPECT_EQ(calls("OperfaceInterruptReq"), 0);
    EXPECT_EQ(calls("OperfaceRestartUI"), 1);
    EXPECT_EQ(local.host.SaveFileEntry, -1);
    // The next proposal is the chosen folder and name.
    EXPECT_EQ(local.host.config.SaveDirectory + "/" + local.host.config.SaveFileName, path);
    if (std::string(c.file).ends_with(".tif")) {
      EXPECT_TRUE(testkit::runTool({"tiffinfo", path}).ok());
      EXPECT_TRUE(testkit::runTool({"tiffcp", path, rootPath("copy.tif")}).ok());
    }
    if (std::string(c.file).ends_with(".bmp")) {
      EXPECT_TRUE(testkit::runTool({"bmptopnm", path}, rootPath("copy.pnm")).ok());
    }

    plat::imagekit::Probe probe;
    ASSERT_EQ(plat::imagekit::probe(path, 1, probe), plat::imagekit::Status::Ok);
    EXPECT_EQ(std::make_tuple(probe.page.width, probe.page.height), std::make_tuple(kWidth, kHeight));
    // startLocal chose resolution 0, so the file must state that entry's value.
    EXPECT_EQ(probe.page.xDpi, FileDpi(entry->Resolutions[0], false));
    plat::imagekit::Bitmap b;
    ASSERT_EQ(plat::imagekit::load(path, 1, entry->BitDepth, b), plat::imagekit::Status::Ok);

    // The page as the host must have written it: upright, blank after the
    // device's last line.
    std::vector<uint8_t> want(size_t(kWidth) * kHeight * 3, c.invert ? 0 : 255);
    // JPEG changes the pixels, so the page drawn before coding is the reference. Its rows are
    // copied whole, which holds because the JPEG case is not turned.
    if (c.coding == devsim::ScanCoding::JPEG) {
      const testkit::Page src = testkit::colourPage(page.width, page.height, page.seed, testkit::ColourOrder::RGB);
      for (int y = 0; y < page.height; ++y) std::memcpy(&want[size_t(y) * kWidth * 3], src.row(y), kWidth * 3);
    } else {
      size_t lineBytes = 0;
      std::vector<uint8_t> lines = devsim::expectedLines(page, 0, lineBytes);
      ASSERT_FALSE(lines.empty());
      // One byte a pixel is enough, as the turned cases here are both 256 greys.
      std::vector<uint8_t> upright(size_t(kWidth) * kHeight);
      if (c.rotation) {
        ImgCvImage scanned{uint8_t(c.type), 0, 0, uint32_t(page.width), uint32_t(page.height), 0, 0, lines.data(),
                           uint32_t(lineBytes), uint32_t(page.height)};
        ImgCvImage turned{uint8_t(c.type), 0, 0, kWidth, kHeight, 0, 0, upright.data(), kWidth, kHeight};
        ASSERT_EQ(local.host.libs.conversion.Rotate(c.rotation == 1 ? IMGCV_TURN_COUNTER_CLOCKWISE : IMGCV_TURN_HALF,
                                                    &scanned, &turned), 1);
        // From here the upright page stands in for the scanned lines, with its own line length, so
        // the loop below need not know about turning.
        lines = upright;
        lineBytes = kWidth;
      }
      for (int y = 0; y < c.deviceLines && y < int(kHeight); ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
          const uint8_t* line = &lines[size_t(y) * lineBytes];
          // A set bit is white. Greys and black and white are spread over all three colours so
          // that one comparison serves every type.
          const uint8_t v = c.type == 0 ? ((line[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : line[x];
          std::fill_n(&want[(size_t(y) * kWidth + x) * 3], 3, v);
        }
    }
    // Loss can come from the device's coding or from the chosen file format, so either one rules
    // out an exact comparison.
    const bool lossy = c.coding == devsim::ScanCoding::JPEG || std::string(c.file).ends_with(".jpg");
    size_t differ = 0;
    double total = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        const uint32_t got = colourAt(b, x, y);
        const uint8_t* w = &want[(size_t(y) * kWidth + x) * 3];
        // The shifts 16, 8 and 0 take red, green and blue in the order in which want holds them.
        for (int k = 0; k < 3; ++k) total += std::abs(int((got >> (16 - 8 * k)) & 0xFF) - int(w[k]));
        differ += got != (uint32_t(w[0]) << 16 | uint32_t(w[1]) << 8 | w[2]);
      }
    if (lossy) {
      // The average difference for one colour value of one pixel, on a scale of 255.
      EXPECT_LT(total / (kWidth * kHeight * 3), 10.0) << "within the coding's loss";
    } else {
      EXPECT_EQ(differ, 0u);
    }
    holder.reset();
    TearDown();
    SetUp();
  }
}

// The panel's tone and halftone choices reach the page: an area inside the
// red square of the scanner's drawn sheet, scanned in 256 greys plain,
// inverted and at the brightest setting, and in black and white by error
// diffusion, each against the plain scan.
TEST_F(FinalScanTest, ThePanelsToneAndHalftoneChoicesReachThePage) {
  struct Case {
    const char* what;
    uint8_t type, halftone, invert;
    bool brightest;
  };
  // The plain scan has to stay first: the others are measured against the pixels and the mean it
  // leaves behind.
  const Case cases[] = {{"plain", 7, 0, 0, false},
                        {"inverted", 7, 0, 1, false},
                        {"brightest", 7, 0, 0, true},
                        {"error diffusion", 0, 7, 0, false}};
  std::vector<uint8_t> plain;
  double plainMean = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devsim::ScanSetup sheet;
    sheet.drawn = true;
    sheet.runningPolls = 0;
    startCaseDevice(&c == cases, sheet);
    std::optional<LocalHost> holder;
    LocalHost& local = holder.emplace();
    ASSERT_TRUE(startLocal(local, c.type, c.invert, c.halftone));
    E_ManInfo block;
    local.host.libs.panel.GetParameter(&block);
    // The area below is given in pixels, so it falls inside the red square only at this
    // resolution.
    ASSERT_EQ(entry->Resolutions[0].XResolution, 75.0f);
    block.Area = {100, 100, 219, 219};  // 34 to 74 mm across and down
    // Brightness travels in Values[1], and the limit comes from the table entry in use.
    if (c.brightest) block.Head.Values[1] = entry->Brightness.Max;
    local.host.libs.panel.SetParameter(&block);
    const std::string path = rootPath("sheet.tif");
    // Without a file from before, a scan that writes nothing cannot pass by leaving an old sheet
    // to be read.
    std::remove(path.c_str());
    plat::ui::script::Script script;
    script.saveFile(path, 1);
    ASSERT_TRUE(finalScan(local));
    plat::imagekit::Bitmap b;
    ASSERT_EQ(plat::imagekit::load(path, 1, entry->BitDepth, b), plat::imagekit::Status::Ok);
    // 100 to 219 with both ends counted is 120 pixels.
    ASSERT_EQ(std::make_tuple(b.width(), b.height()), std::make_tuple(120u, 120u));
    std::vector<uint8_t> got;
    for (uint32_t y = 0; y < b.height(); ++y)
      for (uint32_t x = 0; x < b.width(); ++x) got.push_back(uint8_t(colourAt(b, x, y) & 0xFF));
    double mean = 0;
    for (uint8_t v : got) mean += v / double(got.size());
    if (plain.empty()) {
      plain = got;
      plainMean = mean;
      EXPECT_NEAR(mean, 86, 8) << "the red square's grey";
    } else {
      ASSERT_EQ(got.size(), plain.size());
      size_t wrong = 0;
      for (size_t i = 0; i < got.size(); ++i) {
        // Exact for each pixel: a grey of 86 has to come back as 169.
        if (c.invert) wrong += got[i] != 255 - plain[i];
        // Each pixel must gain at least 120, up to near white: 86 has to reach 206, and from 134
        // upward 254 is enough.
        if (c.brightest) wrong += got[i] < std::min(plain[i] + 120, 254);
      }
      EXPECT_EQ(wrong, 0u);
      if (c.halftone) {
        // Single pixels are now 0 or 255 and cannot be compared with the greys, but a mean of 86
        // needs about a third of them white.
        EXPECT_NEAR(mean, plainMean, 10) << "white dots in the share of the grey";
      }
    }
    // Every case ends its device and host before the next starts its own.
    holder.reset();
    TearDown();
    SetUp();
  }
}

// Whatever stops the scan, the same things must hold afterwards: no file, at most one error box,
// no open image file and no connection. The cases differ in how far the job got.
TEST_F(FinalScanTest, AScanThatEndsEarlyLeavesNoFileAndDropsTheJob) {
  struct Case {
    const char* what;
    std::optional<std::string> answer;  // the dialog's; nullopt: closed
    std::string faults;
    bool cancel;
    int box;  // the panel's error box, -1 none, -2 one of any kind
    // False only for the closed dialog. A folder that cannot take the file is found out after the
    // panel was told of the start, so the panel must be released again.
    bool started;
  };
  const Case cases[] = {
      {"the dialog closed without a choice", std::nullopt, "", false, -1, false},
      {"a folder that cannot take the file", "no/such/folder/a.tif", "", false, MMER_SAVE, true},
      {"a cancel while the device prepares the page", "a.tif", "", true, -1, true},
      {"a jam at the page", "a.tif", "code 16 error 1033", false, MMER_JAM, true},
      // The page comes in pieces of 4000 bytes: the third piece fails.
      {"a jam mid-page", "a.tif", "code 18 from 3 error 1033", false, MMER_JAM, true},
      {"no paper mid-page", "a.tif", "code 18 from 3 error 71", false, MMER_NONPAPER, true},
      {"the cover opened mid-page", "a.tif", "code 18 from 3 error 73", false, MMER_DOOROPEN, true},
      {"the device busy at the start", "a.tif", "code 13 error 16", false, MMER_BUSY, true},
      {"silence mid-page", "a.tif", "code 18 from 3 silent 100", false, -2, true},
      {"the cable pulled mid-page", "a.tif", "code 18 from 3 unplug", false, -2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devsim::ScanSetup page;
    page.imageType = 7;
    page.width = int(kWidth);
    page.height = int(kHeight);
    page.runningPolls = c.cancel ? 1 : 0;  // the page comes late for the cancel
    // The grey page is 24000 bytes, six pieces. A fault at the third leaves 8000 bytes, 40 lines,
    // already received, so there is a partial image to clean up.
    page.chunks = {4000};
    startDevice({}, page, c.faults);
    std::optional<LocalHost> holder;
    LocalHost& local = holder.emplace();
    ASSERT_TRUE(startLocal(local, 7));
    plat::ui::script::Script script;
    script.saveFile(c.answer ? std::optional<std::string>(rootPath(*c.answer)) : std::nullopt);
    // Set for this scan alone and cleared right after it, so the next case does not cancel itself.
    if (c.cancel) ::setenv("OPERFACE_STANDIN_CANCEL", "1", 1);
    ASSERT_TRUE(finalScan(local));
    ::unsetenv("OPERFACE_STANDIN_CANCEL");
    // Start and restart go in pairs: a panel that was told of a scan must be given back to the
    // user, and one that was not must be left alone.
    EXPECT_EQ(calls("OperfaceScanStartReq"), c.started ? 1 : 0);
    EXPECT_EQ(calls("OperfaceRestartUI"), c.started ? 1 : 0);
    EXPECT_EQ(calls("OperfaceSuccessReq"), 0);
    int boxes = 0;
    for (const std::string& l : panelCalls()) boxes += l.starts_with("OperfaceErrorMsg");
    // -1 wants no box. For -2 the count of one is all that is checked, because the code is left
    // open when the device falls silent or is unplugged.
    EXPECT_EQ(boxes, c.box == -1 ? 0 : 1) << ::testing::PrintToString(panelCalls());
    if (c.box >= 0) {
      EXPECT_EQ(calls("OperfaceErrorMsg " + std::to_string(c.box)), 1);
    }
    // The pattern also matches names that merely begin with a.tif, and the search covers the whole
    // root, so a temporary file beside the target would be found.
    EXPECT_EQ(testkit::runTool({"find", root(), "-name", "a.tif*"}).out, "") << "no file, whole or partial";
    if (c.cancel) {
      EXPECT_EQ(calls("OperfaceInterruptReq"), 1);
      // The cancel has to reach the device as a command, not just stop the host from reading.
      EXPECT_GE(chain.device->runs(mfp::CancelJob), 1u);
    }
    EXPECT_EQ(local.host.SaveFileEntry, -1);
    EXPECT_EQ(local.host.libs.protocol.GetDevStatus(), -7) << "the connection is ended";
    // The host goes before the device and the folder it works with, then the fixture is built anew
    // for the next fault.
    holder.reset();
    TearDown();
    SetUp();
  }
}

}  // namespace
