// The status monitor's messages byte for byte and its reading of replies,
// against a stand-in service that records each request, answers it as the
// test says and sends messages of its own.
#include <sentinel/printer_data.h>
#include <sentinel/trace.h>

#include <conduit/CliSvr.h>
#include <conduit/IpcMsg.h>

#include <plat/ipc.h>
#include <plat/message.h>

#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

using sentinel::CPrinterData;
using sentinel::kConfigCommand;
using sentinel::kPrinterDataBadConStart;
using sentinel::kPrinterDataOk;
using sentinel::kPrinterDataQuit;
using sentinel::kPrinterDataReplyTimeOut;
using sentinel::kPrinterDataServiceError;
using sentinel::kTextListCommand;
using sentinel::PRINTER_DATA_RECV_CONFIG;
using sentinel::PRINTER_DATA_RECV_ERROR;
using sentinel::PRINTER_DATA_RECV_FATAL;
using sentinel::PRINTER_DATA_RECV_ID;
using sentinel::PRINTER_DATA_RECV_NONE;
using sentinel::PRINTER_DATA_RECV_PAGECOUNT;
using sentinel::PRINTER_DATA_RECV_STATUS;
using sentinel::PrinterInfoData;
using sentinel::PrinterStatusEntry;
using sentinel::SetTraceHook;
using Bytes = std::vector<uint8_t>;

const std::string kUel = "\x1b%-12345X";
const char* kServer = "Sentinel.Test.Service";

// Little-endian bytes written field by field.
struct W {
  Bytes b;
  W& u16(uint16_t v) { return put(&v, 2); }
  W& u32(uint32_t v) { return put(&v, 4); }
  W& s(std::string_view t) { return put(t.data(), t.size()); }
  W& zeros(size_t n) {
    b.resize(b.size() + n, 0);
    return *this;
  }
  W& name(std::string_view n) { return s(n).zeros(21 - n.size()); }
  W& put(const void* p, size_t n) {
    b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    return *this;
  }
};

// A request's head as the monitor writes it.
W Head(uint32_t session, uint32_t msgId, uint32_t reqId, uint32_t dataLen) {
  W w;
  w.s("RQTNMMFD").u32(session).u32(msgId).u32(reqId).u16(1).u16(3).u32(dataLen);
  return w;
}

// A reply of the service to a request: the request's session and request id.
Bytes Reply(const IPC_MSG_HEAD& head, uint32_t msgId, const Bytes& data) {
  W w;
  w.s("RQTNMMFD").u32(head.dwSessionId).u32(msgId).u32(head.dwReqId).u16(3).u16(head.wFromKind);
  w.u32(static_cast<uint32_t>(data.size())).put(data.data(), data.size());
  return w.b;
}

// A status message: flag 1 with dwErrInfo and the text.
Bytes StatusData(const std::string& text, uint32_t err = 0) {
  return W().name("PRN0001").u32(1).u32(err).u32(static_cast<uint32_t>(text.size())).s(text).b;
}

class StandInService {
 public:
  using Answer = std::function<std::vector<Bytes>(const IPC_MSG_HEAD& head, const Bytes& request)>;
  explicit StandInService(Answer answer) : server_(kServer, 1 << 20), answer_(std::move(answer)) {
    EXPECT_EQ(plat::ipc::Event::create(INPROCESS_EVENT_NAME, plat::ipc::Event::Reset::Manual, true, ready_),
              plat::ipc::Result::Ok);
    EXPECT_EQ(server_.InitReceiver(), 1);
    EXPECT_EQ(server_.StartAccept(4), 1);
    server_.SetRecvTimeout(20);
    thread_ = std::thread([this] { Serve(); });
  }
  ~StandInService() {
    stop_ = true;
    thread_.join();
    server_.StopAccept();
  }
  std::vector<Bytes> Requests() {
    std::lock_guard<std::mutex> g(lock_);
    return requests_;
  }
  // Sends a message of the service's own to the last client that spoke.
  void Push(Bytes message) {
    std::lock_guard<std::mutex> g(lock_);
    pushed_.push_back(std::move(message));
  }
  // Stops answering and ends the readiness.
  void Stop() { ready_.reset(); }

