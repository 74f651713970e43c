// The link through the USB driver plug-in that reaches DevSim, with its two
// callbacks: the cable removed, and the scan button.
#include "link_fixture.h"

#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/profile.h>
#include <testkit/environment.h>
#include <testkit/wait.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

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
    porter_ = plat::message::Window();
    MfpPortClose(nullptr, &port);
    LinkTest::TearDown();
  }
  void openPort(const std::string& faults = "") {
    startDevice(faults);
    ASSERT_EQ(NvLibraryAttach(), 1);
    ASSERT_EQ(+port.PortKind, mfp::kPortUsb);
    ASSERT_EQ(MfpPortOpen(nullptr, &port), 0);
  }
  // The port open while a stand-in for the port controller's window is
  // there, which the scan button looks for.
  void openWithPortController(const std::string& faults) {
    openPort(faults);
    const std::string caption = plat::profile::getText("DisplayItem", "SchedulerCaption", "",
                                                       plat::path::join(installed_.folder, "PtlCtrl.cfg"));
    ASSERT_EQ(plat::message::Window::create("cPorter", caption, plat::message::defWindowProc, porter_),
              plat::ipc::Result::Ok);
  }
  plat::message::Window porter_;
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
  ASSERT_NO_FATAL_FAILURE(openWithPortController("frame 1 enq\nframe 2 enq\n"));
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

// A scan button that cannot start the scanner application is told, never
// passed over: none set up (told instead of asking), or one that does not
// start (asked, then told).  A stand-in for PtlAsk records what it showed.
TEST_F(UsbLinkTest, ScanButtonThatStartsNothingIsTold) {
  ASSERT_NO_FATAL_FAILURE(openWithPortController("frame 1 enq\nframe 2 enq\n"));
  const std::string helpers = rootPath("helpers"), asked = rootPath("asked.txt");
  ASSERT_EQ(::mkdir(helpers.c_str(), 0755), 0);
  const std::string helper = helpers + "/PtlAsk";
  ASSERT_TRUE(testkit::writeFile(helper, "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$3\" >> '" + asked + "'\nexit 1\n"));
  ::chmod(helper.c_str(), 0755);
  const testkit::EnvironmentVariable helperFolder("NORVALENT_PROGRAM_DIR", helpers);
  const auto lines = [&] {
    std::vector<std::string> out;
    std::istringstream in(testkit::readFile(asked));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  ASSERT_EQ(exchange(mfp::OpenLink), kLinkOk);
  EXPECT_TRUE(testkit::waitUntil([&] { return lines().size() == 1; }));
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "The device asks for the scanner application, but none is set up: nothing was started.|ok"}));
  const std::string app = rootPath("no such scanner app");
  ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, installed_.mfpSubkey, "Start Scanner Application",
                                  app.c_str(), static_cast<uint32_t>(app.size())));
  ASSERT_EQ(exchange(mfp::EndSession), kLinkOk);
  EXPECT_TRUE(testkit::waitUntil([&] { return lines().size() == 3; }));
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1], "装置から起動要求を受信しました。指定アプリケーションを起動しますか？|");
  EXPECT_EQ(l[2], "The scanner application could not be started: " + app + "|ok");
  EXPECT_NE(log().find("[画像Application起動] CreateProcess 失敗"), std::string::npos);
}

// No node is no device found, before any open: the driver has no more to
// tell.
TEST_F(UsbLinkTest, AFailedOpenTellsWhy) { expectTheOpenFailuresTold(0); }

}  // namespace
