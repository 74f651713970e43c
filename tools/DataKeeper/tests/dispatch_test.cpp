// The request list and its dispatcher in one process over a port double:
// the head and the session answers byte for byte, messages that are not
// valid, session errors, unsupported ids, cancels, malformed lengths, and
// answers to a client whose queue is full.
#include "protocol_fixture.h"

#include <plat/last_error.h>

namespace datakeeper::testing {
namespace {

// The record starts as zeros, which ends the name as long as it has at most 20 characters; the
// copy does not check this. length is only what the record claims, so a test can make it differ
// from the command it appends.
IPC_PRN_DCTRANSFER_REQ Transfer(const std::string& name, uint32_t length, uint32_t type = IPC_TRANSFER_READ) {
  IPC_PRN_DCTRANSFER_REQ req{};
  std::memcpy(req.szPrnName, name.data(), name.size());
  req.dwTransferType = type;
  req.dwCmdLen = length;
  return req;
}

template <class Record>
std::string HexOf(const Record& r) {
  // Takes the bytes as they lie in memory, so a padding byte between two fields would show up in
  // the hex and fail the comparison.
  return Hex(Bytes(reinterpret_cast<const uint8_t*>(&r), reinterpret_cast<const uint8_t*>(&r) + sizeof r));
}

TEST(ToolMessageLayouts, TheRecordsArePackedAsTheWireCarriesThem) {
  // A name of 20 characters fills the field up to its zero.
  const std::string name = "ABCDEFGHIJKLMNOPQRST";
  // 20 characters and the zero make a field of 21 bytes. The next field therefore starts at an odd
  // offset, which holds only while the records stay packed.
  const std::string n = Hex(name) + " 00";
  // Works on a copy of whichever record it is given, so a row can fill in the name in the middle
  // of an expression.
  auto named = [&](auto r) {
    std::memcpy(r.szPrnName, name.data(), name.size());
    return r;
  };
  IPC_PRN_REG_REQ reg{2, {}, 0x11223344};
  reg.szPrnInfo[0] = 'i';
  const std::string regHex = HexOf(reg);
  // Each byte takes three characters in the hex text, so 15 characters are the first five bytes:
  // the 32-bit kind and the 'i'. The last 11 characters are four bytes without a trailing blank.
  EXPECT_EQ(regHex.substr(0, 15), "02 00 00 00 69 ");
  EXPECT_EQ(regHex.substr(regHex.size() - 11), "44 33 22 11");
  struct Row {
    const char* what;
    std::string got, golden;
  } rows[] = {
      {"CON_START_REQ", HexOf(IPC_CON_START_REQ{1, 0x10000}), "01 00 00 00 00 00 01 00"},
      {"CON_START_RES", HexOf(IPC_CON_START_RES{1, 0x10000, 7, 4}), "01 00 00 00 00 00 01 00 07 00 00 00 04 00 00 00"},
      {"REG_RES", HexOf(named(IPC_PRN_REG_RES{{}, 1, 9})), n + " 01 00 00 00 09 00 00 00"},
      {"DEL_RES", HexOf(named(IPC_PRN_NAME_RES{{}, 3})), n + " 03 00 00 00"},
      {"DCTRANSFER_REQ", HexOf(named(IPC_PRN_DCTRANSFER_REQ{{}, 0x12, 5})), n + " 12 00 00 00 05 00 00 00"},
      {"DCTRANSFER_RES", HexOf(named(IPC_PRN_DCTRANSFER_RES{{}, 0x20006, 6})), n + " 06 00 02 00 06 00 00 00"},
      {"DCTRANSFER_PROG", HexOf(named(IPC_PRN_DCTRANSFER_PROG{{}, 1, 0x20000, 3, 4, 5, 6})),
       n + " 01 00 00 00 00 00 02 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00"},
      {"MON_ITVL_SET_REQ", HexOf(named(IPC_PRN_MON_ITVL_SET_REQ{{}, 1, 5000, 2})),
       n + " 01 00 00 00 88 13 00 00 02 00"},
      {"MON_ITVL_SET_RES", HexOf(named(IPC_PRN_MON_ITVL_SET_RES{{}, 2, 1, 5000, 0xFFFFFFFF})),
       n + " 02 00 00 00 01 00 00 00 88 13 00 00 ff ff ff ff"},
      {"MON_START_REQ", HexOf(named(IPC_PRN_MON_START_REQ{{}, 1})), n + " 01 00 00 00"},
      {"STAT_GET_REQ", HexOf(named(IPC_PRN_STAT_GET_REQ{{}, 0})), n + " 00 00 00 00"},
      {"STAT_GET_RES", HexOf(named(IPC_PRN_STAT_RES{{}, 1, 0x40000, 8})), n + " 01 00 00 00 00 00 04 00 08 00 00 00"},
      {"ONOFFLINE_SET_REQ", HexOf(named(IPC_PRN_ONOFFLINE_SET_REQ{{}, 2})), n + " 02 00 00 00"},
      {"ONOFFLINE_SET_RES", HexOf(IPC_PRN_ONOFFLINE_SET_RES{2, 0x100001}), "02 00 00 00 01 00 10 00"},
      {"SEND_MSG_CANCEL_REQ", HexOf(IPC_SEND_MSG_CANCEL_REQ{0x20, 9}), "20 00 00 00 09 00 00 00"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.golden) << r.what;
  // A setting tool's registration: 292 bytes, a network device's 296.
  EXPECT_EQ(IpcMsgBuild(1, MSG_ID_PRN_REG_REQ, 2, KIND_SETTING_TOOL, KIND_DATA_SERVICE, reg).size(), 292u);
  // 28 bytes of head and 264 of record make 292; the four extra bytes follow the record and bring
  // it to 296.
  EXPECT_EQ(IpcMsgBuild(1, MSG_ID_PRN_REG_REQ, 2, KIND_SETTING_TOOL, KIND_DATA_SERVICE, reg, "\xc0\xa8\x01\x02", 4).size(),
            296u);
}

TEST_F(ProtocolTest, ReceiveDropsEmptyMessagesAndDisconnectNotices) {
  auto client = Connect();
  const Bytes forty(40, 'm');
  ASSERT_EQ(client->Send(nullptr, 0), 1);
  ASSERT_EQ(client->Send(forty.data(), 40), 1);
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t length = 0, clientId = 0;
  // One call passes over the empty message, which was sent first, and returns the 40 bytes behind
  // it.
  ASSERT_EQ(objects.Server()->Receive(bytes, &length, &clientId), 1);
  EXPECT_EQ(length, 40u);
  EXPECT_EQ(clientId, client->GetID());
  EXPECT_EQ(Bytes(bytes.get(), bytes.get() + length), forty);
  EXPECT_TRUE(trace.Contains("CIpcServerManage::Receive ｸﾗｲｱﾝﾄ" + std::to_string(client->GetID()) + "から0ﾊﾞｲﾄ"));
  ASSERT_EQ(client->Disconnect(), 1);
  // The disconnect notice is the only thing waiting. Receive takes it, removes the client and
  // reports that there is no message. The Send below depends on this call having come first.
  EXPECT_EQ(objects.Server()->Receive(bytes, &length, &clientId), 0);
  EXPECT_EQ(objects.Server()->Send(clientId, forty.data(), 40), 0) << "the client's record went with its notice";
  EXPECT_EQ(plat::GetLastError(), plat::winerr::ERROR_CONNECTION_INVALID);
}

TEST_F(ProtocolTest, TheHeadAndTheSessionAnswersAreByteExact) {
  // The first start carries session 0, as no session exists yet.
  const Bytes request = Msg(0, MSG_ID_CON_START_REQ, 7, IPC_CON_START_REQ{IPC_CON_KIND, IPC_CON_VERSION});
  EXPECT_EQ(Hex(request),
            "52 51 54 4e 4d 4d 46 44 00 00 00 00 01 00 00 00 07 00 00 00 10 00 03 00 08 00 00 00 "
            "01 00 00 00 00 00 01 00");
  auto client = Connect();
  // In the head, the message id goes from 1 to 2 and the two 16-bit kinds at offsets 20 and 22
  // change places. The request id 7 and session 0 stay. The data grows to 16 bytes and carries the
  // new session, 1, at its offset 8.
  const Bytes answer = Ask(*client, request);
  // The answer repeats the request's head fields; the new session is in its
  // data.
  EXPECT_EQ(Hex(answer),
            "52 51 54 4e 4d 4d 46 44 00 00 00 00 02 00 00 00 07 00 00 00 03 00 10 00 10 00 00 00 "
            "01 00 00 00 00 00 01 00 01 00 00 00 00 00 00 00");
  // A second start on the same connection gets the same session.
  EXPECT_EQ(Start(*client), 1u);
  // This time the head carries session 1, and the answer's four data bytes are the error value, 0
  // for success.
  EXPECT_EQ(Hex(Ask(*client, Msg(1, MSG_ID_CON_END_REQ, 9, IPC_CON_END_REQ{}))),
            "52 51 54 4e 4d 4d 46 44 01 00 00 00 04 00 00 00 09 00 00 00 03 00 10 00 04 00 00 00 "
            "00 00 00 00");
  EXPECT_EQ(objects.Sessions()->Count(), 0u);
  EXPECT_TRUE(trace.Contains(
      "CDataKeeperMainThread::SendLocalMsg() - <CIpcMsgObject> SessionID=1, MsgId=MSG_ID_CON_END_RES, ReqId=9, "
      "dwErrInfo=0x00000000\n"));
}

TEST_F(ProtocolTest, MessagesThatAreNotValidAreDroppedAndUnknownIdsAnswered) {
  auto client = Connect();
  Bytes shortOne = Msg(0, MSG_ID_CON_START_REQ, 1, IPC_CON_START_REQ{IPC_CON_KIND, IPC_CON_VERSION});
  // One byte less than the 28-byte head.
  shortOne.resize(27);
  Bytes unsigned_ = Msg(0, MSG_ID_CON_START_REQ, 1, IPC_CON_START_REQ{IPC_CON_KIND, IPC_CON_VERSION});
  // The last of the eight signature bytes; the rest of the message is well formed.
  unsigned_[7] = 'X';
  EXPECT_TRUE(Ask(*client, shortOne).empty());
  EXPECT_TRUE(Ask(*client, unsigned_).empty());
  // Neither message got an answer, and neither left an entry behind in the request list.
  EXPECT_EQ(objects.List()->Count(), 0u);
  // Any id the service does not serve is answered with that id: one no
  // message has, and an answer's.
  EXPECT_EQ(Hex(Ask(*client, Msg(5, 0x44, 77, IPC_CON_END_REQ{}))),
            "52 51 54 4e 4d 4d 46 44 05 00 00 00 00 00 00 10 4d 00 00 00 03 00 10 00 04 00 00 00 "
            "44 00 00 00");
  EXPECT_EQ(RecordOf<IPC_UN_SUPPORT_MSG_RES>(Ask(*client, Msg(5, MSG_ID_PRN_MON_END_RES, 78, IPC_CON_END_REQ{}))).dwMsgId,
            MSG_ID_PRN_MON_END_RES);
}

TEST_F(ProtocolTest, SessionRequestsAnswerTheirErrors) {
  auto a = Connect();
  auto b = Connect();
  struct Case {
    const char* what;
    IPC_CON_START_REQ req;
    size_t dataLen;
    uint32_t err;
  } cases[] = {
      {"version 0x20000", {IPC_CON_KIND, 0x20000}, 8, IPC_ERR_VERSION},
      {"kind 2", {2, IPC_CON_VERSION}, 8, IPC_ERR_BAD_REQUEST},
      {"4 data bytes", {IPC_CON_KIND, IPC_CON_VERSION}, 4, IPC_ERR_BAD_REQUEST},
  };
  for (const Case& c : cases) {
    Bytes m = Msg(0, MSG_ID_CON_START_REQ, 3, c.req);
    // The bytes are cut and dwDataLen, at head offset 24, is then set to match. The message is
    // thus consistent in itself, and the 4-byte case is refused for its short record rather than
    // for a false length.
    m.resize(IPC_MSG_HEAD_SIZE + c.dataLen);
    const uint32_t len = static_cast<uint32_t>(c.dataLen);
    std::memcpy(m.data() + 24, &len, 4);
    const IPC_CON_START_RES res = RecordOf<IPC_CON_START_RES>(Ask(*a, m));
    EXPECT_EQ(res.dwErrInfo, c.err) << c.what;
    // A refused start reports session 0, which is no session.
    EXPECT_EQ(res.dwSessionId, 0u) << c.what;
  }
  const uint32_t sa = Start(*a), sb = Start(*b);
  ASSERT_NE(sa, sb);
  // Another client's session is not ended.
  const Bytes end = Msg(sa, MSG_ID_CON_END_REQ, 4, IPC_CON_END_REQ{});
  // The bytes are the same ones that A sends below. Only the connection differs, so a session
  // belongs to the client that started it and knowing its number is not enough.
  EXPECT_EQ(RecordOf<IPC_ERR_RES>(Ask(*b, end)).dwErrInfo, IPC_ERR_SESSION);
  EXPECT_EQ(port->Count("drop"), 0u);
  EXPECT_EQ(RecordOf<IPC_ERR_RES>(Ask(*a, end)).dwErrInfo, IPC_ERR_SUCCESS);
  // Ending a session also tells the port to drop it; the refused attempt by B did not get that
  // far.
  EXPECT_EQ(port->Last("drop")->sessionId, sa);
  EXPECT_EQ(RecordOf<IPC_ERR_RES>(Ask(*a, end)).dwErrInfo, IPC_ERR_SESSION) << "ended already";
}

TEST_F(ProtocolTest, CancelWithdrawsOnlyTheSendersPendingRequest) {
  auto a = Connect();
  auto b = Connect();
  const uint32_t sa = Start(*a), sb = Start(*b);
  ASSERT_EQ(Register(*a, sa), IPC_ERR_SUCCESS);
  const std::string name = DeviceName();
  const std::string command = "@MFP INFO ID";
  const Bytes transfer = Msg(sa, MSG_ID_PRN_DCTRANSFER_REQ, 30, Transfer(name, 12), KIND_SETTING_TOOL, command);
  // No answer yet, because the command has gone to the port and waits there for its reply. This is
  // what makes the request one that can still be cancelled.
  EXPECT_TRUE(Ask(*a, transfer).empty());
  // The port knows the request by its own data id, not by request id 30, so the id is kept to
  // check the cancel and to send the late reply.
  const uint32_t pending = port->Last("send")->portDataId;
  // Sends a cancel, with request id 31 in its own head, that names its target by message id and
  // request id, and gives back the error value of the answer.
  auto cancel = [&](IPCClient& c, uint32_t session, uint32_t msgId, uint32_t reqId) {
    return RecordOf<IPC_ERR_RES>(
               Ask(c, Msg(session, MSG_ID_SEND_MSG_CANCEL_REQ, 31, IPC_SEND_MSG_CANCEL_REQ{msgId, reqId})))
        .dwErrInfo;
  };
  // Another client naming A's session cannot withdraw it, nor can the
  // cancel withdraw itself.
  EXPECT_EQ(cancel(*b, sa, MSG_ID_PRN_DCTRANSFER_REQ, 30), IPC_ERR_NOT_FOUND);
  EXPECT_EQ(cancel(*a, sa, MSG_ID_SEND_MSG_CANCEL_REQ, 31), IPC_ERR_NOT_FOUND);
  // Neither refused cancel reached the port.
  EXPECT_EQ(port->Count("cancel"), 0u);
  EXPECT_EQ(cancel(*a, sa, MSG_ID_PRN_DCTRANSFER_REQ, 30), IPC_ERR_SUCCESS);
  ASSERT_NE(port->Last("cancel"), nullptr);
  EXPECT_EQ(port->Last("cancel")->portDataId, pending);
  // Its late reply finds no entry, and a second cancel nothing to withdraw.
  ReplySend(pending, DIC_ERR_SUCCESS, "late");
  Pass();
  EXPECT_TRUE(Take(*a).empty());
  EXPECT_EQ(cancel(*a, sa, MSG_ID_PRN_DCTRANSFER_REQ, 30), IPC_ERR_NOT_FOUND);
  // A request already answered and removed is not found either.
  IPC_PRN_STAT_GET_REQ wrongName{};
  // The name is empty, so the request is answered at once instead of waiting for the port, and its
  // entry is gone when the cancel comes.
  EXPECT_FALSE(Ask(*a, Msg(sa, MSG_ID_PRN_STAT_GET_REQ, 32, wrongName)).empty());
  EXPECT_EQ(cancel(*a, sa, MSG_ID_PRN_STAT_GET_REQ, 32), IPC_ERR_NOT_FOUND);
  // IPC_CON_START_REQ stands in as a record of eight zero bytes, the size of a cancel. Half of it
  // is cut off and dwDataLen is set to the remaining 4.
  Bytes shortCancel = Msg(sb, MSG_ID_SEND_MSG_CANCEL_REQ, 33, IPC_CON_START_REQ{});
  shortCancel.resize(IPC_MSG_HEAD_SIZE + 4);
  const uint32_t four = 4;
  std::memcpy(shortCancel.data() + 24, &four, 4);
  EXPECT_EQ(RecordOf<IPC_ERR_RES>(Ask(*b, shortCancel)).dwErrInfo, IPC_ERR_BAD_REQUEST);
  EXPECT_TRUE(trace.Contains("SessionID=1, MsgId=0x00000020, ReqId=30 cancelled"));
}

TEST_F(ProtocolTest, MalformedLengthsAreAnsweredTwoAndTheRequestsBehindAreServed) {
  auto client = Connect();
  const uint32_t s = Start(*client);
  ASSERT_EQ(Register(*client, s), IPC_ERR_SUCCESS);
  const std::string name = DeviceName();
  // Changes only the length claimed in the head; the number of bytes sent stays the same, so the
  // two can disagree in either direction.
  auto withDataLen = [](Bytes m, uint32_t dataLen) {
    std::memcpy(m.data() + 24, &dataLen, 4);
    return m;
  };
  IPC_PRN_MON_ITVL_SET_REQ itvl = Named<IPC_PRN_MON_ITVL_SET_REQ>(name);
  itvl.dwPrnCount = 1;
  itvl.dwMonItvl = 5000;
  // Two items are promised, each with a 16-bit length before it. The seven bytes given below hold
  // "abc" whole and then a length of 9 with nothing after it.
  itvl.wItemCount = 2;
  IPC_PRN_MON_START_REQ start = Named<IPC_PRN_MON_START_REQ>(name);
  // The monitor texts have 32-bit lengths: "ab" is complete, and the second claims 5 bytes where
  // one is left.
  start.dwPrnCount = 1;
  struct Case {
    const char* what;
    Bytes request;
    uint32_t answerId;
    // Mostly 21, straight after the name field. The registration answer has another 4-byte field
    // in between, hence 25. The on/off-line answer has no name, and one 4-byte field comes before
    // the error, hence 4.
    size_t errAt;  // dwErrInfo in the answer's data
  } cases[] = {
      {"a transfer of 10 data bytes", withDataLen(Msg(s, MSG_ID_PRN_DCTRANSFER_REQ, 40, Transfer(name, 0)), 10),
       MSG_ID_PRN_DCTRANSFER_RES, 21},
      {"a command longer than its message",
       Msg(s, MSG_ID_PRN_DCTRANSFER_REQ, 41, Transfer(name, 50), KIND_SETTING_TOOL, "@MFP"), MSG_ID_PRN_DCTRANSFER_RES,
       21},
      {"dwDataLen beyond the bytes received",
       withDataLen(Msg(s, MSG_ID_PRN_DCTRANSFER_REQ, 42, Transfer(name, 4), KIND_SETTING_TOOL, "@MFP"), 400),
       MSG_ID_PRN_DCTRANSFER_RES, 21},
      {"interval items past the data",
       Msg(s, MSG_ID_PRN_MON_ITVL_SET_REQ, 43, itvl, KIND_SETTING_TOOL, std::string("\x03\x00" "abc\x09\x00" "x", 7)),
       MSG_ID_PRN_MON_ITVL_SET_RES, 21},
      {"monitor texts past the data",
       Msg(s, MSG_ID_PRN_MON_START_REQ, 44, start, KIND_SETTING_TOOL, std::string("\x02\0\0\0ab\x05\0\0\0x", 11)),
       MSG_ID_PRN_MON_START_RES, 21},
      {"an on/off-line request of 21 bytes",
       withDataLen(Msg(s, MSG_ID_PRN_ONOFFLINE_SET_REQ, 45, Named<IPC_PRN_ONOFFLINE_SET_REQ>(name)), 21),
       MSG_ID_PRN_ONOFFLINE_SET_RES, 4},
      {"a registration of 263 bytes", withDataLen(Msg(s, MSG_ID_PRN_REG_REQ, 46, IPC_PRN_REG_REQ{1, {}, 0}), 263),
       MSG_ID_PRN_REG_RES, 25},
  };
  const IPC_PRN_STAT_GET_REQ status = Named<IPC_PRN_STAT_GET_REQ>(name);
  for (const Case& c : cases) {
    const size_t sends = port->Count("send");
    ASSERT_EQ(client->Send(c.request.data(), static_cast<uint32_t>(c.request.size())), 1);
    // Queued before any pass runs, so that it really waits behind the malformed message. If the
    // bad length upset the reading of the queue, this request would suffer.
    const Bytes behind = Msg(s, MSG_ID_PRN_STAT_GET_REQ, 99, status);
    ASSERT_EQ(client->Send(behind.data(), static_cast<uint32_t>(behind.size())), 1);
    Pass(2);
    const std::vector<Bytes> answers = Take(*client);
    // The one answer is the malformed request's; the status query is still waiting for the port.
    ASSERT_EQ(answers.size(), 1u) << c.what;
    EXPECT_EQ(HeadOf(answers[0]).dwMsgId, c.answerId) << c.what;
    uint32_t err = 0;
    // The offset may be odd, for example 28 + 21 = 49, so the value is copied out instead of read
    // through a pointer.
    std::memcpy(&err, answers[0].data() + IPC_MSG_HEAD_SIZE + c.errAt, 4);
    EXPECT_EQ(err, IPC_ERR_BAD_REQUEST) << c.what;
    EXPECT_EQ(port->Count("send"), sends + 1) << c.what << ": the status query behind goes to the port";
  }
}

TEST_F(ProtocolTest, AnswersToAFullQueueGoInLaterPassesInOrderWhileOthersGoOn) {
  // A's queue holds one answer of 3,000 bytes at a time.
  auto a = Connect(4096);
  auto b = Connect();
  const uint32_t sa = Start(*a), sb = Start(*b);
  ASSERT_EQ(Register(*a, sa), IPC_ERR_SUCCESS);
  ASSERT_EQ(Register(*b, sb), IPC_ERR_SUCCESS);
  const std::string name = DeviceName();
  std::vector<uint32_t> pending;
  for (uint32_t reqId : {51u, 52u, 53u}) {
    const Bytes m = Msg(sa, MSG_ID_PRN_DCTRANSFER_REQ, reqId, Transfer(name, 4), KIND_SETTING_TOOL, "@MFP");
    // Each transfer is sent on before the next one is made, so Last("send") gives the port id of
    // the transfer just sent.
    ASSERT_TRUE(Ask(*a, m).empty());
    pending.push_back(port->Last("send")->portDataId);
  }
  // With 28 bytes of head and 29 of record, each answer is 3,057 bytes. Two would need 6,114, more
  // than the 4,096 of A's queue.
  for (uint32_t id : pending) ReplySend(id, DIC_ERR_SUCCESS, std::string(3000, 'r'));
  const Bytes bStatus = Msg(sb, MSG_ID_PRN_STAT_GET_REQ, 60, Named<IPC_PRN_STAT_GET_REQ>(name));
  ASSERT_TRUE(Ask(*b, bStatus).empty());
  ReplySend(port->Last("send")->portDataId, DIC_ERR_SUCCESS, "CODE=M1000");
  // A's queue is left unread here, so the second answer finds it full while B's answer has to get
  // through in the same pass.
  Pass();
  EXPECT_EQ(Take(*b).size(), 1u) << "B is not held up";
  std::vector<uint32_t> order;
  // Taking comes before the pass, because only an emptied queue has room for the next answer. The
  // limit of six passes ends the loop if an answer never comes.
  for (int pass = 0; pass < 6 && order.size() < 3; ++pass) {
    for (const Bytes& m : Take(*a)) order.push_back(HeadOf(m).dwReqId);
    Pass();
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{51, 52, 53}));
  // Shows that answer 52 really was refused once, so the order above was kept across a retry and
  // not by a queue that happened to be large enough.
  EXPECT_TRUE(trace.Contains("CDataKeeperMainThread::SendLocalMsg() failed! - <CIpcMsgObject> SessionID=1, "
                             "MsgId=MSG_ID_PRN_DCTRANSFER_RES, ReqId=52"));
  EXPECT_EQ(objects.List()->Count(), 0u);
}

TEST_F(ProtocolTest, AnswersForAClientThatIsGoneAreDropped) {
  auto a = Connect();
  const uint32_t sa = Start(*a);
  ASSERT_EQ(Register(*a, sa), IPC_ERR_SUCCESS);
  const Bytes status = Msg(sa, MSG_ID_PRN_STAT_GET_REQ, 70, Named<IPC_PRN_STAT_GET_REQ>(DeviceName()));
  ASSERT_TRUE(Ask(*a, status).empty());
  ASSERT_EQ(a->Disconnect(), 1);
  Pass();  // the server takes the disconnect notice
  // The reply comes after the client's record is gone, so there is an entry with an answer but
  // nobody to send it to.
  ReplySend(port->Last("send")->portDataId, DIC_ERR_SUCCESS, "CODE=M1000");
  Pass();
  // The failed answer is not kept for a retry as one for a full queue is; otherwise the entry
  // would stay in the list for good.
  EXPECT_EQ(objects.List()->Count(), 0u);
  EXPECT_TRUE(trace.Contains("SendLocalMsg() failed! - <CIpcMsgObject> SessionID=1, MsgId=MSG_ID_PRN_STAT_GET_RES"));
}

}  // namespace
}  // namespace datakeeper::testing
