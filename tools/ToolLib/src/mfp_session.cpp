#include <toollib/mfp_session.h>

#include <toollib/mfp_log.h>

#include <conduit/CliSvr.h>
#include <conduit/IpcMsg.h>

#include <plat/last_error.h>
#include <plat/ui/pump_messages.h>

#include <plat/ipc.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace toollib {
namespace {

constexpr uint32_t kRecvWaitMs = 1000;
constexpr int kPumpMs = 1000;
constexpr int kSendAttempts = 12;
constexpr int kRoundsPerMinute = 60000 / 2000;
constexpr std::chrono::milliseconds kRound{2000};
// How long a wait for a message keeps the windows painted between looks
// at the receiving channel.
constexpr uint32_t kLookMs = 5;
// How often a wait looks whether the service still runs.
constexpr std::chrono::milliseconds kServiceLook{500};

using Steady = std::chrono::steady_clock;

// Counts the exchanges under way for Busy().
class BusyScope {
 public:
  explicit BusyScope(int& count) : count_(count) { ++count_; }
  ~BusyScope() { --count_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& count_;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  const auto* b = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), b, b + 4);
}

}  // namespace

void CMfpPrnName::Set(const void* bytes) { std::memcpy(bytes_.data(), bytes, kSize); }

bool CMfpPrnName::IsAllLineFeeds() const {
  return std::all_of(bytes_.begin(), bytes_.end(), [](char c) { return c == '\n'; });
}

CMfpSession::CMfpSession(const Clock& clock) : serverName_(IPC_SERVER_NAME), texts_(kMsgCount) {
  const std::time_t now = clock ? clock() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  idBase_ = static_cast<uint32_t>(local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec) * 100;
}

CMfpSession::~CMfpSession() = default;

void CMfpSession::SetMessages(const std::vector<std::string>& texts) {
  texts_ = texts;
  texts_.resize(kMsgCount);
}

void CMfpSession::SetReceiveTimeOut(int minutes, int binaryMinutes) {
  rounds_ = minutes * kRoundsPerMinute;
  binaryRounds_ = binaryMinutes * kRoundsPerMinute;
}

bool CMfpSession::ReadDevice() {
  if (!MfpRegUtil(regKey_).ReadDevice(deviceName_, device_)) return false;
  if (device_.DeviceType == 1) return true;
  const std::optional<uint32_t> address = MfpInetAddr(device_.IPAddress);
  if (!address) return false;
  address_ = *address;
  return true;
}

// ---- request ids and messages

uint32_t CMfpSession::NewReqID() {
  for (uint32_t i = 0; i < 100; ++i) {
    const uint32_t id = idBase_ + i;
    if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) {
      ids_.push_back(id);
      return id;
    }
  }
  return 0;
}

void CMfpSession::FreeReqID(uint32_t id) {
  const auto it = std::find(ids_.begin(), ids_.end(), id);
  if (it != ids_.end()) ids_.erase(it);
}

std::vector<uint8_t> CMfpSession::MakeMessage(uint32_t msgId, uint32_t reqId, const void* data, size_t length) const {
  const IPC_MSG_HEAD head = IpcMsgHead(sessionId_, msgId, reqId, KIND_SETTING_TOOL, KIND_DATA_SERVICE,
                                       static_cast<uint32_t>(length));
  std::vector<uint8_t> out(IPC_MSG_HEAD_SIZE + length);
  std::memcpy(out.data(), &head, IPC_MSG_HEAD_SIZE);
  if (length) std::memcpy(out.data() + IPC_MSG_HEAD_SIZE, data, length);
  return out;
}

int CMfpSession::SendMsg(const std::vector<uint8_t>& message, bool express) {
  // An express message (the deregistration) has one attempt.
  for (int attempt = 0; attempt < (express ? 1 : kSendAttempts); ++attempt) {
    {
      plat::ui::WaitCursor wait;
      const auto n = static_cast<uint32_t>(message.size());
      if (express ? client_->SendExpress(message.data(), n) : client_->Send(message.data(), n)) return kMfpOk;
    }
    if (!express) PumpMessages();
  }
  return kMfpSendFailed;
}