 private:
  void Serve() {
    Bytes buffer(1 << 20);
    uint32_t client = 0;
    while (!stop_) {
      std::vector<Bytes> out;
      uint32_t length = 0, sender = 0;
      if (server_.Recv(buffer.data(), static_cast<uint32_t>(buffer.size()), &length, &sender)) {
        const Bytes request(buffer.begin(), buffer.begin() + length);
        IPC_MSG_HEAD head{};
        if (IpcMsgReadHead(request.data(), request.size(), head)) {
          client = sender;
          {
            std::lock_guard<std::mutex> g(lock_);
            requests_.push_back(request);
          }
          out = answer_(head, request);
        }
      }
      {
        std::lock_guard<std::mutex> g(lock_);
        if (client) out.insert(out.end(), pushed_.begin(), pushed_.end()), pushed_.clear();
      }
      for (const Bytes& m : out) server_.Send(client, m.data(), static_cast<uint32_t>(m.size()));
    }
  }

  plat::ipc::Event ready_;
  IPCServer server_;
  Answer answer_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<Bytes> requests_;
  std::vector<Bytes> pushed_;
};

class PrinterWireTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    SetTraceHook([this](const std::string& t) {
      std::lock_guard<std::mutex> g(traceLock);
      trace.push_back(t);
    });
    data.SetServerName(kServer);
    data.SetTimes({5, 10, 5000, 0, 5000});
    data.SetDevice({"MFP", 1, "COM1", ""});
  }
  void TearDown() override {
    data.IpcDisconnect();
    service.reset();
    SetTraceHook({});
    SuiteRootTest::TearDown();
  }

  void StartService() {
    service = std::make_unique<StandInService>(
        [this](const IPC_MSG_HEAD& head, const Bytes& request) { return Sound(head, request); });
  }
  void Register() {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_TRUE(data.IpcConnect());
    ASSERT_TRUE(data.ConStart());
    ASSERT_TRUE(data.PrnReg(30));
  }
  size_t TraceCount(const std::string& text) {
    std::lock_guard<std::mutex> g(traceLock);
    return static_cast<size_t>(std::count_if(trace.begin(), trace.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // The next message ReceivePolling takes.
  int Poll() {
    int r = PRINTER_DATA_RECV_NONE;
    EXPECT_TRUE(testkit::waitUntil([&] { return (r = data.ReceivePolling()) != PRINTER_DATA_RECV_NONE; }));
    return r;
  }

  // A sound service: session 7, the device "PRN0001"; each reply can be cut
  // short (cut), carry an error word (err), or come after messages of the
  // service's own (before).
  std::vector<Bytes> Sound(const IPC_MSG_HEAD& head, const Bytes& request) {
    std::lock_guard<std::mutex> g(answerLock);
    if (silent) return {};
    Bytes reply;
    uint32_t replyId = 0;
    const uint32_t e = err.count(head.dwMsgId) ? err[head.dwMsgId] : 0;
    switch (head.dwMsgId) {
      case MSG_ID_CON_START_REQ: replyId = MSG_ID_CON_START_RES, reply = W().u32(1).u32(0x10000).u32(7).u32(e).b; break;
      case MSG_ID_CON_END_REQ: replyId = MSG_ID_CON_END_RES, reply = W().u32(e).b; break;
      case MSG_ID_PRN_REG_REQ: replyId = MSG_ID_PRN_REG_RES, reply = W().name("PRN0001").u32(1).u32(e).b; break;
      case MSG_ID_PRN_DEL_REQ: replyId = MSG_ID_PRN_DEL_RES, reply = W().name("PRN0001").u32(e).b; break;
      case MSG_ID_PRN_MON_START_REQ: replyId = MSG_ID_PRN_MON_START_RES, reply = W().name("PRN0001").u32(e).b; break;
      case MSG_ID_PRN_MON_ITVL_SET_REQ:
        replyId = MSG_ID_PRN_MON_ITVL_SET_RES, reply = W().name("PRN0001").u32(e).u32(1).u32(5000).u32(0).b;
        break;
      case MSG_ID_PRN_STAT_GET_REQ: replyId = MSG_ID_PRN_STAT_GET_RES, reply = StatusData(statusText, e); break;
      case MSG_ID_SEND_MSG_CANCEL_REQ: replyId = MSG_ID_SEND_MSG_CANCEL_RES, reply = W().u32(e).b; break;
      case MSG_ID_PRN_DCTRANSFER_REQ: {
        const std::string command(request.begin() + 57, request.end());
        const std::string line = command.substr(kUel.size(), command.size() - 2 * kUel.size() - 2);
        const std::string text = line + "\r\n" + (transferLines.count(line) ? transferLines[line] : "") + "\f";
        replyId = MSG_ID_PRN_DCTRANSFER_RES;
        reply = W().name("PRN0001").u32(e).u32(static_cast<uint32_t>(text.size())).s(text).b;
        break;
      }
      default: return {};
    }
    std::vector<Bytes> out;
    if (auto b = before.find(head.dwMsgId); b != before.end()) {  // once
      out = std::move(b->second);
      before.erase(b);
    }
    Bytes whole = Reply(head, replyId, reply);
    whole.resize(whole.size() - std::min(whole.size(), cut.count(replyId) ? cut[replyId] : 0));
    out.push_back(std::move(whole));
    return out;
  }

  std::mutex answerLock, traceLock;
  bool silent = false;
  std::map<uint32_t, size_t> cut;
  std::map<uint32_t, uint32_t> err;
  std::map<uint32_t, std::vector<Bytes>> before;
  std::string statusText = "@MFP INFO STATUS\r\nCODE=M1000\r\nONLINE=TRUE\r\n\f";
  std::map<std::string, std::string> transferLines = {
      {"@MFP INFO ID", "\"NORVALENT MFP\"\r\n"},
      {std::string(kConfigCommand), "CODE=M0000\r\nTRAY1=A4\r\n"},
      {"@MFP INFO PAGECOUNT", "PAGECOUNT=12\r\n"},
      {std::string(kTextListCommand), "CODE=M0000\r\nOBJ=Mfpsts.cfg SIZE=5\r\n"},
  };
  std::vector<std::string> trace;
  std::unique_ptr<StandInService> service;
  CPrinterData data;
};

TEST_F(PrinterWireTest, TheStartAndStopSequenceSendsEveryRequestByteForByte) {
  ASSERT_NO_FATAL_FAILURE(Register());
  EXPECT_EQ(data.SessionId(), 7u);
  EXPECT_EQ(data.PrnName(), "PRN0001");
  EXPECT_TRUE(data.GetInfoID());
  EXPECT_EQ(data.m_PrinterInfoData.ID.text, "NORVALENT MFP");
  EXPECT_TRUE(data.GetInfoConfig());
  EXPECT_TRUE(data.GetInfoPageCount());
  EXPECT_EQ(data.m_PrinterInfoData.PageCount.count, 12u);
  bool found = false;
  EXPECT_TRUE(data.FindTextObject("Mfpsts.cfg", found));
  EXPECT_TRUE(found);
  EXPECT_TRUE(data.MonItvlSet(5000, {"@MFP INFO STATUS"}));
  EXPECT_TRUE(data.MonStart("M1500", "M1010"));
  EXPECT_TRUE(data.GetInfoStatus());
  EXPECT_TRUE(data.m_PrinterInfoData.Status.online);
  EXPECT_TRUE(data.RequestInfoStatus());
  EXPECT_EQ(data.m_PrinterInfoData.Status.dwReqID, 10u);
  EXPECT_TRUE(data.SendMsgCancel(MSG_ID_PRN_STAT_GET_REQ, 10));
  EXPECT_TRUE(data.PrnDel());
  EXPECT_TRUE(data.ConEnd());
  EXPECT_TRUE(data.IpcDisconnect());

  auto transfer = [](uint32_t reqId, const std::string& line) {
    const std::string command = kUel + line + "\r\n" + kUel;
    const auto n = static_cast<uint32_t>(command.size());
    return Head(7, 32, reqId, 29 + n).name("PRN0001").u32(1).u32(n).s(command).b;
  };
  const std::string item = kUel + "@MFP INFO STATUS" + kUel;
  const std::vector<Bytes> expected = {
      Head(0, 1, 1, 8).u32(1).u32(0x10000).b,
      Head(7, 16, 2, 264).u32(1).zeros(256).u32(30).b,
      transfer(3, "@MFP INFO ID"),
      transfer(4, "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=CONFIG"),
      transfer(5, "@MFP INFO PAGECOUNT"),
      transfer(6, "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT EXT=CFG"),
      Head(7, 48, 7, 69).name("PRN0001").u32(1).u32(5000).u16(1).u16(34).s(item).zeros(2).b,
      Head(7, 64, 8, 43).name("PRN0001").u32(1).u32(5).s("M1500").u32(5).s("M1010").b,
      Head(7, 80, 9, 25).name("PRN0001").u32(0).b,
      Head(7, 80, 10, 25).name("PRN0001").u32(0).b,
      Head(7, 0x10000010, 11, 8).u32(80).u32(10).b,
      Head(7, 18, 12, 21).name("PRN0001").b,
      Head(7, 3, 13, 1).zeros(1).b,
  };
  // In order of request ids: an express message (the cancel, the
  // deregistration) may overtake one that the service has not read yet.
  std::vector<Bytes> sent = service->Requests();
  std::stable_sort(sent.begin(), sent.end(), [](const Bytes& a, const Bytes& b) { return a[16] < b[16]; });
  ASSERT_EQ(sent.size(), expected.size());
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], expected[i]) << "request " << i + 1;
  EXPECT_EQ(sent[2].size(), 89u);
  EXPECT_EQ(sent[6].size(), 97u);
  // The dumps show the heads and the command texts.
  EXPECT_EQ(TraceCount("CPrinterData::IpcSend() bRet = 1  SessionID = 7 MsgID = 0x00000020 ReqID = 3 SendAppID = "
                       "0x0001 ReceiveAppID = 0x0003 DataLength = 61"),
            1u);
  EXPECT_EQ(TraceCount("\tMFP = \"" + kUel + "@MFP INFO ID\r\n"), 1u);
  EXPECT_EQ(TraceCount("\tMsgID = 0x00000050 ReqID = 10"), 1u);
}

