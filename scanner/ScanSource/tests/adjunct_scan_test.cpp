// A scan as the suite's applications make it: Adjunct's acquisition over
// the real source manager takes the default source, this one, and hands
// the owner window the bitmap of the simulated scanner's page.  A first
// session sets the frame; the scanner host keeps it for the next one.
#include "source_fixture.h"

#include <adjunct/twap.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace msg = plat::message;
using namespace scansource::testing;

constexpr uint32_t kPageWidth = 160, kPageHeight = 120;
constexpr uint32_t kNoticeBase = msg::WM_USER + 600;
constexpr uint32_t kImageNotice = kNoticeBase + 8;

class AdjunctScanTest : public SourceTest {};

TEST_F(AdjunctScanTest, TheOwnerWindowGetsTheDevicesPage) {
  devsim::ScanSetup page;
  page.width = int(kPageWidth);
  page.height = int(kPageHeight);
  page.runningPolls = 0;
  startDevice({}, page);
  {
    // The device's page as the frame, at the default 200 dots per inch.
    TwainApp app;
    opened(app);
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    layout.Frame.Right = twFloatToFix32((kPageWidth + 0.25f) / 200);
    layout.Frame.Bottom = twFloatToFix32((kPageHeight + 0.25f) / 200);
    ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS) << app.condition();
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
  }

  plat::Library adjunct = plat::Library::load("Adjunct.dll");
  ASSERT_TRUE(adjunct.loaded()) << adjunct.error();
  const auto initEx = adjunct.function<decltype(&TWAPProcInitEx)>("TWAPProcInitEx");
  const auto scan = adjunct.function<decltype(&TWAPScanImage)>("TWAPScanImage");
  const auto procMessage = adjunct.function<decltype(&TWAPProcMessage)>("TWAPProcMessage");
  const auto end = adjunct.function<decltype(&TWAPProcEnd)>("TWAPProcEnd");
  ASSERT_TRUE(initEx && scan && procMessage && end);

  std::vector<uint8_t> dib;
  msg::Window owner;
  ASSERT_EQ(msg::Window::create(
                "AdjunctOwner", "Owner",
                [&](msg::HWND, uint32_t m, uint64_t w, int64_t) -> int64_t {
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
  TWAP_APPINFO info{};
  std::snprintf(info.szProductName, sizeof info.szProductName, "%s", "Digital Paperdesk");
  info.wMajorNum = 2;
  for (uint32_t i = 0; i < 11; ++i) {
    const uint32_t m = kNoticeBase + i;
    std::memcpy(reinterpret_cast<char*>(&info) + offsetof(TWAP_APPINFO, uMsgOpenDSStart) + 4 * i, &m, 4);
  }
  TWAP_SCANPARAM bound{}, settings{};
  TwapWarningTexts texts{};
  initEx(&bound, &info, &texts);
  scan(owner.handle(), 0, &settings);
  // The application's loop: every message to the library first.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (dib.empty() && std::chrono::steady_clock::now() < until) {
    msg::waitMessage(100);
    msg::Msg m;
    while (msg::peekMessage(m, msg::Peek::Remove))
      if (procMessage(&m, owner.handle()) == 0) msg::dispatchMessage(m);
  }
  // Without its panel the source asks for no close: the application ends
  // the session itself.
  end(owner.handle());

  ASSERT_GE(dib.size(), sizeof(TW_DIBHEADER));
  TW_DIBHEADER head;
  std::memcpy(&head, dib.data(), sizeof head);
  ASSERT_GE(dib.size(), 40u + 8 + 20 * kPageHeight) << head.biWidth << "x" << head.biHeight << "x" << head.biBitCount;
  EXPECT_EQ(head.biWidth, int32_t(kPageWidth));
  EXPECT_EQ(head.biHeight, int32_t(kPageHeight));
  EXPECT_EQ(head.biBitCount, 1);
  EXPECT_EQ(head.biXPelsPerMeter, 7874);
  size_t lineBytes = 0;
  const std::vector<uint8_t> want = devsim::expectedLines(page, 0, lineBytes);
  size_t differ = 0;
  for (uint32_t y = 0; y < kPageHeight; ++y)
    for (uint32_t i = 0; i < kPageWidth / 8; ++i) differ += dib[48 + (kPageHeight - 1 - y) * 20 + i] != want[y * lineBytes + i];
  EXPECT_EQ(differ, 0u);
}

}  // namespace
