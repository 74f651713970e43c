// The link through the USB driver plug-in that reaches DevSim, with its two
// callbacks: the cable removed, and the scan button.
#include "link_fixture.h"

#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/profile.h>
#include <testkit/wait.h>

#include <stdlib.h>
#include <sys/stat.h>

namespace {

class UsbLinkTest : public linktest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    portName = "USB001";
    usbDll = "DevSimUsb.so";
    events = true;
  }
  void TearDown() override {
    MfpPortClose(nullptr, &port);
    LinkTest::TearDown();
  }
  void openPort(const std::string& faults = "") {
    startDevice(faults);
    ASSERT_EQ(NvLibraryAttach(), 1);
    ASSERT_EQ(+port.PortKind, mfp::kPortUsb);
    ASSERT_EQ(MfpPortOpen(nullptr, &port), 0);
  }
  bool waitForLog(const std::string& text) {
    return testkit::waitUntil([&] { return log().find(text) != std::string::npos; });
  }
};

TEST_F(UsbLinkTest, ExchangesWithPiecesAppended) {
  openPort("frame 1 pieces 3 50\n");
  ASSERT_EQ(exchange(mfp::LocalCapabilitiesRequest), kLinkOk);
  EXPECT_TRUE(mfp::FrameIsSound(response.data(), responseLength));
  ASSERT_EQ(exchange(mfp::OpenLink), kLinkOk);
  EXPECT_NE(log().find("USB接続ﾃﾞﾊﾞｲｽ検出(USB001)"), std::string::npos);
}

TEST_F(UsbLinkTest, CableRemovedPostsTheTimerToTheOpeningThread) {
  plat::ipc::FileMapping demand;
  ASSERT_EQ(plat::ipc::FileMapping::create("_MFP_SHARED_MEMORY_DEMAND_BUFFER_", 128, demand), plat::ipc::Result::Ok);
  ASSERT_EQ(plat::message::ensureQueue(), plat::ipc::Result::Ok);
  openPort("frame 1 unplug\n");
  EXPECT_EQ(exchange(mfp::OpenLink), kLinkTimeout);
  ASSERT_TRUE(waitForLog("<CallBack 終了>"));
  EXPECT_NE(log().find("<CallBack ケーブルが抜かれました>"), std::string::npos);
  EXPECT_NE(log().find("<CallBack 接続確認タイマ起動>"), std::string::npos);
  plat::message::Msg msg;
  bool timer = false;
  while (plat::message::peekMessage(msg, plat::message::Peek::Remove))
    timer |= msg.message == plat::message::WM_TIMER && msg.wParam == 0;
  EXPECT_TRUE(timer);
}

TEST_F(UsbLinkTest, ScanButtonWithoutPortController) {
  openPort("frame 1 enq\n");
  ASSERT_EQ(exchange(mfp::OpenLink), kLinkOk);
  ASSERT_TRUE(waitForLog("<Call Back スケジューラが起動されていません。>"));
  EXPECT_NE(log().find("<CallBack スキャナからENQを受信しました>"), std::string::npos);
}

TEST_F(UsbLinkTest, ScanButtonAsksAndStartsTheScannerApplication) {
  openPort("frame 1 enq\nframe 2 enq\n");
  const std::string caption =
      plat::profile::getText("DisplayItem", "SchedulerCaption", "", plat::path::join(installed_.folder, "PtlCtrl.cfg"));
  plat::message::Window porter;
  ASSERT_EQ(plat::message::Window::create("cPorter", caption, plat::message::defWindowProc, porter),
            plat::ipc::Result::Ok);
  const std::string marker = rootPath("scanner-started");
  const std::string app = rootPath("scanner app.sh");
  ASSERT_TRUE(testkit::writeFile(app, "#!/bin/sh\ntouch '" + marker + "'\n"));
  ::chmod(app.c_str(), 0755);
  ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, installed_.mfpSubkey, "Start Scanner Application",
                                  app.c_str(), static_cast<uint32_t>(app.size())));
  ::setenv("PTLASK_ANSWER", "2", 1);
  ASSERT_EQ(exchange(mfp::OpenLink), kLinkOk);
  ASSERT_TRUE(waitForLog("[画像Application起動] キャンセルされました。"));
  EXPECT_FALSE(plat::path::exists(marker));
  ::setenv("PTLASK_ANSWER", "1", 1);
  ASSERT_EQ(exchange(mfp::EndSession), kLinkOk);
  EXPECT_TRUE(testkit::waitUntil([&] { return plat::path::exists(marker); }));
  ::unsetenv("PTLASK_ANSWER");
}

}  // namespace