TEST_F(PrinterWireTest, RegistrationsByDeviceKindAndByName) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  ASSERT_TRUE(data.IpcConnect());
  ASSERT_TRUE(data.ConStart());
  const struct {
    uint32_t type;
    const char* address;
    bool sent;
  } cases[] = {
      {2, "192.168.1.20", true}, {2, "255.255.255.255", false}, {2, "printer.local", false},
      {2, "", false},            {3, "192.168.1.20", false},    {0, "", false},
  };
  size_t requests = service->Requests().size();
  for (const auto& c : cases) {
    data.SetDevice({"MFP", c.type, "", c.address});
    EXPECT_EQ(data.PrnReg(0x01020304), c.sent) << c.type << " " << c.address;
    const std::vector<Bytes> sent = service->Requests();
    ASSERT_EQ(sent.size(), requests + (c.sent ? 1 : 0)) << c.address;
    if (c.sent) {
      EXPECT_EQ(sent.back(), Head(7, 16, static_cast<uint32_t>(requests + 1), 268)
                                 .u32(2).zeros(256).u32(0x01020304).put("\xc0\xa8\x01\x14", 4).b);
      EXPECT_EQ(sent.back().size(), 296u);
    }
    requests = sent.size();
  }
  EXPECT_EQ(TraceCount("CSoketUtil::Inet_Addr 255.255.255.255 は不正です。"), 1u);
  EXPECT_EQ(TraceCount("CSoketUtil::Inet_Addr printer.local は不正です。"), 1u);

  EXPECT_TRUE(data.PrnRegName("Front desk", 30));
  EXPECT_EQ(service->Requests().back(), Head(7, 16, 3, 264).u32(1).s("Front desk").zeros(246).u32(30).b);
  const std::string longName(300, 'n');
  EXPECT_TRUE(data.PrnRegName(longName, 30));
  EXPECT_EQ(service->Requests().back(), Head(7, 16, 4, 264).u32(1).s(longName.substr(0, 256)).u32(30).b);
}

