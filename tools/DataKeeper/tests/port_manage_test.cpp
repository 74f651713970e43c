// The port queue: ids, one request in flight with its answers routed by
// PortDataId, sessions dropped while their transfer runs, status changes,
// and requests the worker never answers.
#include "device_fixture.h"

#include "datakeeper/port_manage.h"
#include "datakeeper/tool_message_ids.h"

#include <faxproto/faxproto.h>

#include <plat/library.h>
#include <testkit/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace datakeeper::testing {
namespace {

TEST(PortQueueIds, CountsUpWrapsAndSkipsIdsInUse) {
  CIdList ids;
  EXPECT_EQ(ids.GetNew(), 1u);
  EXPECT_EQ(ids.GetNew(), 2u);
  EXPECT_EQ(ids.Delete(1), 1);
  EXPECT_EQ(ids.Delete(1), 0);
  ids.SetLastId(kIdListLargest - 1);
  EXPECT_EQ(ids.GetNew(), kIdListLargest);
  EXPECT_EQ(ids.GetNew(), 1u) << "after the largest positive id comes 1";
  EXPECT_EQ(ids.GetNew(), 3u) << "2 is still in use";
  EXPECT_TRUE(ids.Contains(2) && !ids.Contains(4));
}

TEST(PortQueueList, KeepsArrivalOrderAndDropsBySession) {
  CPortDataList list;
  CDICMessageAutoBuff open;
  ASSERT_TRUE(BuildPortOpenReq(open, kCfpPortName));
  std::vector<uint32_t> ids;
  for (uint32_t session : {5u, 6u, 5u, 7u})
    ids.push_back(list.AddBack(std::vector<uint8_t>(open.Bytes(), open.Bytes() + open.Length()), session));
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(list.First()->MsgId(), L_DIC_MSG_PORT_OPEN_REQ);
  EXPECT_EQ(list.FirstSent(), nullptr);
  list.First()->MarkSent();
  EXPECT_EQ(list.RemoveSession(5), 2) << "sent or not";
  EXPECT_EQ(list.First()->PortDataId(), 2u);
  EXPECT_EQ(list.Remove(4), 1);
  EXPECT_EQ(list.Remove(4), 0);
  EXPECT_EQ(list.AddBack({}, 9), 5u) << "freed ids are not given again before the count comes round";
}

TEST(PortQueueStatus, ChangesAreTheReplyBytesOfStatusAnswers) {
  CPortManage port;
  constexpr uint32_t kPoll = kCfpKindStatusPoll | kCfpOpenStatus;
  constexpr uint32_t kQuery = kCfpKindStatusQuery | kCfpOpenStatus;
  constexpr uint32_t kTransfer = kCfpKindTransfer | kCfpOpenStatus;
  struct Step {
    uint32_t type, error;
    const char* reply;
    int changed;
  } steps[] = {
      {kQuery, DIC_ERR_SUCCESS, "A", 1},      {kPoll, DIC_ERR_SUCCESS, "A", 0},
      {kPoll, DIC_ERR_POWER_SAVE, "", 0},     {kPoll, DIC_ERR_SUCCESS, "A", 0},  // power save kept the last
      {kTransfer, DIC_ERR_SUCCESS, "B", 0},   {kPoll, DIC_ERR_SUCCESS, "A", 0},  // transfers are no status
      {kPoll, 0x40001, "", 0},                {kPoll, DIC_ERR_SUCCESS, "A", 1},  // a busy answer drops it
      {kPoll, DIC_ERR_SUCCESS, "AB", 1},      {kPoll, DIC_ERR_START_FAILED, "", 1},
      {kPoll, DIC_ERR_START_FAILED, "", 1},   {kPoll, DIC_ERR_NO_REPLY, "", 0},
  };
  int n = 0;
  for (const Step& s : steps) {
    DIC_SEND_RES_INFO_CFP info{s.error, s.type, static_cast<uint32_t>(std::strlen(s.reply))};
    int changed = -1;
    port.UpdateStatus(info, s.reply, &changed);
    EXPECT_EQ(changed, s.changed) << "step " << n;
    ++n;
  }
}

TEST(PortQueueStatus, MonitorTextsMustHoldBothTexts) {
  CPortManage port;
  auto block = [](std::vector<uint32_t> lengths, const std::string& text) {
    std::vector<uint8_t> b;
    size_t at = 0;
    for (uint32_t n : lengths) {
      b.insert(b.end(), reinterpret_cast<uint8_t*>(&n), reinterpret_cast<uint8_t*>(&n) + 4);
      b.insert(b.end(), text.begin() + static_cast<std::ptrdiff_t>(std::min(at, text.size())),
               text.begin() + static_cast<std::ptrdiff_t>(std::min(at + n, text.size())));
      at += n;
    }
    return b;
  };
  EXPECT_EQ(port.SetMonitorTexts(block({3, 3}, "MF1PS0").data(), 14), 1);
  EXPECT_EQ(port.SetMonitorTexts(block({0, 0}, "").data(), 8), 1);
  EXPECT_EQ(port.SetMonitorTexts(block({3, 9}, "MF1PS0").data(), 14), 0) << "the second runs past the block";
  EXPECT_EQ(port.SetMonitorTexts(block({3}, "MF1").data(), 7), 0) << "no second text";
  EXPECT_EQ(port.SetMonitorTexts(nullptr, 0), 0);
}

// What the printer manager was given.
struct Routed {
  uint32_t portDataId = 0, msgId = 0, dicError = 0;
  int changed = 0;
  std::string reply;
  DIC_SEND_PROGRESS_INFO_CFP progress{};
};

class Receiver : public CPortDataReceiver {
 public:
  int OnReceivePortData(uint32_t portDataId, const CPortDataObject& answer, int changed) override {
    Routed r;
    r.portDataId = portDataId;
    r.msgId = answer.MsgId();
    r.changed = changed;
    const CDICDataCfp* data = answer.Message().Data();
    const DIC_SEND_RES_INFO_CFP* send = nullptr;
    std::string_view reply;
    if (ReadPortSendRes(answer.Message(), send, reply)) {
      r.dicError = send->dwDicError;
      r.reply.assign(reply);
    } else if (const auto* p = data ? data->ProgressInfo() : nullptr) {
      r.progress = *p;
    } else if (const auto* o = data ? data->OpenResInfo() : nullptr) {
      r.dicError = o->dwDicError;
    }
    routed.push_back(r);
    if (onRoute) onRoute(r);
    return 1;
  }
  void SuspendNotices() override { ++suspended; }

