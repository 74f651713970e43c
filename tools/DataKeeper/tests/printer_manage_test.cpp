// The printer manager in one process over a port double: registrations and
// the device name, the off-line lock, status notices and their interval,
// transfers with progress, and the error mapping.
#include "protocol_fixture.h"

namespace datakeeper::testing {
namespace {

TEST(PrinterErrorMapping, DicWordsBecomeTheAnswersErrorWords) {
  using P = CPrinterManage;
  struct Row {
    uint32_t dic, general, reg, del, send;
  } rows[] = {
      {DIC_ERR_SUCCESS, 0, 0, 0, 0},
      {DIC_ERR_NO_REPLY, 0x40000, 0x40000, 0x40000, 0x40000},
      {DIC_ERR_STATUS_UNPARSED, 0x30000, 0x30000, 0x30000, 0x30000},
      {DIC_ERR_BROKEN_OFF, 0x30000, 0x30000, 0x30000, 0x30000},
      {DIC_ERR_START_FAILED, 0x10000, 0x10000, 0x10000, 0x10000},
      {DIC_ERR_END_FAILED, 0x30000, 0x30000, 0x30000, 0x30000},
      {0x40001, 0x20001, 0x20001, 0x20001, 0x20001},
      {0x40002, 0x20002, 0x20002, 0x20002, 0x20002},
      {0x40003, 0x20003, 0x20003, 0x20003, 0x20003},
      {0x40004, 0x20000, 0x20000, 0x20000, 0x20000},
      {0x40021, 0x20004, 0x20004, 0x20004, 0x20004},
      {0x40022, 0x20005, 0x20005, 0x20005, 0x20005},
      {0x40023, 0x20006, 0x20006, 0x20006, 0x20006},
      {0x40024, 0x50000, 0x50000, 0x50000, 0x50000},
      {0x40019, 0x40000, 0x40000, 0x40000, 0x40000},
      {DIC_ERR_OPEN_FAILED, 0x30000, 0x30000, 0x30000, 0x30000},
      {DIC_ERR_CLOSE_FAILED, 0x30000, 0x30000, 0x30000, 0x30000},
      {DIC_ERR_TRANSFER_FAILED, 0x30000, 0x30000, 0x30000, 0x30000},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(P::GetAppMsgErrFromDicErr(r.dic), r.general) << std::hex << r.dic;
    EXPECT_EQ(P::GetPrnRegError(r.dic), r.reg) << std::hex << r.dic;
    EXPECT_EQ(P::GetPrnDelError(r.dic), r.del) << std::hex << r.dic;
    EXPECT_EQ(P::GetSendError(r.dic), r.send) << std::hex << r.dic;
  }
}

class PrinterTest : public ProtocolTest {
 protected:
  // A client with its session.
  struct Tool {
    std::unique_ptr<IPCClient> client;
    uint32_t session = 0;
    uint16_t kind = KIND_SETTING_TOOL;
  };
  Tool Open(uint16_t kind = KIND_SETTING_TOOL) {
    Tool t{Connect(), 0, kind};
    t.session = Start(*t.client);
    return t;
  }
  template <class Record>
  Bytes Ask(Tool& t, uint32_t msgId, const Record& r, const std::string& tail = "") {
    return ProtocolTest::Ask(*t.client, Msg(t.session, msgId, ++m_dwReqId, r, t.kind, tail));
  }
  // The registration answer; the port's open is answered with `dicError`
  // when the library is not started.
  IPC_PRN_REG_RES Reg(Tool& t, uint32_t dicError = DIC_ERR_SUCCESS) {
    IPC_PRN_REG_REQ req{};
    req.dwPrnKind = IPC_PRN_KIND_LOCAL;
    Bytes answer = Ask(t, MSG_ID_PRN_REG_REQ, req);
    if (answer.empty() && port->Last("open")) {
      ReplyOpen(port->Last("open")->portDataId, dicError);
      if (dicError == DIC_ERR_SUCCESS) port->libStarted = true;
      Pass();
      std::vector<Bytes> got = Take(*t.client);
      if (got.size() == 1) answer = got[0];
    }
    return RecordOf<IPC_PRN_REG_RES>(answer);
  }
  template <class Record>
  uint32_t ErrOf(Tool& t, uint32_t msgId, const Record& r, size_t errAt, const std::string& tail = "") {
    const Bytes answer = Ask(t, msgId, r, tail);
    uint32_t err = 0xBAD;
    if (answer.size() >= IPC_MSG_HEAD_SIZE + errAt + 4) std::memcpy(&err, answer.data() + IPC_MSG_HEAD_SIZE + errAt, 4);
    return err;
  }
  uint32_t OnOff(Tool& t, uint32_t req) {
    IPC_PRN_ONOFFLINE_SET_REQ r = Named<IPC_PRN_ONOFFLINE_SET_REQ>(name);
    r.dwOnOffReq = req;
    const Bytes answer = Ask(t, MSG_ID_PRN_ONOFFLINE_SET_REQ, r);
    if (!answer.empty()) return RecordOf<IPC_PRN_ONOFFLINE_SET_RES>(answer).dwErrInfo;
    ReplyOnOff(port->Last("onoff")->portDataId, DIC_ERR_SUCCESS);
    Pass();
    std::vector<Bytes> got = Take(*t.client);
    return got.size() == 1 ? RecordOf<IPC_PRN_ONOFFLINE_SET_RES>(got[0]).dwErrInfo : 0xBAD;
  }
  IPC_PRN_MON_ITVL_SET_RES Interval(Tool& t, uint32_t ms) {
    IPC_PRN_MON_ITVL_SET_REQ r = Named<IPC_PRN_MON_ITVL_SET_REQ>(name);
    r.dwPrnCount = IPC_PRN_COUNT;
    r.dwMonItvl = ms;
    return RecordOf<IPC_PRN_MON_ITVL_SET_RES>(Ask(t, MSG_ID_PRN_MON_ITVL_SET_REQ, r));
  }
  uint32_t MonitorStart(Tool& t) {
    IPC_PRN_MON_START_REQ r = Named<IPC_PRN_MON_START_REQ>(name);
    r.dwPrnCount = IPC_PRN_COUNT;
    return ErrOf(t, MSG_ID_PRN_MON_START_REQ, r, 21, std::string("\x05\0\0\0MF100\x05\0\0\0PS001", 18));
  }

