// Jobs for callers of their own (send, end wait, cancel, receive), the
// notices to the port controller's window in another process, power save,
// and two processes meeting in the port server's job matrix.
#include "proto_fixture.h"

#include <mfp/command_buffers.h>

#include <plat/path.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace faxproto::testing {
namespace {

using Clock = std::chrono::steady_clock;
namespace out_row = faxsteps::out_row;

std::string rowText(const uint8_t* row, faxsteps::RowField f) {
  const char* p = reinterpret_cast<const char*>(row + f.offset);
  return std::string(p, strnlen(p, f.width));
}

TEST_F(ProtoTest, SampleFaxIsSentAndItsEndIsWaitedFor) {
  ASSERT_NO_FATAL_FAILURE(started());
  const std::string tiff = rootPath("SampleFax.tif");
  ASSERT_TRUE(testkit::runTool({chain.folder("SampleFax"), tiff}).ok());
  dev([](devsim::FaxState& s) {
    s.transmission.remote = "REMOTE 1";
    s.transmission.runningEnquiries = 2;
    s.transmission.duration = 41;
  });
  const std::string outPath(table().OutDataPath);
  ASSERT_EQ(ctl.sendProc(0x21, tiff.c_str(), "0123-456", "12", "pw"), 0) << log();
  const uint8_t* row = table().lpJobBlock->OutRow;
  EXPECT_EQ(rowText(row, out_row::Pages), "  3");
  EXPECT_EQ(rowText(row, out_row::CSNumber), "0123-456");
  EXPECT_EQ(std::string(table().OutDataPath), outPath);  // put back
  EXPECT_EQ(+table().port.JobActive, 1);
  EXPECT_EQ(+table().port.OutputJobActive, 1);
  dev([](devsim::FaxState& s) {
    ASSERT_EQ(s.sends.size(), 1u);
    ASSERT_EQ(s.files.size(), 1u);
    EXPECT_EQ(s.files.begin()->second.pages.size(), 3u);
  });
  int32_t pages = -1;
  EXPECT_EQ(ctl.endWait(0, &pages), 2);
  EXPECT_EQ(+table().port.EnquiryActive, 1);
  EXPECT_EQ(ctl.endWait(0, &pages), 2);
  EXPECT_EQ(ctl.endWait(0, &pages), 0);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(+table().port.JobActive, 0);
  EXPECT_EQ(+table().port.OutputJobActive, 0);
  EXPECT_EQ(+table().port.EnquiryActive, 0);
  EXPECT_EQ(rowText(row, out_row::CSDuration), " 41");
  EXPECT_EQ(ctl.end(), 0);
}

TEST_F(ProtoTest, FailedTransmissionEndsWithItsCodeAndCancelMarksTheJob) {
  ASSERT_NO_FATAL_FAILURE(started());
  const std::string tiff = rootPath("SampleFax.tif");
  ASSERT_TRUE(testkit::runTool({chain.folder("SampleFax"), tiff}).ok());
  dev([](devsim::FaxState& s) {
    s.transmission.result = 3;
    s.transmission.pagesSent = 1;
  });
  ASSERT_EQ(ctl.sendProc(0x22, tiff.c_str(), "555", "", ""), 0);
  int32_t pages = -1;
  EXPECT_EQ(ctl.endWait(0, &pages), -1);
  EXPECT_EQ(pages, 1);
  EXPECT_NE(faxsteps::rowInt(table().lpJobBlock->OutRow, out_row::ErrCode), 0);
  // A cancel of a running job marks it cancelled and frees the flags.
  dev([](devsim::FaxState& s) {
    s.transmission.result = 0;
    s.transmission.runningEnquiries = 100;
  });
  ASSERT_EQ(ctl.sendProc(0x23, tiff.c_str(), "555", "", ""), 0);
  EXPECT_EQ(ctl.endWait(0, &pages), 2);
  EXPECT_EQ(ctl.cancelProc(0x23), 0);
  EXPECT_EQ(faxsteps::rowInt(table().lpJobBlock->OutRow, out_row::ErrCode), 1040);
  EXPECT_EQ(+table().port.JobActive, 0);
  EXPECT_EQ(+table().port.OutputJobActive, 0);
  dev([](devsim::FaxState& s) { EXPECT_EQ(s.cancelled.back(), 0x23); });
}

TEST_F(ProtoTest, SendOfAFileThatIsNoTiffLeavesThePageCountAndFails) {
  ASSERT_NO_FATAL_FAILURE(started());
  const std::string junk = rootPath("junk.tif");
  ASSERT_TRUE(testkit::writeFile(junk, "not a picture"));
  EXPECT_NE(ctl.sendProc(0x24, junk.c_str(), "555", "", ""), 0);
  EXPECT_EQ(+table().port.JobActive, 0);
  EXPECT_EQ(+table().port.OutputJobActive, 0);
}

TEST_F(ProtoTest, SendRefusedForAFullMemoryShowsInTheDeviceStatus) {
  ASSERT_NO_FATAL_FAILURE(started());
  const std::string tiff = rootPath("SampleFax.tif");
  ASSERT_TRUE(testkit::runTool({chain.folder("SampleFax"), tiff}).ok());
  dev([](devsim::FaxState& s) { s.freeKilobytes = 1; });
  EXPECT_NE(ctl.sendProc(0x25, tiff.c_str(), "555", "", ""), 0);
  EXPECT_EQ(faxsteps::rowInt(table().lpJobBlock->OutRow, out_row::ErrCode), 70);
  EXPECT_EQ(ctl.status(), -18);  // RMCDS_MEMORYFULL
}

TEST_F(ProtoTest, ReceiveWithNoJobWaitingGivesMinusTwo) {
  ASSERT_NO_FATAL_FAILURE(started());
  char buffer[260] = {};
  int32_t value = 0;
  EXPECT_EQ(ctl.recvProc(7, rootPath("in2").c_str(), buffer, 5, &value), -2);
  EXPECT_EQ(+table().port.JobActive, 0);
  EXPECT_EQ(+table().port.InputJobActive, 0);
}

TEST_F(ProtoTest, ReceiveForAnotherCallerFillsTheReceiveRow) {
  ASSERT_NO_FATAL_FAILURE(started());
  dev([](devsim::FaxState& s) {
    s.receiveJob = 0x45;
    devsim::WaitingPage page;
    page.length = 0x8000 | 40;
    page.data.assign(160, 0);
    s.waiting[21].pages = {page};
  });
  // The receive row names no file, so the "folder" is the whole path.
  ASSERT_TRUE(plat::path::ensureFolder(rootPath("in2")));
  const std::string target = rootPath("in2/fax.tif");
  char buffer[260] = {};
  int32_t value = 0;
  ASSERT_EQ(ctl.recvProc(0x45, target.c_str(), buffer, 5, &value), 0) << log();
  EXPECT_EQ(value, 5);
  EXPECT_STREQ(buffer, target.c_str());
  EXPECT_TRUE(plat::path::exists(target));
  // The fields the receive journal reads: job, driver type and port at
  // their own places, the status word untouched by them.
  const uint8_t* row = table().lpJobBlock->InRow;
  EXPECT_EQ(row[4], '1');
  EXPECT_EQ(row[25], '0');
  EXPECT_EQ(row[26], '4');
  EXPECT_NE(row[5], '0');
  EXPECT_NE(row[6], '4');
}

class NoticeTest : public ProtoTest {
 protected:
  void porter(bool hang) {
    options.numbers["Command Timer"] = 1;
    ASSERT_NO_FATAL_FAILURE(started());
    caption = std::string(table().SchedulerCaption);
    ASSERT_FALSE(caption.empty());
    out = rootPath("porter.txt");
    helpers.emplace_back();
    std::vector<std::string> args = {"porter", caption, out};
    if (hang) args.push_back("hang");
    ASSERT_NO_FATAL_FAILURE(spawn(args, helpers.back()));
    const auto lines = linesOnce(out, "ready");
    ASSERT_FALSE(lines.empty());
  }
  std::string caption, out;
};

TEST_F(NoticeTest, NoticesReachThePortControllerWindow) {
  ASSERT_NO_FATAL_FAILURE(porter(false));
  EXPECT_EQ(ctl.faxRcvReq(), 0);
  EXPECT_EQ(ctl.startScanner(), 0);
  EXPECT_EQ(ctl.powerSave(1), 0);
  // The sent notice may overtake the posted ones, as sent messages do.
  std::vector<std::string> lines;
  testkit::waitUntil([&] {
    lines = linesOnce(out, "command 1281 1");
    return lines.size() >= 4;
  });
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"command 1280 0", "command 1281 1", "command 1282 0", "ready"}));
  // The power-save word is set; switching off asks for a wake-up.
  mfp::SharedBuffer demand;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand));
  EXPECT_EQ(mfp::LoadWord(demand.data(), mfp::kPowerSave), 1);
  EXPECT_EQ(ctl.powerSave(0), 0);
  EXPECT_EQ(mfp::LoadWord(demand.data(), mfp::kPowerSave), 0);
  EXPECT_EQ(mfp::LoadWord(demand.data(), mfp::kWakeUpRequest), 1);
  // Off again while awake changes nothing but still tells the window.
  mfp::StoreWord(demand.data(), mfp::kWakeUpRequest, 0);
  EXPECT_EQ(ctl.powerSave(0), 0);
  EXPECT_EQ(mfp::LoadWord(demand.data(), mfp::kWakeUpRequest), 0);
  EXPECT_EQ(linesOnce(out, "command 1281 0").size(), 6u);
}

