// A scan as the suite's applications make it: Adjunct's acquisition over
// the real source manager takes the default source, this one, and hands
// the owner window the bitmap of the simulated scanner's page, in black and
// white, 256 greys and 16M colours, the JPEG pages within the codec's loss.
// A first session sets the frame; the scanner host keeps it for the next one.
// The viewer's scanning program acquires the same way into a document folder.
#include "source_fixture.h"

#include <adjunct/twap.h>
#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/message_wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace msg = plat::message;
using scansource::testing::SourceTest;
using scansource::testing::TwainApp;

constexpr uint32_t kPageWidth = 160, kPageHeight = 120, kScanDpi = 300;
constexpr uint32_t kNoticeBase = msg::WM_USER + 600;
constexpr uint32_t kImageNotice = kNoticeBase + 8;

constexpr uint32_t kEnabledNotice = kNoticeBase + 5, kScanEndNotice = kNoticeBase + 9;

// Adjunct's acquisition bound for one owner window, which keeps the
// notices it receives and the packed DIB of the last image.
struct Acquisition {
  Acquisition() {
    EXPECT_TRUE(adjunct.loaded()) << adjunct.error();
    initEx = adjunct.function<decltype(&TWAPProcInitEx)>("TWAPProcInitEx");
    scan = adjunct.function<decltype(&TWAPScanImage)>("TWAPScanImage");
    procMessage = adjunct.function<decltype(&TWAPProcMessage)>("TWAPProcMessage");
    end = adjunct.function<decltype(&TWAPProcEnd)>("TWAPProcEnd");
    EXPECT_EQ(msg::Window::create(
                  "AdjunctOwner", "Owner",
                  [this](msg::HWND, uint32_t m, uint64_t w, int64_t) -> int64_t {
                    notices.push_back(m);
                    if (m == kImageNotice) {
                      auto h = reinterpret_cast<TW_HANDLE>(w);
                      const auto* b = static_cast<const uint8_t*>(twGlobalLock(h));
                      dib.assign(b, b + twGlobalSize(h));
                      twGlobalFree(h);
                    }
                    return 0;
                  },
                  owner),
              msg::Result::Ok);
    std::snprintf(info.szProductName, sizeof info.szProductName, "%s", "Digital Paperdesk");
    info.wMajorNum = 2;
    for (uint32_t i = 0; i < 11; ++i) {
      const uint32_t m = kNoticeBase + i;
      std::memcpy(reinterpret_cast<char*>(&info) + offsetof(TWAP_APPINFO, uMsgOpenDSStart) + 4 * i, &m, 4);
    }
  }
  bool bound() const { return initEx && scan && procMessage && end; }
  void start(uint16_t showUi, TWAP_SCANPARAM settings) {
    initEx(&kept, &info, &texts);
    scan(owner.handle(), showUi, &settings);
  }
  // The application's loop: every message to the library first.
  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    return testkit::pumpUntil(done, bound, [&](const msg::Msg& m) { return procMessage(&m, owner.handle()) != 0; });
  }
  bool noticed(uint32_t m) const { return std::find(notices.begin(), notices.end(), m) != notices.end(); }

  plat::Library adjunct = plat::Library::load("Adjunct.dll");
  decltype(&TWAPProcInitEx) initEx = nullptr;
  decltype(&TWAPScanImage) scan = nullptr;
  decltype(&TWAPProcMessage) procMessage = nullptr;
  decltype(&TWAPProcEnd) end = nullptr;
  msg::Window owner;
  TWAP_APPINFO info{};
  TWAP_SCANPARAM kept{};
  TwapWarningTexts texts{};
  std::vector<uint32_t> notices;
  std::vector<uint8_t> dib;
};

class AdjunctScanTest : public SourceTest {
 protected:
  // TWAPScanImage into an owner window, with the pixel type negotiated and
  // checked; the packed DIB the window received.
  std::vector<uint8_t> acquire(TW_UINT16 pixelType) {
    Acquisition a;
    if (!a.bound()) {
      ADD_FAILURE() << "Adjunct lacks an entry";
      return {};
    }
    TWAP_SCANPARAM settings{};
    settings.wPixelTypeNego = 1;
    settings.wPixelType = pixelType;
    settings.wPixelTypeFailAction = 3;
    settings.wPixelTypeCheckAction = 3;
    a.start(0, settings);
    a.pumpUntil([&] { return !a.dib.empty(); }, std::chrono::seconds(120));
    // Without its panel the source asks for no close: the application ends
    // the session itself.
    a.end(a.owner.handle());
    return a.dib;
  }
};