  std::string name = DeviceName();

 private:
  uint32_t m_dwReqId = 100;
};

TEST_F(PrinterTest, RegistrationsCountWhenTheDeviceAcceptsThemAndShareOneName) {
  Tool a = Open(), b = Open();
  // The port cannot be opened: refused, and the name is not kept.
  port->refuse = true;
  IPC_PRN_REG_RES r = Reg(a);
  EXPECT_EQ(r.dwErrInfo, IPC_ERR_REG_REFUSED);
  EXPECT_EQ(r.dwRegistered, 0u);
  EXPECT_STREQ(objects.Printer()->PrnName(), "");
  port->refuse = false;
  // The device library does not start: the count stays 0, the name goes.
  r = Reg(a, DIC_ERR_START_FAILED);
  EXPECT_EQ(r.dwErrInfo, IPC_ERR_LIB_START);
  EXPECT_EQ(objects.Printer()->RegistrationCount(), 0);
  EXPECT_STREQ(objects.Printer()->PrnName(), "");
  // Now it opens; the answer is byte for byte the layout.
  r = Reg(a);
  EXPECT_EQ(r.dwErrInfo, IPC_ERR_SUCCESS);
  EXPECT_EQ(std::string(r.szPrnName), name);
  EXPECT_EQ(r.dwRegistered, 1u);
  EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(&r), sizeof r)),
            Hex(name + std::string(21 - name.size(), '\0') + std::string("\x01\0\0\0\0\0\0\0", 8)));
  EXPECT_EQ(std::string(Reg(b).szPrnName), name) << "the library runs: answered at once";
  EXPECT_EQ(port->Count("open"), 2u) << "the refused open was not handed over";
  EXPECT_EQ(objects.Printer()->RegistrationCount(), 2);

  const IPC_PRN_NAME_REQ del = Named<IPC_PRN_NAME_REQ>(name);
  auto deregister = [&](Tool& t) {
    EXPECT_TRUE(Ask(t, MSG_ID_PRN_DEL_REQ, del).empty());
    EXPECT_EQ(port->Last("drop")->sessionId, t.session);
    ReplyClose(port->Last("close")->portDataId, DIC_ERR_SUCCESS);
    Pass();
    std::vector<Bytes> got = Take(*t.client);
    return got.size() == 1 ? RecordOf<IPC_PRN_NAME_RES>(got[0]) : IPC_PRN_NAME_RES{{}, 0xBAD};
  };
  EXPECT_EQ(deregister(a).dwErrInfo, IPC_ERR_SUCCESS);
  EXPECT_STREQ(objects.Printer()->PrnName(), name.c_str()) << "B still holds it";
  // A name that merely begins with the registered one is not it.
  IPC_PRN_STAT_GET_REQ longer = Named<IPC_PRN_STAT_GET_REQ>(name + "X");
  EXPECT_EQ(ErrOf(b, MSG_ID_PRN_STAT_GET_REQ, longer, 25), IPC_ERR_PRN_NAME);
  EXPECT_EQ(deregister(b).dwErrInfo, IPC_ERR_SUCCESS);
  EXPECT_STREQ(objects.Printer()->PrnName(), "");
  IPC_PRN_DCTRANSFER_REQ transfer = Named<IPC_PRN_DCTRANSFER_REQ>(name);
  EXPECT_EQ(ErrOf(b, MSG_ID_PRN_DCTRANSFER_REQ, transfer, 21), IPC_ERR_PRN_NAME);
}