TEST_F(NoticeTest, AHungPortControllerCannotHoldTheCaller) {
  ASSERT_NO_FATAL_FAILURE(porter(true));
  const auto start = Clock::now();
  EXPECT_EQ(ctl.powerSave(1), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(log().find("the scheduler did not take the notice"), std::string::npos);
}

TEST_F(ProtoTest, WithoutAPortControllerTheNoticesFail) {
  ASSERT_NO_FATAL_FAILURE(started());
  EXPECT_EQ(ctl.faxRcvReq(), -1);
  EXPECT_EQ(ctl.startScanner(), -1);
  EXPECT_EQ(ctl.powerSave(1), 0);
  EXPECT_NE(log().find("the scheduler is not started"), std::string::npos);
}

TEST_F(ProtoTest, PowerSaveStateFollowsTheDemandBufferAndTheRawByte) {
  options.numbers["Receive Timer3"] = 200;
  ASSERT_NO_FATAL_FAILURE(started());
  EXPECT_EQ(ctl.getPowerSave(), 0);
  mfp::SharedBuffer demand;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand));
  mfp::StoreWord(demand.data(), mfp::kPowerSave, 1);
  // Asleep, the device stays silent to the raw read.
  EXPECT_EQ(ctl.getPowerSave(), -1);
  // Awake, it answers the read with a zero byte.
  const uint8_t zero = 0;
  ASSERT_EQ(::write(chain.deviceFd(), &zero, 1), 1);
  EXPECT_EQ(ctl.getPowerSave(), 0);
  // A wake-up asked for counts as awake.
  mfp::StoreWord(demand.data(), mfp::kWakeUpRequest, 1);
  EXPECT_EQ(ctl.getPowerSave(), 0);
  mfp::StoreWord(demand.data(), mfp::kWakeUpRequest, 0);
  mfp::StoreWord(demand.data(), mfp::kPowerSave, 0);
}

