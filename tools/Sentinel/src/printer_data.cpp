// CPrinterData: the connection, the transport with its waits, the session,
// the registration and the monitoring requests.
#include <sentinel/printer_data.h>

#include <toollib/mfp_session.h>

#include "message_bytes.h"

#include <sentinel/soket_util.h>
#include <sentinel/trace.h>

#include <conduit/CliSvr.h>
#include <conduit/IpcMsg.h>

#include <plat/ipc.h>
#include <plat/last_error.h>
#include <plat/message.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>

namespace sentinel {
namespace {

constexpr uint32_t kReceiveMapSize = 0x100000;
constexpr const char* kConnectKey = "RQTN";
// Messages kept from synchronous waits; beyond it the oldest goes.
constexpr size_t kKeptMax = 64;
// The rest between two tries of a polling wait.
constexpr auto kPollRest = std::chrono::milliseconds(5);
// The longest slice of the wait for the service's readiness.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

}  // namespace

std::string MfpCommand(std::string_view text) {
  constexpr std::string_view kUel = "\x1b%-12345X";
  std::string out(kUel);
  out.append(text).append("\r\n").append(kUel);
  return out;
}

CPrinterData::CPrinterData() : m_strServerName(IPC_SERVER_NAME), m_pIds(std::make_unique<IDManager>(0)) {}

CPrinterData::~CPrinterData() {
  if (m_pClient) IpcDisconnect();
}

void CPrinterData::BeginOperation() {
  m_dwResult = kPrinterDataOk;
  m_dwErrInfo = 0;
}

bool CPrinterData::ServiceAnswered(uint32_t errInfo) {
  m_dwErrInfo = errInfo;
  if (errInfo == 0) return true;
  m_dwResult = kPrinterDataServiceError;
  return false;
}

// ---- connection

bool CPrinterData::WaitDataKeeperInProcess(const PrinterDataTimes& times, const std::function<bool()>& goOn) {
  // Every wait goes in short slices, so that the window's thread serves its
  // messages and an end of the program is taken in between.
  const auto rest = [&goOn](uint32_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
      if (goOn && !goOn()) return false;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kWaitSlice, end - now));
    }
    return !goOn || goOn();
  };
  plat::ipc::Event ready;
  bool opened = false;
  for (int i = 0; i < times.serviceTries && !opened; ++i) {
    if (i && !rest(times.serviceTryMs)) return false;
    opened = plat::ipc::Event::open(INPROCESS_EVENT_NAME, ready) == plat::ipc::Result::Ok;
    if (!opened) SentinelTrace("WaitDataKeeperInProcess OpenEvent failed! (%d)\n", i + 1);
  }
  if (!opened) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(times.serviceReadyMs);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    const auto slice = std::clamp<int64_t>(left, 0, std::chrono::milliseconds(kWaitSlice).count());
    const plat::ipc::WaitResult w = plat::ipc::wait(ready, static_cast<uint32_t>(slice));
    if (w.signalled()) break;
    if (w.status != plat::ipc::WaitResult::Timeout || left <= slice) {
      SentinelTrace("WaitDataKeeperInProcess WaitForSingleObject failed or timed out\n");
      return false;
    }
    if (goOn && !goOn()) return false;
  }
  return rest(times.serviceSettleMs);
}

void CPrinterData::EndWaits() {
  if (m_bEnding) return;
  m_bEnding = true;
  m_EndBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Times.endingMs);
}

bool CPrinterData::EndingCutsOff() const { return m_bEnding && std::chrono::steady_clock::now() >= m_EndBy; }

bool CPrinterData::QuitMet(bool pump) {
  if ((pump && !PumpMessages()) || EndingCutsOff()) {
    m_dwResult = kPrinterDataQuit;
    return true;
  }
  return false;
}

bool CPrinterData::ServiceRuns() const { return toollib::MfpServiceRuns(); }

bool CPrinterData::IpcConnect() {
  BeginOperation();
  if (!WaitDataKeeperInProcess(m_Times, [this] { return !QuitMet(true); })) return false;
  m_pClient.reset();
  m_Kept.clear();
  m_bSessionOpen = m_bRegistered = false;
  m_pClient = std::make_unique<IPCClient>(m_strServerName.c_str(), kReceiveMapSize);
  if (!m_pClient->Connect(kConnectKey)) {
    SentinelTrace("CPrinterData::IpcConnect IPCClient::Connect failed! %u\n", plat::GetLastError());
    m_pClient.reset();
    return false;
  }
  m_pClient->SetRecvTimeout(0);
  return true;
}