TEST_F(AdjunctScanTest, TheOwnerWindowGetsTheDevicesPage) {
  struct Case {
    const char* what;
    int deviceType;
    devsim::ScanCoding coding;
    TW_UINT16 pixelType;
    uint16_t bits;
  } cases[] = {
      {"black and white in MMR", 0, devsim::ScanCoding::MMR, TWPT_BW, 1},
      {"256 greys", 7, devsim::ScanCoding::Raw, TWPT_GRAY, 8},
      {"256 greys in JPEG", 7, devsim::ScanCoding::JPEG, TWPT_GRAY, 8},
      {"16M colours in JPEG", 22, devsim::ScanCoding::JPEG, TWPT_RGB, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    devsim::ScanSetup page{.imageType = c.deviceType, .coding = c.coding, .width = int(kPageWidth),
                           .height = int(kPageHeight)};
    startCaseDevice(&c == cases, page);
    {
      TwainApp app;
      opened(app);
      prepare(app, c.pixelType, kScanDpi, kPageWidth, kPageHeight);
      ASSERT_EQ(app.close(), TWRC_SUCCESS);
    }
    const std::vector<uint8_t> dib = acquire(c.pixelType);

    const size_t slots = c.bits == 24 ? 0 : size_t(1) << c.bits;
    const size_t rowBytes = (kPageWidth * c.bits + 31) / 32 * 4, bits = 40 + 4 * slots;
    ASSERT_GE(dib.size(), bits + rowBytes * kPageHeight);
    TW_DIBHEADER head;
    std::memcpy(&head, dib.data(), sizeof head);
    EXPECT_EQ(head.biWidth, int32_t(kPageWidth));
    EXPECT_EQ(head.biHeight, int32_t(kPageHeight));
    EXPECT_EQ(head.biBitCount, c.bits);
    EXPECT_EQ(head.biXPelsPerMeter, 11811) << "300 dots per inch";
    // The device's page as its pixels: a JPEG page's are those it coded.
    devsim::ScanSetup source = page;
    source.coding = devsim::ScanCoding::Raw;
    size_t lineBytes = 0;
    const std::vector<uint8_t> want = devsim::expectedLines(source, 0, lineBytes);
    const size_t used = c.bits == 1 ? kPageWidth / 8 : kPageWidth * c.bits / 8;
    size_t differ = 0;
    double loss = 0;
    for (uint32_t y = 0; y < kPageHeight; ++y) {
      const uint8_t* row = dib.data() + bits + (kPageHeight - 1 - y) * rowBytes;  // bottom row first
      for (size_t i = 0; i < used; ++i) {
        const uint8_t w = want[y * lineBytes + (c.bits == 24 ? i / 3 * 3 + 2 - i % 3 : i)];  // blue, green, red
        differ += row[i] != w;
        loss += std::abs(int(row[i]) - int(w));
      }
    }
    if (c.coding == devsim::ScanCoding::JPEG) {
      EXPECT_LT(loss / double(used * kPageHeight), 10.0) << "within the coding's loss";
    } else {
      EXPECT_EQ(differ, 0u);
    }
    if (c.bits == 8) {
      EXPECT_EQ(dib[40 + 4 * 200], 200) << "a grey ramp";
    }
    chain.stop();
  }
}

// The scanning program the viewer library starts (its stand-in, under its
// TWAIN name) scans without a panel: the source asks for no close, so the
// program ends its session after the last pending transfer and leaves the
// page as the one file of its document.
TEST_F(AdjunctScanTest, TheViewersScanningProgramLeavesTheDevicesPageAsADocument) {
  const devsim::ScanSetup page{.imageType = 7, .width = int(kPageWidth), .height = int(kPageHeight)};
  startCaseDevice(false, page);
  {
    TwainApp app;
    opened(app);
    prepare(app, TWPT_GRAY, kScanDpi, kPageWidth, kPageHeight);
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
  }
  const std::string scanFolder = root() + "/scan/";
  std::filesystem::create_directories(scanFolder);
  plat::process::StartOptions options;
  options.currentFolder = folder;
  options.environment = plat::process::currentEnvironment();
  plat::process::Process program;
  ASSERT_EQ(plat::process::Process::start({plat::path::programFolder() + "/LuTwainScan", "0", "2", scanFolder,
                                           "ZEL_USER_SID", "SCAN___TWAIN"},
                                          options, program),
            plat::ipc::Result::Ok);
  if (!program.wait(120000).signalled()) {
    program.terminate(9);
    FAIL() << "the scanning program did not end after its page\n" << traceText();
  }
  EXPECT_EQ(program.exitCode(), 0u);

  std::ifstream list(scanFolder + "Doc01/Doc01.vpf", std::ios::binary);
  std::stringstream text;
  text << list.rdbuf();
  EXPECT_EQ(text.str(), "VPF 1\r\nPage=L,Scan_001.tif\r\n");
  plat::imagekit::Bitmap scanned;
  ASSERT_EQ(plat::imagekit::load(scanFolder + "Doc01/Scan_001.tif", 1, 8, scanned), plat::imagekit::Status::Ok);
  EXPECT_EQ(std::vector<uint32_t>({scanned.width(), scanned.height(), scanned.xDpi()}),
            std::vector<uint32_t>({kPageWidth, kPageHeight, kScanDpi}));
  size_t lineBytes = 0;
  const std::vector<uint8_t> want = devsim::expectedLines(page, 0, lineBytes);
  size_t differ = 0;
  for (uint32_t y = 0; y < kPageHeight; ++y)
    for (uint32_t x = 0; x < kPageWidth; ++x) differ += scanned.line(y)[x] != want[y * lineBytes + x];
  EXPECT_EQ(differ, 0u);
  chain.stop();
}

// The panel is shown and the application waits in its loop; a host that
// dies then is told at once: one warning, the scan's end, and no image,
// so that the application leaves its scanning state.
TEST_F(AdjunctScanTest, AHostThatDiesWhileItsPanelIsShownEndsTheScanWithAWarning) {
  startDevice();
  Acquisition a;
  ASSERT_TRUE(a.bound());
  std::snprintf(a.texts.szText[7], sizeof a.texts.szText[7], "%s", "The scanner stopped answering.");
  a.start(1, TWAP_SCANPARAM{});
  ASSERT_TRUE(a.pumpUntil([&] { return a.noticed(kEnabledNotice); }, std::chrono::seconds(20))) << traceText();
  auto host = this->host();
  ASSERT_TRUE(host);
  plat::ui::script::Script boxes;
  boxes.messageBox(plat::ui::id::Ok, "The scanner stopped answering.");
  ASSERT_EQ(host->terminate(9), plat::ipc::Result::Ok);

  // Far below the minutes an application may wait for a live host.
  EXPECT_TRUE(a.pumpUntil([&] { return a.noticed(kScanEndNotice); }, std::chrono::seconds(5))) << traceText();
  EXPECT_EQ(boxes.asked().size(), 1u);
  EXPECT_TRUE(a.dib.empty());
  a.end(a.owner.handle());
}

// A host that ends as the page is asked for fails that transfer, and the
// acquisition warns of it; the source then asks to be closed, so the scan
// ends with that one box rather than a second one for the same loss.
TEST_F(AdjunctScanTest, AHostThatDiesDuringATransferEndsTheScanWithOneWarning) {
  startDevice();
  Acquisition a;
  ASSERT_TRUE(a.bound());
  std::snprintf(a.texts.szText[7], sizeof a.texts.szText[7], "%s", "The scanner stopped answering.");
  plat::ui::script::Script boxes;
  boxes.messageBox(plat::ui::id::Ok, "The scanner stopped answering.");
  ::setenv("OPERFACE_STANDIN_EXIT", "OperfaceScanStartReq", 1);
  a.start(0, TWAP_SCANPARAM{});
  ::unsetenv("OPERFACE_STANDIN_EXIT");

  EXPECT_TRUE(a.pumpUntil([&] { return a.noticed(kScanEndNotice); }, std::chrono::seconds(20))) << traceText();
  // Longer than the source takes to see that its host has gone.
  a.pumpUntil([] { return false; }, std::chrono::seconds(2));
  EXPECT_EQ(boxes.asked().size(), 1u);
  EXPECT_TRUE(a.dib.empty());
  EXPECT_FALSE(this->host());
  a.end(a.owner.handle());
}

}  // namespace