bool CMfpSession::RecvMsg(std::vector<uint8_t>& message, int rounds) {
  // The rounds are a time: each stands for the 2000 ms of a receive wait
  // and a pump, however soon a message ends the pump.
  const Steady::time_point end = Steady::now() + rounds * kRound;
  while (Steady::now() < end) {
    uint32_t length = 0, sender = 0;
    if (!client_->Recv(nullptr, 0, &length, &sender) &&
        plat::GetLastError() == plat::winerr::ERROR_INSUFFICIENT_BUFFER) {
      message.assign(length, 0);
      return client_->Recv(message.data(), length, &length, &sender) != 0;
    }
    PumpMessages();
    if (ServiceEnded()) return false;
  }
  return false;
}

void CMfpSession::PumpMessages() {
  // Windows are painted for up to a second, but a message that arrives ends
  // the wait: it is taken at once rather than after the rest of the second.
  const CONDUIT_HANDLE arrived = client_ ? client_->GetRecvEvHandle() : nullptr;
  const Steady::time_point end = Steady::now() + std::chrono::milliseconds(kPumpMs);
  do {
    plat::ui::pumpMessages(0);
    if (arrived && plat::ipc::wait(*arrived, kLookMs).signalled()) break;
  } while (Steady::now() < end);
  if (progress_) progress_(-1, -1);
}

int CMfpSession::Exchange(uint32_t msgId, const void* data, size_t length, std::vector<uint8_t>& reply,
                          bool express) {
  BusyScope busy(busy_);
  const uint32_t reqId = NewReqID();
  if (SendMsg(MakeMessage(msgId, reqId, data, length), express) != kMfpOk) return kMfpSendFailed;
  for (;;) {
    if (!RecvMsg(reply, rounds_)) {
      // The service ended with the request: its channels and ids are gone.
      if (!client_) return kMfpServiceStopped;
      if (ReportError(kMfpNoReply, 0, 0)) continue;
      return kMfpNoReply;
    }
    IPC_MSG_HEAD head{};
    if (!IpcMsgReadHead(reply.data(), reply.size(), head)) continue;
    FreeReqID(head.dwReqId);
    if (head.dwReqId == reqId) return kMfpOk;
  }
}

// Keeps a non-zero error word and turns it into the result.
#define MFP_ERROR_WORD(word)                 \
  do {                                       \
    lastError_ = (word);                     \
    if (lastError_) return kMfpServiceError; \
  } while (0)

// ---- the steps

int CMfpSession::ConStart() {
  lastError_ = 0;
  const IPC_CON_START_REQ req{IPC_CON_KIND, IPC_CON_VERSION};
  std::vector<uint8_t> reply;
  if (const int r = Exchange(MSG_ID_CON_START_REQ, &req, sizeof req, reply)) return r;
  IPC_CON_START_RES res;
  if (!IpcMsgReadRecord(reply.data(), reply.size(), res) || res.dwConKind != IPC_CON_KIND) return kMfpBadFirstWord;
  if (res.dwVersion != IPC_CON_VERSION) return kMfpBadReply;
  MFP_ERROR_WORD(res.dwErrInfo);
  sessionId_ = res.dwSessionId;
  return kMfpOk;
}

int CMfpSession::PrnReg() {
  lastError_ = 0;
  const uint32_t kind = device_.DeviceType == 2 ? IPC_PRN_KIND_NETWORK : IPC_PRN_KIND_LOCAL;
  std::vector<uint8_t> data;
  PutU32(data, kind);
  data.resize(data.size() + IPC_PRN_INFO_SIZE, 0);
  PutU32(data, regParam_);
  if (kind == IPC_PRN_KIND_NETWORK) PutU32(data, address_);  // already in network order
  std::vector<uint8_t> reply;
  if (const int r = Exchange(MSG_ID_PRN_REG_REQ, data.data(), data.size(), reply)) return r;
  IPC_PRN_REG_RES res;
  if (!IpcMsgReadRecord(reply.data(), reply.size(), res)) return kMfpBadRegKind;
  prnName_.Set(res.szPrnName);
  MFP_ERROR_WORD(res.dwErrInfo);
  const uint32_t expected = kind == IPC_PRN_KIND_LOCAL ? IPC_PRN_KIND_LOCAL : IPC_PRN_REG_NETWORK_MARK;
  return res.dwRegistered == expected ? kMfpOk : kMfpBadRegKind;
}