bool CPrinterData::IpcDisconnect() {
  if (!m_pClient) return false;
  const bool r = m_pClient->Disconnect() != 0;
  m_pClient.reset();
  m_Kept.clear();
  m_bSessionOpen = m_bRegistered = false;
  return r;
}

// ---- transport

bool CPrinterData::IpcSend(const Bytes& message) {
  const int r = m_pClient->Send(message.data(), static_cast<uint32_t>(message.size()));
  TraceMessage("CPrinterData::IpcSend()", r, message);
  return r != 0;
}

bool CPrinterData::IpcSendExpress(const Bytes& message) {
  const int r = m_pClient->SendExpress(message.data(), static_cast<uint32_t>(message.size()));
  TraceMessage("CPrinterData::IpcSendExpress()", r, message);
  return r != 0;
}

bool CPrinterData::IpcRecv(Bytes& message) {
  message.clear();
  if (!m_pClient) return false;
  uint32_t length = 0, sender = 0;
  if (m_pClient->Peek(nullptr, 0, &length, &sender) ||
      plat::GetLastError() != plat::winerr::ERROR_INSUFFICIENT_BUFFER || length == 0)
    return false;
  message.assign(length, 0);
  const int r = m_pClient->Recv(message.data(), length, &length, &sender);
  if (!r) {
    message.clear();
    return false;
  }
  message.resize(length);
  TraceMessage("CPrinterData::IpcRecv()", r, message);
  return !message.empty();
}

bool CPrinterData::PumpMessages() {
  plat::message::Msg msg;
  while (plat::message::peekMessage(msg, plat::message::Peek::Remove)) {
    if (msg.message == plat::message::WM_QUIT) {
      plat::message::postQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    plat::message::dispatchMessage(msg);
  }
  QCoreApplication::processEvents();
  return true;
}

uint32_t CPrinterData::TakeReqId(Bytes& message) {
  const uint32_t id = m_pIds->GetNew();
  if (id != 0) std::memcpy(message.data() + offsetof(IPC_MSG_HEAD, dwReqId), &id, 4);
  return id;
}

bool CPrinterData::IdleRound(std::chrono::steady_clock::time_point end, bool pump, uint32_t timeOutResult) {
  const auto now = std::chrono::steady_clock::now();
  if (now >= end) {
    m_dwResult = timeOutResult;
    return false;
  }
  if (now >= m_NextServiceCheck) {
    m_NextServiceCheck = now + std::chrono::milliseconds(m_Times.serviceCheckMs);
    // A service that stopped sends nothing more: its window is over.
    if (!ServiceRuns()) {
      SentinelTrace("CPrinterData: the device data service stopped during the wait\n");
      m_dwResult = timeOutResult;
      return false;
    }
  }
  if (QuitMet(pump)) return false;
  std::this_thread::sleep_for(kPollRest);
  return true;
}

bool CPrinterData::SendWithin(const Bytes& message, bool pump, bool express) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Times.windowMs);
  do {
    if (express ? IpcSendExpress(message) : IpcSend(message)) return true;
  } while (IdleRound(end, pump, kPrinterDataSendTimeOut));
  return false;
}

void CPrinterData::Keep(Bytes message) {
  if (m_Kept.size() >= kKeptMax) {
    SentinelTrace("CPrinterData: a kept message of %zu bytes is dropped\n", m_Kept.front().size());
    m_Kept.pop_front();
  }
  m_Kept.push_back(std::move(message));
}

bool CPrinterData::SendAndWait(Bytes message, bool pump, bool express) {
  m_Reply.clear();
  const uint32_t reqId = TakeReqId(message);
  if (reqId == 0) {
    m_dwResult = kPrinterDataSendTimeOut;
    return false;
  }
  if (!SendWithin(message, pump, express)) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_Times.windowMs);
  do {
    Bytes reply;
    while (IpcRecv(reply)) {
      if (reply.size() >= IPC_MSG_HEAD_SIZE && ReadU32(reply, offsetof(IPC_MSG_HEAD, dwReqId)) == reqId) {
        m_Reply = std::move(reply);
        return true;
      }
      // A notice or an asynchronous reply: ReceivePolling takes it later.
      Keep(std::move(reply));
    }
  } while (IdleRound(end, pump, kPrinterDataReplyTimeOut));
  return false;
}

uint32_t CPrinterData::SendNoWait(Bytes message, bool express, uint32_t quitResult) {
  const uint32_t reqId = TakeReqId(message);
  if (reqId == 0) {
    m_dwResult = kPrinterDataSendTimeOut;
    return 0;
  }
  if (!SendWithin(message, true, express)) {
    if (m_dwResult == kPrinterDataQuit) m_dwResult = quitResult;
    return 0;
  }
  return reqId;
}