TEST_F(ProtoTest, TwoProcessesMeetInTheJobMatrix) {
  options.everyJobKind = false;  // the rows as PtlCtrl.cfg ships them
  ASSERT_NO_FATAL_FAILURE(started());
  uint16_t job = 0;
  uint32_t size = 0;
  ASSERT_EQ(ctl.dcOpen(&job, 15, &size), 0);
  const std::string out = rootPath("client.txt");
  const std::string closed = rootPath("closed");
  helpers.emplace_back();
  ASSERT_NO_FATAL_FAILURE(spawn({"client", out, "start", "open:15", "until:" + closed, "open:15", "close", "end"},
                                helpers.back()));
  std::vector<std::string> lines;
  testkit::waitUntil([&] {
    lines = linesOnce(out, "start 0");
    return lines.size() >= 2;
  });
  ASSERT_GE(lines.size(), 2u);
  // Busy beside our channel (the server names the kind that runs).
  int open = 0, status = 0, number = 0;
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "open %d %d %d", &open, &status, &number), 3) << lines[1];
  EXPECT_EQ(open, -1);
  EXPECT_TRUE(IsBusyStatus(status)) << status;
  EXPECT_EQ(ctl.dcClose(job), 0);
  ASSERT_TRUE(testkit::writeFile(closed, "\n"));
  lines = linesOnce(out, "end 0");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2].rfind("open 0 0 ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "close 0");
}

}  // namespace
}  // namespace faxproto::testing
