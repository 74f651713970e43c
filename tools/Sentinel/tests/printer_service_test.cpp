// The status monitor's link against the real device data service, started
// as its own process in front of the simulated device, with CPrinterData on
// the test's Qt thread: the start sequence, the asynchronous requests and a
// cancel, status notices while monitoring, power save, the stop, and the
// service ending under the monitor.
#include "service_fixture.h"

#include <sentinel/printer_data.h>

#include <conduit/IpcMsg.h>

#include <testkit/wait.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace {

using sentinel::CPrinterData;
using sentinel::kPrinterDataReplyTimeOut;
using sentinel::kPrinterDataSendTimeOut;
using sentinel::PRINTER_DATA_RECV_CONFIG;
using sentinel::PRINTER_DATA_RECV_ERROR;
using sentinel::PRINTER_DATA_RECV_FATAL;
using sentinel::PRINTER_DATA_RECV_ID;
using sentinel::PRINTER_DATA_RECV_NONE;
using sentinel::PRINTER_DATA_RECV_PAGECOUNT;
using sentinel::PRINTER_DATA_RECV_STATUS;
using sentinel::PrinterInfoData;
using sentinel::PrinterStatusEntry;
using devsim::MfpStatusCode;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class PrinterServiceTest : public sentinel_test::ServiceChainTest {
 protected:
  void SetUp() override {
    ServiceChainTest::SetUp();
    // The waits end when the answer comes; their bounds suit a loaded machine.
    data.SetTimes({5, 100, 20000, 0, 20000});
    data.SetDevice({"MFP", 1, "COM1", ""});
  }
  void TearDown() override {
    data.IpcDisconnect();
    ServiceChainTest::TearDown();
  }

  // The start sequence of the main window up to monitoring.
  // `waitMs`: the registration's parameter, the service's wait between two
  // reads of a reply.
  void Start(uint32_t waitMs = 30) {
    ASSERT_NO_FATAL_FAILURE(startService());
    ASSERT_TRUE(data.IpcConnect());
    ASSERT_TRUE(data.ConStart());
    ASSERT_TRUE(data.PrnReg(waitMs));
    ASSERT_TRUE(data.GetInfoID());
    ASSERT_TRUE(data.GetInfoConfig());
    ASSERT_TRUE(data.GetInfoPageCount());
    bool found = false;
    ASSERT_TRUE(data.FindTextObject(devsim::kMfpModelFileObject, found));
    EXPECT_TRUE(found);
    ASSERT_TRUE(data.MonItvlSet(1000, {"@MFP INFO STATUS"}));
    ASSERT_TRUE(data.MonItvlSet(1000, {"@MFP INFO STATUS", "@MFP INFO STATUS"}));
    ASSERT_TRUE(data.MonStart("M1500", "M1010"));
    ASSERT_TRUE(data.GetInfoStatus());
  }
  // Polls until the status is `expected`; every code seen goes to `seen`.
  bool PollUntilStatus(const std::vector<PrinterStatusEntry>& expected, std::multiset<int>* seen = nullptr) {
    return testkit::waitUntil([&] {
      const int r = data.ReceivePolling();
      if (r != PRINTER_DATA_RECV_NONE && seen) seen->insert(r);
      EXPECT_NE(r, PRINTER_DATA_RECV_FATAL);
      return data.m_PrinterInfoData.Status.list == expected;
    });
  }
  CPrinterData data;
};

TEST_F(PrinterServiceTest, StartsMonitorsAndStops) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const PrinterInfoData& d = data.m_PrinterInfoData;
  EXPECT_EQ(d.ID.text, "NORVALENT MFP");
  EXPECT_EQ(d.Config.list, (Pairs{{"TRAY1", "A4"}, {"TRAY2", "B5"}, {"MEMORY", "32MB"}}));
  EXPECT_EQ(d.PageCount.count, 1234u);
  EXPECT_EQ(d.Status.list, (std::vector<PrinterStatusEntry>{{0, "M1000", "READY"}}));
  EXPECT_TRUE(d.Status.online);

  // The asynchronous requests, each reply picked up by one poll.
  view.config = {{"TRAY1", "A3"}};
  view.pageCount = 1240;
  devsim::ShowMonitorView(*mfp, view);
  ASSERT_TRUE(data.RequestInfoID());
  ASSERT_TRUE(data.RequestInfoStatus());
  ASSERT_TRUE(data.RequestInfoConfig());
  ASSERT_TRUE(data.RequestInfoPageCount());
  std::multiset<int> seen;
  ASSERT_TRUE(testkit::waitUntil([&] {
    const int r = data.ReceivePolling();
    if (r != PRINTER_DATA_RECV_NONE) seen.insert(r);
    return !d.ID.bReading && !d.Status.bReading && !d.Config.bReading && !d.PageCount.bReading;
  }));
  // Besides a notice, perhaps: the service's first one after the start.
  EXPECT_EQ(std::set<int>(seen.begin(), seen.end()), (std::set<int>{PRINTER_DATA_RECV_ID, PRINTER_DATA_RECV_STATUS,
                                                                    PRINTER_DATA_RECV_CONFIG, PRINTER_DATA_RECV_PAGECOUNT}));
  EXPECT_EQ(d.Config.list, (Pairs{{"TRAY1", "A3"}}));
  EXPECT_EQ(d.PageCount.count, 1240u);

  // A change of the device's state comes as a notice with the status text.
  devsim::SetMonitorStatus(*mfp, {{0, "M3001", "Tray 1\\r\\nempty"}, {1, "M1500", ""}}, false);
  seen.clear();
  EXPECT_TRUE(PollUntilStatus({{0, "M3001", "Tray 1\r\nempty"}, {1, "M1500", ""}}, &seen));
  EXPECT_EQ(seen, std::multiset<int>{PRINTER_DATA_RECV_STATUS});
  EXPECT_FALSE(d.Status.online);

  EXPECT_TRUE(data.PrnDel());
  EXPECT_FALSE(data.IsRegistered());
  EXPECT_TRUE(data.ConEnd());
  EXPECT_FALSE(data.IsSessionOpen());
  EXPECT_TRUE(data.IpcDisconnect());
  // The monitor's trace lines reached the service's log through the channel.
  const std::string log = traceLog();
  EXPECT_NE(log.find("CPrinterData::IpcSend() bRet = 1  SessionID = "), std::string::npos);
  EXPECT_NE(log.find("\tMFP = \"\x1b%-12345X@MFP INFO PAGECOUNT\r\n"), std::string::npos);
}