// ---- messages

CPrinterData::Bytes CPrinterData::MakeMessage(uint32_t msgId, const Bytes& data) const {
  // A session request goes before there is a session.
  const uint32_t session = msgId == MSG_ID_CON_START_REQ ? 0 : m_dwSessionId;
  const IPC_MSG_HEAD head = IpcMsgHead(session, msgId, 0, KIND_STATUS_MONITOR, KIND_DATA_SERVICE,
                                       static_cast<uint32_t>(data.size()));
  Bytes out(IPC_MSG_HEAD_SIZE + data.size());
  std::memcpy(out.data(), &head, IPC_MSG_HEAD_SIZE);
  if (!data.empty()) std::memcpy(out.data() + IPC_MSG_HEAD_SIZE, data.data(), data.size());
  return out;
}

CPrinterData::Bytes CPrinterData::NamedData() const {
  Bytes data(IPC_PRN_NAME_SIZE, 0);
  std::memcpy(data.data(), m_strPrnName.data(), std::min(m_strPrnName.size(), IPC_PRN_NAME_SIZE));
  return data;
}

CPrinterData::Bytes CPrinterData::TransferMessage(std::string_view command) const {
  const std::string bytes = MfpCommand(command);
  Bytes data = NamedData();
  PutU32(data, 1);
  PutU32(data, static_cast<uint32_t>(bytes.size()));
  PutBytes(data, bytes);
  return MakeMessage(MSG_ID_PRN_DCTRANSFER_REQ, data);
}

CPrinterData::Bytes CPrinterData::IntervalMessage(uint32_t interval, const std::vector<std::string>& commands) const {
  constexpr std::string_view kUel = "\x1b%-12345X";
  Bytes data = NamedData();
  PutU32(data, 1);
  PutU32(data, interval);
  PutU16(data, static_cast<uint16_t>(commands.size()));
  for (const std::string& c : commands) {
    const std::string item = std::string(kUel) + c + std::string(kUel);
    PutU16(data, static_cast<uint16_t>(item.size()));
    PutBytes(data, item);
  }
  data.resize(data.size() + 2 * commands.size(), 0);
  return MakeMessage(MSG_ID_PRN_MON_ITVL_SET_REQ, data);
}

CPrinterData::Bytes CPrinterData::StatusMessage() const {
  Bytes data = NamedData();
  PutU32(data, 0);
  return MakeMessage(MSG_ID_PRN_STAT_GET_REQ, data);
}

bool CPrinterData::MakePrnRegReqMsg(Bytes& message, uint32_t parameter) const {
  const uint32_t kind = m_Device.DeviceType;
  if (kind != IPC_PRN_KIND_LOCAL && kind != IPC_PRN_KIND_NETWORK) {
    SentinelTrace("CPrinterData::MakePrnRegReqMsg unknown device type %u\n", kind);
    return false;
  }
  uint32_t address = 0;
  // An address that does not parse is never sent as an unset one.
  if (kind == IPC_PRN_KIND_NETWORK && !CSoketUtil::Inet_Addr(m_Device.IPAddress, address)) {
    SentinelTrace("CPrinterData::MakePrnRegReqMsg no valid address for the network device\n");
    return false;
  }
  Bytes data;
  PutU32(data, kind);
  data.resize(data.size() + IPC_PRN_INFO_SIZE, 0);
  PutU32(data, parameter);
  if (kind == IPC_PRN_KIND_NETWORK) PutU32(data, address);
  message = MakeMessage(MSG_ID_PRN_REG_REQ, data);
  return true;
}

// ---- session and registration

bool CPrinterData::ConStart() {
  BeginOperation();
  if (!m_pClient) return false;
  Bytes data;
  PutU32(data, IPC_CON_KIND);
  PutU32(data, IPC_CON_VERSION);
  if (!SendAndWait(MakeMessage(MSG_ID_CON_START_REQ, data), true)) return false;
  const Bytes& r = m_Reply;
  if (r.size() < 32 || ReadU32(r, 28) != 1 || r.size() <= 43) return false;
  if (!ServiceAnswered(ReadU32(r, 40))) return false;
  if (ReadU32(r, 32) != IPC_CON_VERSION) {
    m_dwResult = kPrinterDataBadConStart;
    return false;
  }
  m_dwSessionId = ReadU32(r, 36);
  m_bSessionOpen = true;
  return true;
}