TEST_F(PrinterWireTest, ARepliesOneByteShortOfItsLayoutDoesNotParse) {
  ASSERT_NO_FATAL_FAILURE(Register());
  const struct {
    const char* what;
    uint32_t replyId;
    std::function<bool()> op;
  } cases[] = {
      {"ConStart", MSG_ID_CON_START_RES, [&] { return data.ConStart(); }},
      {"PrnReg", MSG_ID_PRN_REG_RES, [&] { return data.PrnReg(30); }},
      {"MonItvlSet", MSG_ID_PRN_MON_ITVL_SET_RES, [&] { return data.MonItvlSet(5000, {}); }},
      {"MonStart", MSG_ID_PRN_MON_START_RES, [&] { return data.MonStart("", ""); }},
      {"GetInfoID", MSG_ID_PRN_DCTRANSFER_RES, [&] { return data.GetInfoID(); }},
      {"GetInfoStatus", MSG_ID_PRN_STAT_GET_RES, [&] { return data.GetInfoStatus(); }},
      {"PrnDel", MSG_ID_PRN_DEL_RES, [&] { return data.PrnDel(); }},
      {"ConEnd", MSG_ID_CON_END_RES, [&] { return data.ConEnd(); }},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard<std::mutex> g(answerLock);
      cut[c.replyId] = 1;
    }
    EXPECT_FALSE(c.op()) << c.what;
    EXPECT_EQ(data.Result(), kPrinterDataOk) << c.what;
    {
      std::lock_guard<std::mutex> g(answerLock);
      cut.clear();
    }
    EXPECT_TRUE(c.op()) << c.what << " at its full length";
  }
  EXPECT_FALSE(data.IsRegistered());
  EXPECT_FALSE(data.IsSessionOpen());
}