TEST_F(PrinterTest, OnlyTheLocalDeviceKindWithAnEmptyInfoRegisters) {
  Tool a = Open();
  port->libStarted = true;
  struct Case {
    uint32_t kind;
    const char* info;
    uint32_t err, registered;
  } cases[] = {
      {IPC_PRN_KIND_NETWORK, "", IPC_ERR_UNSUPPORTED, IPC_PRN_REG_NETWORK_MARK},
      {3, "", IPC_ERR_BAD_REQUEST, 0},
      {IPC_PRN_KIND_LOCAL, "COM1", IPC_ERR_REG_REFUSED, 0},
  };
  for (const Case& c : cases) {
    IPC_PRN_REG_REQ req{};
    req.dwPrnKind = c.kind;
    std::strcpy(req.szPrnInfo, c.info);
    // A network device brings its address behind the record (296 bytes).
    const Bytes answer = Ask(a, MSG_ID_PRN_REG_REQ, req, c.kind == 2 ? std::string("\xc0\xa8\x01\x02", 4) : "");
    const IPC_PRN_REG_RES r = RecordOf<IPC_PRN_REG_RES>(answer);
    EXPECT_EQ(r.dwErrInfo, c.err) << c.kind << " " << c.info;
    EXPECT_EQ(r.dwRegistered, c.registered) << c.kind << " " << c.info;
  }
  EXPECT_EQ(objects.Printer()->RegistrationCount(), 0);
  EXPECT_STREQ(objects.Printer()->PrnName(), "");
}

