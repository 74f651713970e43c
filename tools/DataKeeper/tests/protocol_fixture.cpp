#include "protocol_fixture.h"

#include "datakeeper/cfplib_if.h"

#include <plat/process.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace datakeeper::testing {

namespace {

PortCall CallOf(const char* what, uint32_t sessionId = 0) {
  PortCall call;
  call.what = what;
  call.sessionId = sessionId;
  return call;
}

}  // namespace

// ---- FakePort

plat::ipc::Event* FakePort::Create(CPortDataReceiver*, CCfplibIf*) {
  plat::ipc::Event::create("", plat::ipc::Event::Reset::Auto, false, m_Event);
  return &m_Event;
}

int FakePort::Take(PortCall call, uint32_t* portDataId) {
  if (refuse) return 0;
  call.portDataId = m_dwNextId++;
  if (portDataId) *portDataId = call.portDataId;
  calls.push_back(std::move(call));
  return 1;
}

int FakePort::OpenPort(uint32_t, uint32_t sessionId, uint32_t* portDataId) {
  return Take(CallOf("open", sessionId), portDataId);
}

int FakePort::ClosePort(uint32_t sessionId, uint32_t* portDataId) {
  return Take(CallOf("close", sessionId), portDataId);
}

int FakePort::SetOnOffLine(uint32_t, uint32_t sessionId, uint32_t* portDataId, uint32_t setting) {
  PortCall call = CallOf("onoff", sessionId);
  call.setting = setting;
  return Take(std::move(call), portDataId);
}

int FakePort::RequestSendData(PortToolRequest& request) {
  PortCall call = CallOf("send", request.dwSessionId);
  call.msgId = request.dwMsgId;
  call.data.assign(request.pData, request.pData + request.dwDataSize);
  return Take(std::move(call), &request.dwPortDataId);
}

int FakePort::SetMonitorTexts(const uint8_t* block, size_t size) {
  if (!CPortManage::SetMonitorTexts(block, size)) return 0;
  PortCall call = CallOf("texts");
  call.data.assign(block, block + size);
  calls.push_back(std::move(call));
  return 1;
}

void FakePort::DropSessionData(uint32_t sessionId) { calls.push_back(CallOf("drop", sessionId)); }

int FakePort::CancelPortData(uint32_t portDataId) {
  PortCall call = CallOf("cancel");
  call.portDataId = portDataId;
  calls.push_back(std::move(call));
  return 1;
}

const PortCall* FakePort::Last(const std::string& what) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (it->what == what) return &*it;
  return nullptr;
}

size_t FakePort::Count(const std::string& what) const {
  return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const PortCall& c) { return c.what == what; }));
}

// ---- ProtocolTest

void ProtocolTest::SetUp() {
  SuiteRootTest::SetUp();
  scoped = std::make_unique<CScopedTraceSink>(&trace);
  auto fake = std::make_unique<FakePort>();
  port = fake.get();
  ASSERT_EQ(objects.InitializeObject(std::move(fake)), 1);
  objects.Printer()->SetClock([this] { return now; });
}

void ProtocolTest::TearDown() {
  if (HasFailure() && std::getenv("DATAKEEPER_SHOW_TRACE") != nullptr)
    for (const std::string& line : trace.Lines()) std::fprintf(stderr, "%s", line.c_str());
  objects.DestroyObject();
  scoped.reset();
  SuiteRootTest::TearDown();
}

std::unique_ptr<IPCClient> ProtocolTest::Connect(uint32_t receiveMapSize) {
  auto client = std::make_unique<IPCClient>(IPC_SERVER_NAME, receiveMapSize);
  EXPECT_EQ(client->Connect(IPC_CONNECT_KEY), 1);
  client->SetRecvTimeout(0);
  return client;
}

void ProtocolTest::Pass(int passes) {
  for (int i = 0; i < passes; ++i) objects.RunPass(nullptr, nullptr, 0);
}