TEST_F(PrinterWireTest, ErrorWordsTimeOutsAndTheQuitMessage) {
  ASSERT_NO_FATAL_FAILURE(Register());
  {
    std::lock_guard<std::mutex> g(answerLock);
    err[MSG_ID_PRN_DCTRANSFER_REQ] = IPC_ERR_BUSY_STATUS;
  }
  EXPECT_FALSE(data.GetInfoPageCount());
  EXPECT_EQ(data.Result(), kPrinterDataServiceError);
  EXPECT_EQ(data.ErrInfo(), IPC_ERR_BUSY_STATUS);
  EXPECT_TRUE(data.GetInfoStatus());  // clears both first
  EXPECT_EQ(data.Result(), kPrinterDataOk);
  EXPECT_EQ(data.ErrInfo(), 0u);

  // A session reply without the version word.
  data.IpcDisconnect();
  service = nullptr;
  service = std::make_unique<StandInService>([](const IPC_MSG_HEAD& head, const Bytes&) {
    return std::vector<Bytes>{Reply(head, MSG_ID_CON_START_RES, W().u32(1).u32(0x20000).u32(7).u32(0).b)};
  });
  ASSERT_TRUE(data.IpcConnect());
  EXPECT_FALSE(data.ConStart());
  EXPECT_EQ(data.Result(), kPrinterDataBadConStart);

  {
    std::lock_guard<std::mutex> g(answerLock);
    silent = true;
  }
  data.IpcDisconnect();
  service = nullptr;
  service = std::make_unique<StandInService>(
      [this](const IPC_MSG_HEAD& head, const Bytes& request) { return Sound(head, request); });
  ASSERT_TRUE(data.IpcConnect());
  data.SetTimes({5, 10, 5000, 0, 200});
  EXPECT_FALSE(data.GetInfoID());
  EXPECT_EQ(data.Result(), kPrinterDataReplyTimeOut);

  // Closing while a request waits: the wait ends and the quit message stays.
  plat::message::postQuitMessage(3);
  EXPECT_FALSE(data.GetInfoID());
  EXPECT_EQ(data.Result(), kPrinterDataQuit);
  plat::message::Msg msg;
  ASSERT_TRUE(plat::message::peekMessage(msg, plat::message::Peek::Remove));
  EXPECT_EQ(msg.message, plat::message::WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(PrinterWireTest, OnceTheProgramEndsNoWaitLastsItsWindow) {
  ASSERT_NO_FATAL_FAILURE(Register());
  {
    std::lock_guard<std::mutex> g(answerLock);
    silent = true;
  }
  // Windows far longer than the test may take.
  data.SetTimes({5, 10, 5000, 0, 600000, 250, 100});
  data.EndWaits();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(data.GetInfoID());  // with the pump
  EXPECT_EQ(data.Result(), kPrinterDataQuit);
  EXPECT_FALSE(data.PrnDel());  // without it
  EXPECT_EQ(data.Result(), kPrinterDataQuit);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300));
}

TEST_F(PrinterWireTest, WithoutTheServiceConnectingFailsAfterFiveTriesAndNothingIsSent) {
  EXPECT_FALSE(data.IpcConnect());
  EXPECT_EQ(TraceCount("WaitDataKeeperInProcess OpenEvent failed!"), 5u);
  EXPECT_FALSE(data.ConStart());
  EXPECT_FALSE(data.RequestInfoStatus());
  EXPECT_FALSE(data.PrnDel());
  EXPECT_FALSE(data.IpcDisconnect());
  EXPECT_EQ(data.ReceivePolling(), PRINTER_DATA_RECV_NONE);
}