int CMfpSession::PrnDel() {
  lastError_ = 0;
  std::vector<uint8_t> reply;
  const int r = Exchange(MSG_ID_PRN_DEL_REQ, prnName_.GetData(), prnName_.GetSize(), reply, true);
  if (r == kMfpSendFailed) {
    Log("PrnDel IPCClient::SendExpress error");
    return r;
  }
  IPC_PRN_NAME_RES res{};
  if (r == kMfpOk && IpcMsgReadRecord(reply.data(), reply.size(), res)) lastError_ = res.dwErrInfo;
  if (r != kMfpOk || lastError_) {
    if (log_) log_->WriteErr("PrnDel IPCClient::Recv error", static_cast<int>(lastError_));
    return r ? r : kMfpServiceError;
  }
  return kMfpOk;
}

int CMfpSession::ConEnd() {
  lastError_ = 0;
  const IPC_CON_END_REQ req{0};
  std::vector<uint8_t> reply;
  int r = Exchange(MSG_ID_CON_END_REQ, &req, sizeof req, reply);
  if (r == kMfpSendFailed) {
    Log("ConEnd IPCClient::Send error");
    return r;
  }
  IPC_ERR_RES res{};
  if (r == kMfpOk && IpcMsgReadRecord(reply.data(), reply.size(), res) && res.dwErrInfo) {
    lastError_ = res.dwErrInfo;
    r = kMfpServiceError;
  }
  if (r != kMfpOk && log_) log_->WriteErr("ConEnd IPCClient::Recv error", r);
  return r;
}

// ---- open and close

int CMfpSession::Open() {
  BusyScope busy(busy_);
  plat::ui::WaitCursor wait;
  if (client_) Close();
  letGo_ = false;
  client_ = std::make_unique<IPCClient>(serverName_.c_str(), mapSize_);
  if (!client_->Connect(IPC_CONNECT_KEY)) {
    const std::string text = Class5(kLocConnect, 1);
    Log(text);
    ShowWarning(text);
    client_.reset();
    return -1;
  }
  connected_ = true;
  watchService_ = MfpServiceRuns();
  client_->SetRecvTimeout(kRecvWaitMs);

  int r = ConStart();
  if (r == kMfpNoReply) return -1;
  if (r != kMfpOk) {
    if (!ReportError(r, lastError_, kLocConStart)) return -1;
    Close();
    return 1;
  }
  started_ = true;

  r = PrnReg();
  if (r == kMfpOk) {
    registered_ = true;
    return 0;
  }
  if (r == kMfpNoReply) return -1;
  if (r == kMfpServiceError && lastError_ == IPC_ERR_LIB_START) {
    Log(Text(kMsgClass1));
    return -10;
  }
  if (!ReportError(r, lastError_, kLocPrnReg)) return -1;
  Close();
  return 1;
}

int CMfpSession::Close() {
  letGo_ = false;
  if (!client_) return 0;
  BusyScope busy(busy_);
  plat::ui::WaitCursor wait;
  if (registered_) PrnDel();
  if (started_) ConEnd();
  if (connected_) client_->Disconnect();
  connected_ = started_ = registered_ = false;
  client_.reset();
  ids_.clear();
  sessionId_ = 0;
  // A service that ended during the goodbyes leaves nothing to open again.
  letGo_ = false;
  return 1;
}

void CMfpSession::LetGoOfChannels(const char* why) {
  Log(why);
  // Nothing is sent: nobody would read it, and nothing may wait for a reply.
  client_.reset();
  // No reply reaches a request of these channels on new ones: their ids
  // are free again, however many went without a reply.
  ids_.clear();
  connected_ = started_ = registered_ = false;
  sessionId_ = 0;
  letGo_ = true;
}