  std::vector<Routed> routed;
  std::function<void(const Routed&)> onRoute;
  int suspended = 0;
};

std::vector<uint8_t> TransferData(uint32_t transferType, const std::string& bytes) {
  std::vector<uint8_t> data(kTransferBytesAt, 0);
  std::memcpy(data.data(), "TESTPC0001", 10);
  const uint32_t length = static_cast<uint32_t>(bytes.size());
  std::memcpy(data.data() + kTransferTypeAt, &transferType, 4);
  std::memcpy(data.data() + kTransferLengthAt, &length, 4);
  data.insert(data.end(), bytes.begin(), bytes.end());
  return data;
}

class PortQueueTest : public DeviceTest {
 protected:
  void startPort(CCfplibIf* worker = nullptr) {
    ASSERT_NO_FATAL_FAILURE(start());
    port = std::make_unique<CPortManage>();
    event = port->Create(&receiver, worker ? worker : executor.get());
    ASSERT_NE(event, nullptr);
  }
  void TearDown() override {
    port.reset();
    refusing.reset();
    DeviceTest::TearDown();
  }
  // Runs the main thread's part until `done` (at most 30 s).
  bool Pump(const std::function<bool()>& done) {
    return testkit::waitUntil([&] {
      plat::ipc::wait(*event, 20);
      while (port->ReceiveData()) {
      }
      port->CheckAnswerTimeout();
      return done();
    }, std::chrono::seconds(30));
  }
  uint32_t Request(uint32_t msgId, uint32_t session, const std::vector<uint8_t>& data = {}) {
    PortToolRequest r;
    r.dwMsgId = msgId;
    r.dwSessionId = session;
    r.dwReqId = 100 + session;
    r.pData = data.data();
    r.dwDataSize = data.size();
    return port->RequestSendData(r) ? r.dwPortDataId : 0;
  }
  bool Answered(uint32_t portDataId) const {
    for (const Routed& r : receiver.routed)
      if (r.portDataId == portDataId && r.msgId != L_DIC_MSG_PORT_SEND_PROGRESS) return true;
    return false;
  }
  size_t DeviceCommands() {
    return dev([](devsim::MfpDeviceState& s) { return s.commands.size(); });
  }