TEST_F(PrinterWireTest, MessagesThatArriveDuringAWaitAreKeptForPolling) {
  ASSERT_NO_FATAL_FAILURE(Register());
  const IPC_MSG_HEAD noticeHead = IpcMsgHead(7, MSG_ID_PRN_STAT_CNG_NOTICE, 20000, 1, 3, 0);
  {
    std::lock_guard<std::mutex> g(answerLock);
    transferLines["@MFP INFO PAGECOUNT"] = "PAGECOUNT=99\r\n";
    // Before the page count's reply comes a status notice with its text.
    before[MSG_ID_PRN_DCTRANSFER_REQ] = {
        Reply(noticeHead, MSG_ID_PRN_STAT_CNG_NOTICE, StatusData("@MFP INFO STATUS\r\nCODE1=M3001\r\n\f"))};
  }
  ASSERT_TRUE(data.RequestInfoPageCount());
  const uint32_t pageCountId = data.m_PrinterInfoData.PageCount.dwReqID;
  // The page count's reply and the notice arrive while the ID is awaited.
  ASSERT_TRUE(testkit::waitUntil([&] { return service->Requests().size() == 3; }));
  EXPECT_TRUE(data.GetInfoID());
  EXPECT_EQ(data.KeptMessages(), 2u);
  EXPECT_EQ(data.ReceivePolling(), PRINTER_DATA_RECV_STATUS);
  EXPECT_EQ(data.m_PrinterInfoData.Status.list, (std::vector<PrinterStatusEntry>{{1, "M3001", ""}}));
  EXPECT_TRUE(data.m_PrinterInfoData.PageCount.bReading);
  EXPECT_EQ(data.ReceivePolling(), PRINTER_DATA_RECV_PAGECOUNT);
  EXPECT_EQ(data.m_PrinterInfoData.PageCount.count, 99u);
  EXPECT_FALSE(data.m_PrinterInfoData.PageCount.bReading);
  EXPECT_EQ(pageCountId, 3u);
  EXPECT_EQ(data.ReceivePolling(), PRINTER_DATA_RECV_NONE);
}

TEST_F(PrinterWireTest, ANoticeWithoutTextAsksForTheStatusInsteadOfEmptyingIt) {
  ASSERT_NO_FATAL_FAILURE(Register());
  ASSERT_TRUE(data.GetInfoStatus());
  const auto known = data.m_PrinterInfoData.Status.list;
  ASSERT_EQ(known.size(), 1u);
  {
    std::lock_guard<std::mutex> g(answerLock);
    statusText = "@MFP INFO STATUS\r\nCODE=M2001\r\nONLINE=TRUE\r\n\f";
  }
  // A notice of 53 bytes with flag 0: no status text.
  service->Push(W().s("RQTNMMFD").u32(7).u32(96).u32(4).u16(1).u16(3).u32(25).name("PRN0001").u32(0).b);
  ASSERT_TRUE(testkit::waitUntil([&] {
    EXPECT_EQ(data.ReceivePolling(), PRINTER_DATA_RECV_NONE);
    return data.m_PrinterInfoData.Status.bReading;
  }));
  EXPECT_EQ(data.m_PrinterInfoData.Status.list, known);
  EXPECT_TRUE(data.m_PrinterInfoData.Status.online);
  ASSERT_TRUE(testkit::waitUntil([&] { return service->Requests().size() == 4; }));
  EXPECT_EQ(service->Requests().back(), Head(7, 80, 4, 25).name("PRN0001").u32(0).b);
  EXPECT_EQ(Poll(), PRINTER_DATA_RECV_STATUS);
  EXPECT_EQ(data.m_PrinterInfoData.Status.list, (std::vector<PrinterStatusEntry>{{0, "M2001", ""}}));
  EXPECT_FALSE(data.m_PrinterInfoData.Status.bReading);
}