bool CMfpSession::LetGoOfStoppedService() {
  if (!client_ || busy_ || MfpServiceRuns()) return false;
  LetGoOfChannels("The device data service stopped: the session lets go of its channels");
  return true;
}

bool CMfpSession::ServiceEnded() {
  if (!client_ || !watchService_ || Steady::now() < nextServiceLook_) return false;
  nextServiceLook_ = Steady::now() + kServiceLook;
  if (MfpServiceRuns()) return false;
  // What the service sent before it ended waits in this session's own
  // receiving channel: it is read first, as any answer, so that a request
  // the service carried out is not reported as failed (and sent again on
  // Retry).  The next turn looks again, without waiting its interval.
  if (MessageWaits()) {
    nextServiceLook_ = {};
    return false;
  }
  LetGoOfChannels("The device data service stopped during a request: the session lets go of its channels");
  return true;
}

bool CMfpSession::MessageWaits() {
  // A peek with no room takes nothing and gives the waiting message's length.
  uint32_t length = 0, sender = 0;
  client_->Peek(nullptr, 0, &length, &sender);
  return length > 0;
}

int CMfpSession::Reopen() {
  if (!letGo_) return 0;
  int r;
  while ((r = Open()) == 1) {
  }
  if (r == 0) return 0;
  // The device did not take the registration: said here, as the command
  // that asked for the session says nothing more.
  if (r == -10) ShowWarning(Text(kMsgClass1));
  Close();
  // Still without a session: the next command, or the watch once the
  // service runs, opens it again.
  letGo_ = true;
  return r;
}

bool CMfpSession::ReopenWhenServiceRuns() {
  if (!letGo_ || busy_ || !MfpServiceRuns()) return false;
  // Nobody asked for this: a failure waits quietly for the next try.
  quiet_ = true;
  const int r = Reopen();
  quiet_ = false;
  if (r == 0) Log("The device data service runs again: the session is open");
  return r == 0;
}

bool MfpServiceRuns() {
  plat::ipc::Event ready;
  return plat::ipc::Event::open(INPROCESS_EVENT_NAME, ready) == plat::ipc::Result::Ok &&
         plat::ipc::wait(ready, 0).signalled();
}

// ---- the direct channel