bool CPrinterData::ConEnd() {
  BeginOperation();
  if (!m_pClient) return false;
  if (!m_bSessionOpen) return true;
  if (!SendAndWait(MakeMessage(MSG_ID_CON_END_REQ, Bytes(1, 0)), false)) return false;
  if (m_Reply.size() < 32) return false;
  if (!ServiceAnswered(ReadU32(m_Reply, 28))) return false;
  m_bSessionOpen = false;
  return true;
}

namespace {

// The registration reply: name, value and dwErrInfo.
bool ReadRegistration(const std::vector<uint8_t>& r, std::string& name, uint32_t& value, uint32_t& err) {
  if (r.size() < 57) return false;
  const std::string_view field = TextAt(r, 28, IPC_PRN_NAME_SIZE);
  name.assign(field.substr(0, field.find('\0')));
  value = ReadU32(r, 49);
  err = ReadU32(r, 53);
  return true;
}

}  // namespace

bool CPrinterData::Register(Bytes message, uint32_t parameter) {
  std::string name;
  uint32_t value = 0, err = 0;
  if (!SendAndWait(std::move(message), true) || !ReadRegistration(m_Reply, name, value, err) ||
      !ServiceAnswered(err))
    return false;
  m_dwRegParam = parameter;
  m_strPrnName = name;
  m_dwRegValue = value;
  m_bRegistered = true;
  return true;
}

bool CPrinterData::PrnReg(uint32_t parameter) {
  BeginOperation();
  if (!m_pClient) return false;
  Bytes message;
  return MakePrnRegReqMsg(message, parameter) && Register(std::move(message), parameter);
}

bool CPrinterData::PrnRegName(const std::string& regName, uint32_t parameter) {
  BeginOperation();
  if (!m_pClient) return false;
  Bytes data;
  PutU32(data, IPC_PRN_KIND_LOCAL);
  Bytes block(IPC_PRN_INFO_SIZE, 0);
  std::memcpy(block.data(), regName.data(), std::min(regName.size(), block.size()));
  data.insert(data.end(), block.begin(), block.end());
  PutU32(data, parameter);
  if (!Register(MakeMessage(MSG_ID_PRN_REG_REQ, data), parameter)) return false;
  m_strRegName = regName;
  return true;
}

bool CPrinterData::PrnDel() {
  BeginOperation();
  if (!m_pClient) return false;
  if (!m_bRegistered) return true;
  if (!SendAndWait(MakeMessage(MSG_ID_PRN_DEL_REQ, NamedData()), false, true) || m_Reply.size() < 53) return false;
  if (!ServiceAnswered(ReadU32(m_Reply, 49))) return false;
  m_bRegistered = false;
  return true;
}

// ---- monitoring

bool CPrinterData::MonItvlSet(uint32_t interval, const std::vector<std::string>& commands) {
  BeginOperation();
  if (!m_pClient) return false;
  if (!SendAndWait(IntervalMessage(interval, commands), true)) return false;
  const Bytes& r = m_Reply;
  if (r.size() <= 56) return false;
  const uint32_t err = ReadU32(r, 49);
  return ReadU32(r, 53) == 1 && r.size() > 64 && ServiceAnswered(err);
}

bool CPrinterData::MonItvlSetNoWait(uint32_t interval, const std::vector<std::string>& commands) {
  BeginOperation();
  if (!m_pClient) return false;
  return SendNoWait(IntervalMessage(interval, commands), false, kPrinterDataQuit) != 0;
}

bool CPrinterData::MonStart(const std::string& faxReceiveCode, const std::string& powerSaveCode) {
  BeginOperation();
  if (!m_pClient) return false;
  Bytes data = NamedData();
  PutU32(data, 1);
  for (const std::string* text : {&faxReceiveCode, &powerSaveCode}) {
    PutU32(data, static_cast<uint32_t>(text->size()));
    PutBytes(data, *text);
  }
  return SendAndWait(MakeMessage(MSG_ID_PRN_MON_START_REQ, data), true) && m_Reply.size() >= 53 &&
         ServiceAnswered(ReadU32(m_Reply, 49));
}

bool CPrinterData::SendMsgCancel(uint32_t msgId, uint32_t reqId) {
  BeginOperation();
  if (!m_pClient) return false;
  Bytes data;
  PutU32(data, msgId);
  PutU32(data, reqId);
  return SendNoWait(MakeMessage(MSG_ID_SEND_MSG_CANCEL_REQ, data), true, kPrinterDataQuit) != 0;
}

}  // namespace sentinel