TEST_F(PrinterTest, TheOffLineLockLetsOnlyItsOwnerUseTheDevice) {
  Tool a = Open(), b = Open();
  ASSERT_EQ(Reg(a).dwErrInfo, IPC_ERR_SUCCESS);
  ASSERT_EQ(Reg(b).dwErrInfo, IPC_ERR_SUCCESS);
  EXPECT_EQ(OnOff(a, IPC_ONOFF_ONLINE), IPC_ERR_ONLINE);
  EXPECT_EQ(OnOff(a, IPC_ONOFF_OFFLINE), IPC_ERR_SUCCESS);
  EXPECT_EQ(port->Last("onoff")->setting, IPC_ONOFF_OFFLINE);
  ASSERT_TRUE(objects.Printer()->OffLineLocked());
  EXPECT_EQ(OnOff(a, IPC_ONOFF_OFFLINE), IPC_ERR_OFFLINE) << "also to the owner";

  IPC_PRN_MON_ITVL_SET_REQ itvl = Named<IPC_PRN_MON_ITVL_SET_REQ>(name);
  itvl.dwPrnCount = 1;
  itvl.dwMonItvl = 2000;
  IPC_PRN_MON_START_REQ start = Named<IPC_PRN_MON_START_REQ>(name);
  start.dwPrnCount = 1;
  const std::string texts("\0\0\0\0\0\0\0\0", 8);
  const size_t sends = port->Count("send");
  struct Case {
    const char* what;
    uint32_t err;
    uint32_t got;
  } cases[] = {
      {"transfer", IPC_ERR_OFFLINE, ErrOf(b, MSG_ID_PRN_DCTRANSFER_REQ, Named<IPC_PRN_DCTRANSFER_REQ>(name), 21)},
      {"status", IPC_ERR_OFFLINE, ErrOf(b, MSG_ID_PRN_STAT_GET_REQ, Named<IPC_PRN_STAT_GET_REQ>(name), 25)},
      {"interval", IPC_ERR_OFFLINE, ErrOf(b, MSG_ID_PRN_MON_ITVL_SET_REQ, itvl, 21)},
      {"monitor start", IPC_ERR_OFFLINE, ErrOf(b, MSG_ID_PRN_MON_START_REQ, start, 21, texts)},
      {"deregistration", IPC_ERR_OFFLINE, ErrOf(b, MSG_ID_PRN_DEL_REQ, Named<IPC_PRN_NAME_REQ>(name), 21)},
      {"monitor end", IPC_ERR_SUCCESS, ErrOf(b, MSG_ID_PRN_MON_END_REQ, Named<IPC_PRN_NAME_REQ>(name), 21)},
      {"registration", IPC_ERR_SUCCESS, Reg(b).dwErrInfo},
      {"online", IPC_ERR_OFFLINE, OnOff(b, IPC_ONOFF_ONLINE)},
      {"the owner's transfer goes", 0xBAD,
       ErrOf(a, MSG_ID_PRN_DCTRANSFER_REQ, Named<IPC_PRN_DCTRANSFER_REQ>(name), 21)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.err) << c.what;
  EXPECT_EQ(port->Count("send"), sends + 1) << "only the owner's transfer went to the port";
  EXPECT_EQ(OnOff(a, IPC_ONOFF_ONLINE), IPC_ERR_SUCCESS);
  EXPECT_EQ(port->Last("onoff")->setting, IPC_ONOFF_ONLINE);
  EXPECT_FALSE(objects.Printer()->OffLineLocked());
  EXPECT_EQ(ErrOf(b, MSG_ID_PRN_STAT_GET_REQ, Named<IPC_PRN_STAT_GET_REQ>(name), 25), 0xBADu) << "B's query goes";
}

TEST_F(PrinterTest, TheMonitorHearsOfEachStatusChangeOnce) {
  Tool monitor = Open(KIND_STATUS_MONITOR);
  ASSERT_EQ(Reg(monitor).dwErrInfo, IPC_ERR_SUCCESS);
  // An interval of 0 changes nothing; one below the floor is raised to it.
  IPC_PRN_MON_ITVL_SET_RES itvl = Interval(monitor, 0);
  EXPECT_EQ(itvl.dwErrInfo, IPC_ERR_BAD_REQUEST);
  EXPECT_EQ(itvl.dwMonItvl, kMonitorIntervalFloorMs);
  EXPECT_EQ(itvl.dwSetResult, IPC_ITVL_NOT_SET);
  EXPECT_EQ(Interval(monitor, 200).dwMonItvl, kMonitorIntervalFloorMs);
  itvl = Interval(monitor, 5000);
  EXPECT_EQ(itvl.dwErrInfo, IPC_ERR_SUCCESS);
  EXPECT_EQ(itvl.dwMonItvl, 5000u);
  EXPECT_EQ(itvl.dwSetResult, IPC_ITVL_SET);
  EXPECT_EQ(MonitorStart(monitor), IPC_ERR_SUCCESS);
  EXPECT_EQ(port->Last("texts")->data.size(), 18u);

  constexpr uint64_t kSecond = 10000000;
  // Each poll: the tick builds a notice request, the port answers it.
  auto poll = [&](const std::string& status, int changed) {
    const size_t sends = port->Count("send");
    Pass();
    if (port->Count("send") != sends + 1) return std::string("no poll");
    const PortCall& call = *port->Last("send");
    EXPECT_EQ(call.msgId, MSG_ID_PRN_STAT_CNG_NOTICE);
    EXPECT_EQ(call.sessionId, monitor.session);
    // The service's own request: 53 bytes from the monitor to the service
    // (its request id counts from 20000).
    std::string request;
    objects.List()->ForEach([&](CIpcMsgListObject& e) {
      if (e.PortDataId() == call.portDataId)
        request = Hex(Bytes(e.Request().Bytes(), e.Request().Bytes() + e.Request().Length()));
    });
    EXPECT_EQ(request.substr(0, 47), "52 51 54 4e 4d 4d 46 44 01 00 00 00 60 00 00 00");
    EXPECT_EQ(request.substr(60), "01 00 03 00 19 00 00 00 " + Hex(name + std::string(21 - name.size(), '\0')) +
                                      " 00 00 00 00");
    ReplySend(call.portDataId, DIC_ERR_SUCCESS, status, changed);
    Pass();
    std::vector<Bytes> got = Take(*monitor.client);
    return got.empty() ? std::string("nothing") : Hex(got.front());
  };
  const std::string notice = poll("CODE=M1000", 1);
  IPC_PRN_STAT_RES golden = Named<IPC_PRN_STAT_RES>(name);
  golden.dwPrnCount = 1;
  golden.dwStatusLen = 10;
  EXPECT_EQ(notice, "52 51 54 4e 4d 4d 46 44 01 00 00 00 60 00 00 00 20 4e 00 00 03 00 01 00 2b 00 00 00 " +
                        Hex(std::string(reinterpret_cast<const char*>(&golden), sizeof golden)) + " " +
                        Hex(std::string("CODE=M1000")));
  EXPECT_EQ(poll("CODE=M1000", 0), "no poll") << "the interval has not passed";
  now += 5 * kSecond;
  EXPECT_EQ(poll("CODE=M1000", 0), "nothing") << "unchanged";
  now += 5 * kSecond;
  EXPECT_NE(poll("CODE=M1100", 1), "nothing");
  // A status request still with the port: the next notice request is dropped.
  now += 5 * kSecond;
  Pass();
  const uint32_t pendingPoll = port->Last("send")->portDataId;
  now += 5 * kSecond;
  Pass();
  EXPECT_EQ(port->Last("send")->portDataId, pendingPoll);
  ReplySend(pendingPoll, DIC_ERR_SUCCESS, "CODE=M1100", 0);
  Pass();
  EXPECT_TRUE(Take(*monitor.client).empty());
  // The clock set back: the interval starts anew from then.
  now -= 3600 * kSecond;
  EXPECT_EQ(poll("CODE=M1100", 0), "no poll");
  now += 5 * kSecond;
  EXPECT_EQ(poll("CODE=M1200", 1).substr(0, 8), "52 51 54");
  // A status request that failed in the library stops the polling until the
  // next registration.
  objects.Printer()->SuspendNotices();
  now += 5 * kSecond;
  EXPECT_EQ(poll("", 0), "no poll");
  ASSERT_EQ(Reg(monitor).dwErrInfo, IPC_ERR_SUCCESS);
  EXPECT_NE(poll("CODE=M1000", 1), "no poll");
  // Monitoring end stops it.
  EXPECT_EQ(ErrOf(monitor, MSG_ID_PRN_MON_END_REQ, Named<IPC_PRN_NAME_REQ>(name), 21), IPC_ERR_SUCCESS);
  now += 50 * kSecond;
  EXPECT_EQ(poll("", 0), "no poll");
}

TEST_F(PrinterTest, AMonitorHasItsFirstNoticeWhateverAnotherToolsStatusQueryLeftWithThePort) {
  Tool tool = Open(), monitor = Open(KIND_STATUS_MONITOR);
  ASSERT_EQ(Reg(tool).dwErrInfo, IPC_ERR_SUCCESS);
  ASSERT_EQ(Reg(monitor).dwErrInfo, IPC_ERR_SUCCESS);
  // The tool's status query, handed to the port; its reply becomes the
  // status the port keeps, so the monitor's polls after it are unchanged.
  auto query = [&] {
    EXPECT_TRUE(Ask(tool, MSG_ID_PRN_STAT_GET_REQ, Named<IPC_PRN_STAT_GET_REQ>(name)).empty());
    return port->Last("send")->portDataId;
  };
  auto answer = [&](uint32_t portDataId) { ReplySend(portDataId, DIC_ERR_SUCCESS, "CODE=M1000"); };
  constexpr uint64_t kSecond = 10000000;
  // A poll that the port finds unchanged: the notices it gives.
  auto unchangedPoll = [&] {
    now += 60 * kSecond;
    const size_t sends = port->Count("send");
    Pass();
    if (port->Count("send") != sends + 1) return size_t{99};
    EXPECT_EQ(port->Last("send")->msgId, MSG_ID_PRN_STAT_CNG_NOTICE);
    ReplySend(port->Last("send")->portDataId, DIC_ERR_SUCCESS, "CODE=M1000", 0);
    Pass();
    return Take(*monitor.client).size();
  };
  auto monitorEnd = [&] {
    return ErrOf(monitor, MSG_ID_PRN_MON_END_REQ, Named<IPC_PRN_NAME_REQ>(name), 21);
  };

  // The query answered before the monitoring starts.
  answer(query());
  Pass();
  EXPECT_EQ(Take(*tool.client).size(), 1u);
  ASSERT_EQ(MonitorStart(monitor), IPC_ERR_SUCCESS);
  EXPECT_EQ(unchangedPoll(), 1u) << "the first notice of the monitoring";
  EXPECT_EQ(unchangedPoll(), 0u);
  ASSERT_EQ(monitorEnd(), IPC_ERR_SUCCESS);
  // The query still with the port when the monitoring starts, answered
  // before the first poll.
  const uint32_t pending = query();
  ASSERT_EQ(MonitorStart(monitor), IPC_ERR_SUCCESS);
  answer(pending);
  EXPECT_EQ(unchangedPoll(), 1u);
  EXPECT_EQ(unchangedPoll(), 0u);
  EXPECT_EQ(Take(*tool.client).size(), 1u);
}

TEST_F(PrinterTest, TransfersAndStatusQueriesCarryTheirRepliesAndProgress) {
  Tool a = Open();
  ASSERT_EQ(Reg(a).dwErrInfo, IPC_ERR_SUCCESS);
  IPC_PRN_DCTRANSFER_REQ req = Named<IPC_PRN_DCTRANSFER_REQ>(name);
  req.dwTransferType = IPC_TRANSFER_READ | IPC_TRANSFER_BINARY;
  req.dwCmdLen = 4;
  ASSERT_TRUE(Ask(a, MSG_ID_PRN_DCTRANSFER_REQ, req, "@MFP").empty());
  const PortCall send = *port->Last("send");
  EXPECT_EQ(send.msgId, MSG_ID_PRN_DCTRANSFER_REQ);
  EXPECT_EQ(send.data.size(), 33u);
  DIC_SEND_PROGRESS_INFO_CFP progress{DIC_ERR_SUCCESS, kDicProgressBinaryReply, 0x8000, 0x10, 4, 0x4000};
  ReplyProgress(send.portDataId, progress);
  Pass();
  std::vector<Bytes> got = Take(*a.client);
  ASSERT_EQ(got.size(), 1u);
  const std::string named = Hex(name + std::string(21 - name.size(), '\0'));
  // The progress answers the transfer's request id (102).
  EXPECT_EQ(Hex(got[0]), "52 51 54 4e 4d 4d 46 44 01 00 00 00 22 00 00 00 66 00 00 00 03 00 10 00 2d 00 00 00 " +
                             named +
                             " 00 00 00 00 00 00 01 00 00 80 00 00 10 00 00 00 04 00 00 00 00 40 00 00");
  EXPECT_TRUE(trace.Contains(", DType=0x00010000, ResBLen=0x00008000, ResTLen=0x00000010, Written=0x00000004, "
                             "Read=0x00004000\n"));
  ReplySend(send.portDataId, 0x40023, "");
  Pass();
  got = Take(*a.client);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Hex(got[0]), "52 51 54 4e 4d 4d 46 44 01 00 00 00 21 00 00 00 66 00 00 00 03 00 10 00 1d 00 00 00 " +
                             named + " 06 00 02 00 00 00 00 00");

  ASSERT_TRUE(Ask(a, MSG_ID_PRN_STAT_GET_REQ, Named<IPC_PRN_STAT_GET_REQ>(name)).empty());
  ReplySend(port->Last("send")->portDataId, DIC_ERR_SUCCESS, "OK");
  Pass();
  got = Take(*a.client);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Hex(got[0]), "52 51 54 4e 4d 4d 46 44 01 00 00 00 51 00 00 00 67 00 00 00 03 00 10 00 23 00 00 00 " +
                             named + " 01 00 00 00 00 00 00 00 02 00 00 00 4f 4b");
  // The trace shows heads and result words, never what the device said.
  EXPECT_TRUE(trace.Contains("MsgId=MSG_ID_PRN_STAT_GET_RES, ReqId=103, dwErrInfo=0x00000000\n"));
  EXPECT_FALSE(trace.Contains("@MFP"));
}

}  // namespace
}  // namespace datakeeper::testing