int CMfpSession::DCTransfer(int mode, const void* command, size_t length, std::vector<char>& reply,
                            size_t& replyLength, bool binaryWait) {
  lastError_ = 0;
  // Open failed with its own box: nothing more to report.
  if (Reopen() != 0) return kMfpNoReply;
  if (!client_) return kMfpSendFailed;
  BusyScope busy(busy_);
  const bool writing = (mode & 0x0F) == 1;
  IPC_PRN_DCTRANSFER_REQ req{};
  std::memcpy(req.szPrnName, prnName_.GetData(), prnName_.GetSize());
  req.dwTransferType = (writing ? IPC_TRANSFER_WRITE : IPC_TRANSFER_READ) | (mode & IPC_TRANSFER_BINARY);
  req.dwCmdLen = static_cast<uint32_t>(length);
  std::vector<uint8_t> data(sizeof req + length);
  std::memcpy(data.data(), &req, sizeof req);
  if (length) std::memcpy(data.data() + sizeof req, command, length);
  const uint32_t reqId = NewReqID();
  if (SendMsg(MakeMessage(MSG_ID_PRN_DCTRANSFER_REQ, reqId, data.data(), data.size())) != kMfpOk)
    return kMfpSendFailed;

  const int rounds = binaryWait ? binaryRounds_ : rounds_;
  if (progress_) writing ? progress_(0, static_cast<int>(length)) : progress_(-1, -1);
  int lastTotal = -1;
  std::vector<uint8_t> message;
  // The rounds are a time, as in RecvMsg; a progress notice does not
  // restart it.
  for (Steady::time_point end = Steady::now() + rounds * kRound;;) {
    if (Steady::now() >= end) {
      if (!ReportError(kMfpNoReply, 0, 0)) return kMfpNoReply;
      end = Steady::now() + rounds * kRound;
      continue;
    }
    bool final = false;
    {
      plat::ui::WaitCursor wait;
      uint32_t size = 0, sender = 0;
      if (!client_->Recv(nullptr, 0, &size, &sender) &&
          plat::GetLastError() == plat::winerr::ERROR_INSUFFICIENT_BUFFER) {
        message.assign(size, 0);
        if (!client_->Recv(message.data(), size, &size, &sender)) return kMfpNoReply;
        IPC_MSG_HEAD head{};
        if (IpcMsgReadHead(message.data(), message.size(), head)) {
          if (head.dwMsgId == MSG_ID_PRN_DCTRANSFER_PROG) {
            IPC_PRN_DCTRANSFER_PROG prog;
            if (head.dwReqId == reqId && progress_ && IpcMsgReadRecord(message.data(), message.size(), prog)) {
              if (writing) {
                progress_(static_cast<int>(prog.Written), -1);
              } else if (prog.ResBLen) {
                lastTotal = static_cast<int>(prog.ResBLen + prog.ResTLen);
                progress_(static_cast<int>(prog.Read), lastTotal);
              } else {
                progress_(-1, -1);
              }
            }
          } else {
            FreeReqID(head.dwReqId);
            final = head.dwReqId == reqId;
          }
        }
      }
    }
    if (final) break;
    PumpMessages();
    if (ServiceEnded()) return kMfpServiceStopped;
  }
  if (progress_ && !writing) progress_(lastTotal, -1);

  IPC_MSG_HEAD head{};
  IPC_PRN_DCTRANSFER_RES res;
  IpcMsgReadHead(message.data(), message.size(), head);
  if (head.dwMsgId != MSG_ID_PRN_DCTRANSFER_RES || !IpcMsgReadRecord(message.data(), message.size(), res))
    return kMfpBadReply;
  MFP_ERROR_WORD(res.dwErrInfo);
  const size_t at = IPC_MSG_HEAD_SIZE + sizeof res;
  if (res.dwResLen > message.size() - at) return kMfpBadReply;
  reply.assign(res.dwResLen + 1, 0);
  std::memcpy(reply.data(), message.data() + at, res.dwResLen);
  replyLength = res.dwResLen;
  return kMfpOk;
}

// ---- on- and offline

int CMfpSession::SetOnOffLine(bool online) {
  lastError_ = 0;
  if (Reopen() != 0) return kMfpNoReply;
  if (!client_) return kMfpSendFailed;
  IPC_PRN_ONOFFLINE_SET_REQ req{};
  std::memcpy(req.szPrnName, prnName_.GetData(), prnName_.GetSize());
  req.dwOnOffReq = online ? IPC_ONOFF_ONLINE : IPC_ONOFF_OFFLINE;
  std::vector<uint8_t> reply;
  if (const int r = Exchange(MSG_ID_PRN_ONOFFLINE_SET_REQ, &req, sizeof req, reply)) return r;
  IPC_PRN_ONOFFLINE_SET_RES res;
  if (!IpcMsgReadRecord(reply.data(), reply.size(), res)) return kMfpBadReply;
  MFP_ERROR_WORD(res.dwErrInfo);
  return kMfpOk;
}

int CMfpSession::SetOnOffLine(bool online, bool reportAll) {
  for (;;) {
    const int r = SetOnOffLine(online);
    if (r == kMfpOk) return online ? 1 : 0;
    if (r == kMfpNoReply) break;
    if (!reportAll && r == kMfpServiceError && lastError_ == IPC_ERR_ONLINE) return 1;
    if (!ReportError(r, lastError_, kLocOnOffLine)) break;
  }
  if (lastError_ == IPC_ERR_OFFLINE) return 0;
  if (lastError_ == IPC_ERR_ONLINE) return 1;
  return -1;
}

// ---- the log

void CMfpSession::Log(const std::string& text) {
  if (log_) log_->Write(text);
}

void CMfpSession::Log(const std::string& key, const std::string& text) {
  if (log_) log_->Write(key, text);
}

}  // namespace toollib