  // An executor of another port: it refuses every request without an
  // answer.
  std::unique_ptr<CCfplibIf> refusing;
  std::unique_ptr<CPortManage> port;
  plat::ipc::Event* event = nullptr;
  Receiver receiver;
};

TEST_F(PortQueueTest, OneRequestAtATimeAndProgressDoesNotReleaseIt) {
  ASSERT_NO_FATAL_FAILURE(startPort());
  uint32_t open = 0;
  ASSERT_EQ(port->OpenPort(500, 7, &open), 1);
  ASSERT_NE(open, 0u);
  ASSERT_TRUE(Pump([&] { return Answered(open); }));
  EXPECT_EQ(receiver.routed[0].dicError, DIC_ERR_SUCCESS);
  // Started: no request; a larger interval does not raise the smaller one.
  uint32_t again = 99;
  EXPECT_EQ(port->OpenPort(2000, 7, &again), 1);
  EXPECT_EQ(again, 0u);
  EXPECT_EQ(port->DummyReadInterval(), 500u);

  const std::string journal(100000, 'j');
  dev([&](devsim::MfpDeviceState& s) { s.textObjects["JOURNAL"] = journal + "\r\n"; });
  const std::string upload = "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=JOURNAL";
  // Transfer type 0x12: open type 32 with progress.
  const uint32_t first = Request(MSG_ID_PRN_DCTRANSFER_REQ, 7, TransferData(0x12, MfpCommand(upload)));
  const uint32_t second = Request(MSG_ID_PRN_DCTRANSFER_REQ, 8, TransferData(1, MfpCommand("@MFP INFO ID")));
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(port->Queued(), 2u);
  int progress = 0;
  receiver.onRoute = [&](const Routed& r) {
    if (r.msgId != L_DIC_MSG_PORT_SEND_PROGRESS) return;
    ++progress;
    EXPECT_EQ(r.portDataId, first);
    EXPECT_TRUE(port->InFlight());
    EXPECT_LE(DeviceCommands(), 1u) << "the second request waits";
  };
  ASSERT_TRUE(Pump([&] { return Answered(second); }));
  EXPECT_GE(progress, 4);  // the start, the first chunk, two steps of 32,768 bytes read
  ASSERT_GE(receiver.routed.size(), 3u);
  const Routed& a = receiver.routed[receiver.routed.size() - 2];
  const Routed& b = receiver.routed.back();
  EXPECT_EQ(a.portDataId, first);
  EXPECT_EQ(a.dicError, DIC_ERR_SUCCESS);
  EXPECT_TRUE(a.reply == upload + "\r\nCODE=M0000\r\n" + journal + "\r\n\f");
  EXPECT_EQ(b.portDataId, second);
  EXPECT_EQ(b.reply, "@MFP INFO ID\r\n\"NORVALENT MFP\"\r\n\f");
  EXPECT_EQ(executor->DummyReadInterval(), 500u);
  chain.fax->with([](devsim::FaxState& s) {
    // The journal went over a channel of data format 15.
    EXPECT_EQ(s.channels[1].openParams, (std::vector<uint8_t>{0, 0, 0, 0x80, 2, 0}));
  });
  EXPECT_EQ(port->Queued(), 0u);
  EXPECT_FALSE(port->InFlight());
}

TEST_F(PortQueueTest, ADroppedSessionLosesItsAnswerAndTheNextRequestGoes) {
  ASSERT_NO_FATAL_FAILURE(startPort());
  // The first reply is ready only after the first dummy read (3,000 ms).
  dev([](devsim::MfpDeviceState& s) { s.replyDelayMs = 300; });
  const uint32_t first = Request(MSG_ID_PRN_DCTRANSFER_REQ, 1, TransferData(1, MfpCommand("@MFP INFO ID")));
  const uint32_t second = Request(MSG_ID_PRN_DCTRANSFER_REQ, 2, TransferData(1, MfpCommand("@MFP INFO PAGECOUNT")));
  ASSERT_TRUE(Pump([&] { return DeviceCommands() == 1; }));
  dev([](devsim::MfpDeviceState& s) { s.replyDelayMs = 0; });
  port->DropSessionData(1);
  EXPECT_EQ(port->Queued(), 1u);
  EXPECT_TRUE(port->InFlight());
  ASSERT_TRUE(Pump([&] { return Answered(second); }));
  ASSERT_EQ(receiver.routed.size(), 1u) << "nothing for the dropped session";
  EXPECT_EQ(receiver.routed[0].reply, "@MFP INFO PAGECOUNT\r\nPAGECOUNT=0\r\n\f");
  EXPECT_FALSE(Answered(first));
  EXPECT_TRUE(trace.Contains("no request waits; dropped"));
}

TEST_F(PortQueueTest, StatusAnswersTellChangesAndLibraryFailuresStopThePolling) {
  ASSERT_NO_FATAL_FAILURE(startPort());
  auto poll = [&](uint32_t msgId) {
    const uint32_t id = Request(msgId, 3);
    EXPECT_TRUE(Pump([&] { return Answered(id); }));
    return receiver.routed.back();
  };
  EXPECT_EQ(poll(MSG_ID_PRN_STAT_CNG_NOTICE).changed, 1);
  EXPECT_EQ(poll(MSG_ID_PRN_STAT_CNG_NOTICE).changed, 0);
  EXPECT_EQ(poll(MSG_ID_PRN_STAT_GET_REQ).changed, 0);
  dev([](devsim::MfpDeviceState& s) { s.statusLines = "CODE=M1100\r\n"; });
  EXPECT_EQ(poll(MSG_ID_PRN_STAT_CNG_NOTICE).changed, 1);
  mfp->refuseOpens(-24);
  for (int i = 0; i < 2; ++i) {
    const Routed r = poll(MSG_ID_PRN_STAT_CNG_NOTICE);
    EXPECT_EQ(r.dicError, 0x40024u);
    EXPECT_EQ(r.changed, 1) << "no reply to compare";
  }
  EXPECT_EQ(receiver.suspended, 2);
  mfp->allowOpens();
  mfp->refuseOpens(-1);
  const Routed busy = poll(MSG_ID_PRN_STAT_CNG_NOTICE);
  EXPECT_EQ(busy.dicError, DIC_ERR_SUCCESS);
  EXPECT_NE(busy.reply.find("CODE=MS900"), std::string::npos);
  EXPECT_EQ(receiver.suspended, 2);
  // The monitor's keys travel with the status requests.
  mfp->allowOpens();
  dev([](devsim::MfpDeviceState& s) { s.statusLines = "CODE=M1000\r\nCODE1=PS001\r\n"; });
  const uint8_t keys[] = {0, 0, 0, 0, 3, 0, 0, 0, 'P', 'S', '0'};
  ASSERT_EQ(port->SetMonitorTexts(keys, sizeof keys), 1);
  EXPECT_EQ(poll(MSG_ID_PRN_STAT_CNG_NOTICE).dicError, DIC_ERR_SUCCESS);
  const Routed asleep = poll(MSG_ID_PRN_STAT_CNG_NOTICE);
  EXPECT_EQ(asleep.dicError, DIC_ERR_POWER_SAVE);
  EXPECT_EQ(asleep.changed, 0);
}

TEST_F(PortQueueTest, RequestsTheWorkerCannotAnswerEndAtOnceWithAnErrorAnswer) {
  refusing = std::make_unique<CCfplibIf>("LPT2");
  ASSERT_NO_FATAL_FAILURE(startPort(refusing.get()));
  uint32_t open = 0;
  ASSERT_EQ(port->OpenPort(0, 1, &open), 1);
  const uint32_t status = Request(MSG_ID_PRN_STAT_GET_REQ, 1);
  ASSERT_TRUE(Pump([&] { return Answered(status); }));
  ASSERT_EQ(receiver.routed.size(), 2u);
  EXPECT_EQ(receiver.routed[0].portDataId, open);
  EXPECT_EQ(receiver.routed[0].msgId, L_DIC_MSG_PORT_OPEN_RES);
  EXPECT_EQ(receiver.routed[0].dicError, DIC_ERR_NO_REPLY);
  EXPECT_EQ(receiver.routed[1].msgId, L_DIC_MSG_PORT_SEND_RES);
  EXPECT_EQ(receiver.routed[1].dicError, DIC_ERR_NO_REPLY);
  EXPECT_FALSE(port->InFlight());
}

TEST_F(PortQueueTest, AHungWorkerIsAnsweredAfterTheTimeOutAndItsLateAnswerIsDropped) {
  options.numbers["Command Timer"] = 10;
  ASSERT_NO_FATAL_FAILURE(startPort());
  uint32_t open = 0;
  ASSERT_EQ(port->OpenPort(0, 1, &open), 1);
  ASSERT_TRUE(Pump([&] { return Answered(open); }));
  ASSERT_EQ(receiver.routed.back().dicError, DIC_ERR_SUCCESS);
  // Two seconds: longer than any single exchange with the device.
  port->SetAnswerTimeout(2000);
  // Another job of the process holds the protocol: the channel open waits.
  plat::Library faxProto = plat::Library::load(chain.folder(kFaxProtoName));
  auto table = faxProto.function<faxproto::MfpGetTableAddressFn>("MfpGetTableAddress");
  ASSERT_NE(table, nullptr);
  std::atomic_ref<uint8_t> busy(table()->port.JobActive);
  busy.store(1);
  const uint32_t first = Request(MSG_ID_PRN_STAT_GET_REQ, 1);
  const uint32_t second = Request(MSG_ID_PRN_DCTRANSFER_REQ, 2, TransferData(1, MfpCommand("@MFP INFO ID")));
  ASSERT_TRUE(Pump([&] { return Answered(first); }));
  EXPECT_EQ(receiver.routed.back().dicError, DIC_ERR_NO_REPLY);
  EXPECT_TRUE(port->InFlight()) << "the worker is still at it";
  EXPECT_EQ(DeviceCommands(), 0u);
  busy.store(0);
  ASSERT_TRUE(Pump([&] { return Answered(second); }));
  EXPECT_EQ(receiver.routed.back().reply, "@MFP INFO ID\r\n\"NORVALENT MFP\"\r\n\f");
  EXPECT_EQ(receiver.routed.size(), 3u) << "the late status answer went to nobody";
  EXPECT_EQ(dev([](devsim::MfpDeviceState& s) { return s.commands; }),
            (std::vector<std::string>{"@MFP INFO STATUS", "@MFP INFO ID"}));
}

}  // namespace
}  // namespace datakeeper::testing