TEST_F(PrinterServiceTest, ACancelledRequestIsNeverAnswered) {
  ASSERT_NO_FATAL_FAILURE(Start(2000));
  // The device holds the ID request while the cancel comes.
  mfp->with([](devsim::MfpDeviceState& s) {
    s.replyDelayMs = 1500;
    s.idLines = "\"OTHER\"\r\n";
  });
  ASSERT_TRUE(data.RequestInfoID());
  ASSERT_TRUE(testkit::waitUntil([&] {
    const std::vector<std::string> c = deviceCommands();
    return std::count(c.begin(), c.end(), "@MFP INFO ID") == 2;
  }));
  ASSERT_TRUE(data.SendMsgCancel(MSG_ID_PRN_DCTRANSFER_REQ, data.m_PrinterInfoData.ID.dwReqID));
  data.m_PrinterInfoData.ID.bReading = false;
  mfp->with([](devsim::MfpDeviceState& s) { s.replyDelayMs = 0; });
  ASSERT_TRUE(data.RequestInfoConfig());
  std::multiset<int> seen;
  ASSERT_TRUE(testkit::waitUntil([&] {
    const int r = data.ReceivePolling();
    if (r != PRINTER_DATA_RECV_NONE && r != PRINTER_DATA_RECV_STATUS) seen.insert(r);
    return r == PRINTER_DATA_RECV_CONFIG;
  }));
  // Besides notices: the cancel's reply and the config reply, which comes
  // after the ID's would have.
  EXPECT_EQ(seen, (std::multiset<int>{PRINTER_DATA_RECV_ERROR, PRINTER_DATA_RECV_CONFIG}));
  EXPECT_EQ(data.m_PrinterInfoData.ID.text, "NORVALENT MFP");
}

TEST_F(PrinterServiceTest, APowerSaveCodeIsShownAndTheDeviceIsLeftAloneUntilItWakes) {
  ASSERT_NO_FATAL_FAILURE(Start());
  devsim::SetMonitorStatus(*mfp, {{0, "M1010", "Power save"}});
  ASSERT_TRUE(PollUntilStatus({{0, "M1010", "Power save"}}));
  // The service found the device asleep before it sent the notice.  Once
  // a later poll has found it asleep too, no status was asked of it.
  devsim::SetMonitorStatus(*mfp, {{0, "M1000", "READY"}});
  auto statusCommands = [&] {
    const std::vector<std::string> c = deviceCommands();
    return std::count(c.begin(), c.end(), "@MFP INFO STATUS");
  };
  const auto asked = statusCommands();
  ASSERT_TRUE(testkit::waitUntil([&] {
    const std::string log = traceLog();
    size_t n = 0;
    for (size_t at = log.find("MfpCtlGetPowerSave -1, asleep"); at != std::string::npos;
         at = log.find("MfpCtlGetPowerSave -1, asleep", at + 1))
      ++n;
    return n >= 2;
  }));
  EXPECT_EQ(statusCommands(), asked);
  EXPECT_EQ(data.m_PrinterInfoData.Status.list, (std::vector<PrinterStatusEntry>{{0, "M1010", "Power save"}}));
  // Awake again, the device answers the next check with a zero byte.
  const uint8_t zero = 0;
  ASSERT_EQ(::write(chain.deviceFd(), &zero, 1), 1);
  EXPECT_TRUE(PollUntilStatus({{0, "M1000", "READY"}}));
}

TEST_F(PrinterServiceTest, AWaitEndsWhenTheServiceStops) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(host.stop(20000), plat::ipc::Result::Ok);
  // A window far longer than the test may take: the stop ends it.
  data.SetTimes({5, 100, 20000, 0, 600000});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(data.GetInfoStatus());
  EXPECT_TRUE(data.Result() == kPrinterDataSendTimeOut || data.Result() == kPrinterDataReplyTimeOut) << data.Result();
  EXPECT_FALSE(data.PrnDel());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300));
  // Nor does connecting again wait for a service that is gone.
  EXPECT_FALSE(data.IpcConnect());
}

TEST_F(PrinterServiceTest, TheServiceEndingUnderTheMonitorIsAFailure) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(host.stop(20000), plat::ipc::Result::Ok);
  ASSERT_TRUE(testkit::waitUntil([&] { return data.ReceivePolling() == PRINTER_DATA_RECV_FATAL; }));
  data.SetTimes({5, 100, 20000, 0, 500});
  EXPECT_FALSE(data.GetInfoStatus());
  EXPECT_TRUE(data.Result() == kPrinterDataSendTimeOut || data.Result() == kPrinterDataReplyTimeOut) << data.Result();
}

}  // namespace