TEST_F(PrinterWireTest, PollingTellsRepliesNoticesAndFailuresApart) {
  ASSERT_NO_FATAL_FAILURE(Register());
  const IPC_MSG_HEAD head = IpcMsgHead(7, 0, 500, 1, 3, 0);
  auto transfer = [&](const std::string& text, uint32_t e = 0) {
    return Reply(head, MSG_ID_PRN_DCTRANSFER_RES,
                 W().name("PRN0001").u32(e).u32(static_cast<uint32_t>(text.size())).s(text).b);
  };
  Bytes cutShort = transfer("");
  cutShort.pop_back();
  const struct {
    const char* what;
    Bytes message;
    int code;
  } cases[] = {
      {"id", transfer("@MFP INFO ID\r\n\"X\"\r\n"), PRINTER_DATA_RECV_ID},
      {"config", transfer(std::string(kConfigCommand) + "\r\nCODE=M0000\r\n"), PRINTER_DATA_RECV_CONFIG},
      {"config failed", transfer(std::string(kConfigCommand) + "\r\nCODE=M2001\r\n"), PRINTER_DATA_RECV_ERROR},
      {"page count", transfer("@MFP INFO PAGECOUNT\r\nPAGECOUNT=3\r\n"), PRINTER_DATA_RECV_PAGECOUNT},
      {"other text", transfer("@MFP INFO TONER\r\nCODE=UNDEF\r\n"), PRINTER_DATA_RECV_ERROR},
      {"short", cutShort, PRINTER_DATA_RECV_ERROR},
      {"device busy", transfer("", IPC_ERR_BUSY_STATUS), PRINTER_DATA_RECV_ERROR},
      // A running service's error words are errors (their cause is the device), never its stop.
      {"device layer", transfer("", IPC_ERR_DEVICE), PRINTER_DATA_RECV_ERROR},
      {"library", transfer("", IPC_ERR_LIB_START), PRINTER_DATA_RECV_ERROR},
      {"notice", Reply(head, MSG_ID_PRN_STAT_CNG_NOTICE, StatusData("e\r\nCODE=M1\r\n")), PRINTER_DATA_RECV_STATUS},
      {"notice failed", Reply(head, MSG_ID_PRN_STAT_CNG_NOTICE, StatusData("", IPC_ERR_DEVICE)), PRINTER_DATA_RECV_ERROR},
      {"interval", Reply(head, MSG_ID_PRN_MON_ITVL_SET_RES, W().name("P").u32(0).u32(1).u32(1).u32(0).b),
       PRINTER_DATA_RECV_ERROR},
      {"unknown", Reply(head, 0x1234, {}), PRINTER_DATA_RECV_ERROR},
  };
  for (const auto& c : cases) {
    service->Push(c.message);
    EXPECT_EQ(Poll(), c.code) << c.what;
  }
  // The service gone: polling says so.
  service->Stop();
  EXPECT_EQ(data.ReceivePolling(), PRINTER_DATA_RECV_FATAL);
}

TEST(PrinterSlots, AReplyClearsOnlyTheSlotOfItsKindAndId) {
  CPrinterData data;
  const struct {
    uint32_t msgId, reqId;
    bool cleared;
    int slot;  // 0 ID, 1 Status, 2 Config, 3 PageCount
  } cases[] = {
      {MSG_ID_PRN_DCTRANSFER_RES, 5, true, 0},  {MSG_ID_PRN_DCTRANSFER_RES, 7, true, 2},
      {MSG_ID_PRN_DCTRANSFER_RES, 8, true, 3},  {MSG_ID_PRN_STAT_GET_RES, 6, true, 1},
      {MSG_ID_PRN_DCTRANSFER_RES, 6, false, 1}, {MSG_ID_PRN_STAT_GET_RES, 5, false, 0},
      {MSG_ID_PRN_STAT_CNG_NOTICE, 6, false, 1}, {MSG_ID_PRN_STAT_CNG_NOTICE, 5, false, 0},
  };
  for (const auto& c : cases) {
    PrinterInfoData& d = data.m_PrinterInfoData;
    d.ID.dwReqID = 5, d.Status.dwReqID = 6, d.Config.dwReqID = 7, d.PageCount.dwReqID = 8;
    d.ID.bReading = d.Status.bReading = d.Config.bReading = d.PageCount.bReading = true;
    EXPECT_EQ(data.CheckReceiveReqID(c.msgId, c.reqId), c.cleared) << c.msgId << " " << c.reqId;
    const bool reading[] = {d.ID.bReading, d.Status.bReading, d.Config.bReading, d.PageCount.bReading};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(reading[i], !(c.cleared && i == c.slot)) << c.msgId << " " << c.reqId;
  }
}

}  // namespace