std::vector<Bytes> ProtocolTest::Take(IPCClient& client) {
  std::vector<Bytes> out;
  Bytes buffer(1 << 20);
  uint32_t length = 0, from = 0;
  while (client.Recv(buffer.data(), static_cast<uint32_t>(buffer.size()), &length, &from))
    out.emplace_back(buffer.begin(), buffer.begin() + length);
  return out;
}

Bytes ProtocolTest::Ask(IPCClient& client, const Bytes& request) {
  EXPECT_EQ(client.Send(request.data(), static_cast<uint32_t>(request.size())), 1);
  Pass();
  std::vector<Bytes> answers = Take(client);
  EXPECT_LE(answers.size(), 1u);
  return answers.empty() ? Bytes{} : answers.front();
}

uint32_t ProtocolTest::Start(IPCClient& client) {
  const Bytes answer = Ask(client, Msg(0, MSG_ID_CON_START_REQ, 1, IPC_CON_START_REQ{IPC_CON_KIND, IPC_CON_VERSION}));
  return RecordOf<IPC_CON_START_RES>(answer).dwSessionId;
}

uint32_t ProtocolTest::Register(IPCClient& client, uint32_t sessionId, uint16_t from) {
  port->libStarted = true;
  IPC_PRN_REG_REQ req{};
  req.dwPrnKind = IPC_PRN_KIND_LOCAL;
  const Bytes answer = Ask(client, Msg(sessionId, MSG_ID_PRN_REG_REQ, 2, req, from));
  return answer.empty() ? 0xBAD : RecordOf<IPC_PRN_REG_RES>(answer).dwErrInfo;
}

void ProtocolTest::Route(uint32_t portDataId, CDICMessageAutoBuff& answer, int changed) {
  CPortDataObject object(Bytes(answer.Bytes(), answer.Bytes() + answer.Length()), 0);
  objects.Printer()->OnReceivePortData(portDataId, object, changed);
}

void ProtocolTest::ReplyOpen(uint32_t portDataId, uint32_t dicError) {
  CDICMessageAutoBuff a;
  ASSERT_EQ(BuildPortOpenRes(a, kCfpPortName, dicError), 1);
  Route(portDataId, a, 0);
}

void ProtocolTest::ReplyClose(uint32_t portDataId, uint32_t dicError) {
  CDICMessageAutoBuff a;
  ASSERT_EQ(BuildPortCloseRes(a, kCfpPortName, dicError), 1);
  Route(portDataId, a, 0);
}

void ProtocolTest::ReplySend(uint32_t portDataId, uint32_t dicError, const std::string& reply, int changed) {
  CDICMessageAutoBuff a;
  ASSERT_EQ(BuildPortSendRes(a, kCfpPortName, 0, 0, dicError, reply), 1);
  Route(portDataId, a, changed);
}

void ProtocolTest::ReplyOnOff(uint32_t portDataId, uint32_t dicError) {
  CDICMessageAutoBuff a;
  ASSERT_EQ(BuildPortOnOffLineRes(a, kCfpPortName, 0, 0, dicError), 1);
  Route(portDataId, a, 0);
}

void ProtocolTest::ReplyProgress(uint32_t portDataId, const DIC_SEND_PROGRESS_INFO_CFP& progress) {
  CDICMessageAutoBuff a;
  ASSERT_EQ(BuildPortSendProgress(a, kCfpPortName, 0, progress), 1);
  Route(portDataId, a, 0);
}

std::string ProtocolTest::DeviceName() { return plat::process::computerName().substr(0, 15) + "0001"; }

std::string Hex(const Bytes& bytes) {
  std::string out;
  char pair[4];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, out.empty() ? "%02x" : " %02x", b);
    out += pair;
  }
  return out;
}

std::string Hex(const std::string& bytes) { return Hex(Bytes(bytes.begin(), bytes.end())); }

IPC_MSG_HEAD HeadOf(const Bytes& message) {
  IPC_MSG_HEAD head{};
  if (message.size() >= IPC_MSG_HEAD_SIZE) std::memcpy(&head, message.data(), IPC_MSG_HEAD_SIZE);
  return head;
}

}  // namespace datakeeper::testing
