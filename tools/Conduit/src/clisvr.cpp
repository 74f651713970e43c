#include <conduit/CliSvr.h>

#include <plat/last_error.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace {

constexpr uint32_t kConnectPolls = 3;
constexpr uint32_t kConnectPollMs = 200;
constexpr uint32_t kStopAcceptSleeps = 3;

void copyNameField(char* dst, size_t field, const char* src) {
  std::memset(dst, 0, field);
  if (!src) return;
  size_t n = strnlen(src, field - 1);
  if (n > 259) n = 259;
  std::memcpy(dst, src, n);
}

// Header and data in one buffer, as the channel carries them.
std::unique_ptr<uint8_t[]> frameMessage(uint32_t kind, const void* data, uint32_t length, uint32_t* total) {
  if (uint64_t{length} + sizeof(_stCliSvrMsgHeader) > 0xFFFFFFFFull) return nullptr;
  *total = length + uint32_t(sizeof(_stCliSvrMsgHeader));
  std::unique_ptr<uint8_t[]> buf(new (std::nothrow) uint8_t[*total]);
  if (!buf) return nullptr;
  _stCliSvrMsgHeader h{kind, length};
  std::memcpy(buf.get(), &h, sizeof h);
  if (length && data) std::memcpy(buf.get() + sizeof h, data, length);
  return buf;
}

}  // namespace

// ---- IDManager

IDManager::IDManager(uint32_t invalidId) : invalid_(invalidId) {}
IDManager::~IDManager() = default;

uint32_t IDManager::GetNew() {
  uint32_t candidate = 0;
  if (!ids_.empty()) {
    if (ids_.back() == 0xFFFFFFFFu) return invalid_;
    candidate = ids_.back() + 1;
  }
  if (candidate == invalid_) {
    if (candidate == 0xFFFFFFFFu) return invalid_;
    ++candidate;
  }
  ids_.push_back(candidate);
  return candidate;
}

int IDManager::Add(uint32_t id) {
  if (!IsValid(id) || IsExist(id)) return 0;
  try {
    ids_.insert(std::lower_bound(ids_.begin(), ids_.end(), id), id);
  } catch (...) {
    return 0;
  }
  return 1;
}

int IDManager::Delete(uint32_t id) {
  auto it = std::remove(ids_.begin(), ids_.end(), id);
  int found = it != ids_.end() ? 1 : 0;
  ids_.erase(it, ids_.end());
  return found;
}

int IDManager::DeleteAll() {
  ids_.clear();
  return 1;
}

uint32_t IDManager::GetCount() { return static_cast<uint32_t>(ids_.size()); }
int IDManager::IsExist(uint32_t id) { return Find(id); }
int IDManager::Find(uint32_t id) { return std::binary_search(ids_.begin(), ids_.end(), id) ? 1 : 0; }

// ---- IPCCliSvrBase

IPCCliSvrBase::IPCCliSvrBase(const char* base, uint32_t receiveMapSize) : receiveMapSize_(receiveMapSize) {
  if (!base) base = "";
  size_t n = strnlen(base, CLISVR_BASE_NAME_MAX);
  base_.reset(new (std::nothrow) char[n + 1]);
  if (base_) {
    std::memcpy(base_.get(), base, n);
    base_[n] = '\0';
  }
}

IPCCliSvrBase::~IPCCliSvrBase() {
  receiver_.Close();
  CloseConnection();
}

int IPCCliSvrBase::CloseConnection() {
  int ok = connEvent_.Close();
  ok &= connQueue_.Close();
  ok &= connMap_.Close();
  return ok;
}

int IPCCliSvrBase::BuildName(const char* suffix, char* buffer, uint32_t size) const {
  if (!buffer) return 0;
  ObjectName name(base_ ? base_.get() : "");
  name += suffix;
  uint32_t len = name.GetNameLen();
  if (!name.GetName() || len + 1 > size) return 0;
  std::memcpy(buffer, name.GetName(), len + 1);
  return 1;
}

int IPCCliSvrBase::BuildSideName(uint32_t id, const char* suffix, char* buffer, uint32_t size) const {
  char side[16];
  std::snprintf(side, sizeof side, ".%08X", static_cast<unsigned>(id));
  if (!buffer) return 0;
  ObjectName name(base_ ? base_.get() : "");
  name += side;
  name += suffix;
  uint32_t len = name.GetNameLen();
  if (!name.GetName() || len + 1 > size) return 0;
  std::memcpy(buffer, name.GetName(), len + 1);
  return 1;
}

int IPCCliSvrBase::GetConnSMapName(char* buffer, uint32_t size) { return BuildName(".ConnSMap", buffer, size); }
int IPCCliSvrBase::GetConnLockName(char* buffer, uint32_t size) { return BuildName(".ConnLock", buffer, size); }
int IPCCliSvrBase::GetConnEvName(char* buffer, uint32_t size) { return BuildName(".ConnEv", buffer, size); }

int IPCCliSvrBase::InitReceiver(const char* mapName, const char* lockName, const char* eventName) {
  return receiver_.CreateNew(id_, mapName, receiveMapSize_, lockName, eventName);
}

int IPCCliSvrBase::Recv(_stCliSvrMsgHeader* header, void* buffer, uint32_t size, uint32_t* length,
                        uint32_t* senderId) {
  return Unframe(header, buffer, size, length, senderId, false);
}

int IPCCliSvrBase::Peek(_stCliSvrMsgHeader* header, void* buffer, uint32_t size, uint32_t* length,
                        uint32_t* senderId) {
  return Unframe(header, buffer, size, length, senderId, true);
}

int IPCCliSvrBase::Unframe(_stCliSvrMsgHeader* header, void* buffer, uint32_t size, uint32_t* length,
                           uint32_t* senderId, bool peek) {
  if (!length || !senderId) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  *length = 0;
  uint32_t room = size > 0xFFFFFFFFu - 8 ? 0xFFFFFFFFu : size + 8;
  std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[room]);
  if (!record) {
    plat::SetLastError(plat::winerr::ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  uint32_t got = 0;
  int r = peek ? receiver_.Peek(record.get(), room, &got, senderId)
               : receiver_.Recv(record.get(), room, &got, senderId);
  if (!r) {
    if (plat::GetLastError() == plat::winerr::ERROR_INSUFFICIENT_BUFFER) *length = got >= 8 ? got - 8 : 0;
    return 0;
  }
  // A record shorter than the header (a wake that found the queue empty)
  // counts as data of length 0.
  if (got >= sizeof(_stCliSvrMsgHeader)) {
    if (header) std::memcpy(header, record.get(), sizeof *header);
    uint32_t n = got - uint32_t(sizeof(_stCliSvrMsgHeader));
    if (buffer && size >= n && n) std::memcpy(buffer, record.get() + sizeof(_stCliSvrMsgHeader), n);
    *length = n;
  }
  return r;
}

void IPCCliSvrBase::OnDisconnectNotice(uint32_t) {}

int IPCCliSvrBase::RecvData(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) {
  for (;;) {
    _stCliSvrMsgHeader h{CLISVR_MSG_DATA, 0};
    int r = Recv(&h, buffer, size, length, senderId);
    if (!r || h.kind != CLISVR_MSG_DISCONNECT) return r;
    OnDisconnectNotice(*senderId);
  }
}

int IPCCliSvrBase::PeekData(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) {
  if (!receiver_.LockRecvQ()) return 0;
  int r = 0;
  for (;;) {
    _stCliSvrMsgHeader h{CLISVR_MSG_DATA, 0};
    r = Peek(&h, buffer, size, length, senderId);
    if (!r || h.kind != CLISVR_MSG_DISCONNECT) break;
    OnDisconnectNotice(*senderId);
    // Take the notice out; the lock is ours (it is recursive) and the
    // arrival event stays set while it waits.
    uint8_t drop[sizeof(_stCliSvrMsgHeader)];
    uint32_t n = 0, from = 0;
    if (!receiver_.Recv(drop, sizeof drop, &n, &from)) break;
  }
  receiver_.UnlockRecvQ();
  return r;
}

// ---- IPCClient

IPCClient::IPCClient(const char* base, uint32_t receiveMapSize) : IPCCliSvrBase(base, receiveMapSize) {}
IPCClient::~IPCClient() { sender_.Close(); }

int IPCClient::Connect(const char* key) {
  char map[260], lock[260], ev[260];
  if (!GetConnSMapName(map, sizeof map) || !GetConnLockName(lock, sizeof lock) || !GetConnEvName(ev, sizeof ev)) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Connect(map, lock, ev, key);
}

int IPCClient::ConnectInit(const char* mapName, const char* lockName, const char* eventName) {
  return connMap_.Open(mapName) && connQueue_.Open(connMap_.GetMem(), connMap_.GetSize(), lockName) &&
                 connEvent_.Open(eventName)
             ? 1
             : 0;
}

int IPCClient::Connect(const char* mapName, const char* lockName, const char* eventName, const char* key) {
  if (!ConnectInit(mapName, lockName, eventName)) return 0;
  uint32_t slot = 0;
  if (!connQueue_.PutReq(key, &slot)) {
    if (plat::GetLastError() == 0) plat::SetLastError(plat::winerr::ERROR_CONNECTION_INVALID);
    return 0;
  }
  if (!connEvent_.Set()) return 0;
  _stConnectResult result;
  for (uint32_t poll = 0; poll < kConnectPolls; ++poll) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kConnectPollMs));
    int code = connQueue_.GetResult(slot, &result, sizeof result);
    if (code == 4) continue;
    if (code != 0 || result.version != CONDUIT_VERSION) return 0;
    id_ = result.clientId;
    if (result.result == CONNECT_RESULT_ACCEPTED && InitReceiver(&result) && InitSender(&result)) return 1;
    if (result.result != CONNECT_RESULT_ACCEPTED) plat::SetLastError(plat::winerr::ERROR_CONNECTION_INVALID);
    return 0;
  }
  connQueue_.CancelReq(slot);
  plat::SetLastError(plat::winerr::ERROR_TIMEOUT);
  return 0;
}

int IPCClient::InitReceiver(const _stConnectResult* result) {
  return IPCCliSvrBase::InitReceiver(result->clientMap, result->clientLock, result->clientEvent);
}

int IPCClient::InitSender(const _stConnectResult* result) {
  return sender_.Open(id_, result->serverMap, result->serverLock, result->serverEvent);
}

int IPCClient::SendFramed(const void* data, uint32_t length, bool express) {
  uint32_t total = 0;
  auto buf = frameMessage(CLISVR_MSG_DATA, data, length, &total);
  if (!buf) {
    plat::SetLastError(plat::winerr::ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return express ? sender_.SendExpress(buf.get(), total) : sender_.Send(buf.get(), total);
}

int IPCClient::Send(const void* data, uint32_t length) { return SendFramed(data, length, false); }
int IPCClient::SendExpress(const void* data, uint32_t length) { return SendFramed(data, length, true); }

int IPCClient::Disconnect() {
  _stCliSvrMsgHeader notice{CLISVR_MSG_DISCONNECT, 0};
  int r = sender_.SendExpress(&notice, sizeof notice);
  uint32_t err = plat::GetLastError();
  sender_.Close();
  receiver_.Close();
  plat::SetLastError(err);
  return r;
}

int IPCClient::Recv(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) {
  return RecvData(buffer, size, length, senderId);
}

int IPCClient::Peek(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) {
  return PeekData(buffer, size, length, senderId);
}

// ---- IPCServer

IPCServer::IPCServer(const char* base, uint32_t receiveMapSize)
    : IPCCliSvrBase(base, receiveMapSize), ids_(new (std::nothrow) IDManager(0)) {
  id_ = 1;
  if (ids_) ids_->Add(1);
}

IPCServer::~IPCServer() {
  if (thread_.valid()) StopAccept();
  // A thread that outlived StopAccept still uses the connection point and
  // the client records: wait for it before they go.
  SetAcceptContinue(0);
  if (straggler_.valid()) {
    plat::ipc::wait(straggler_, plat::ipc::INFINITE);
    straggler_.close();
  }
  CloseAccept();
  DeleteAllClientInfo();
  ids_.reset();
}

int IPCServer::InitReceiver() {
  char map[260], lock[260], ev[260];
  if (!BuildSideName(id_, ".RecvSMap", map, sizeof map) || !BuildSideName(id_, ".RecvLock", lock, sizeof lock) ||
      !BuildSideName(id_, ".RecvEv", ev, sizeof ev)) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  return IPCCliSvrBase::InitReceiver(map, lock, ev);
}

uint32_t IPCServer::GetAcceptStatus() { return status_.load(); }
void IPCServer::SetAcceptStatus(uint32_t status) { status_.store(status); }
uint32_t IPCServer::GetAcceptTimeout() { return acceptTimeout_.load(); }
void IPCServer::SetAcceptTimeout(uint32_t milliseconds) { acceptTimeout_.store(milliseconds); }
int IPCServer::IsAcceptContinue() { return continue_.load(); }
void IPCServer::SetAcceptContinue(int on) { continue_.store(on); }

int IPCServer::StartAccept(uint32_t slots) {
  char map[260], lock[260], ev[260];
  if (!GetConnSMapName(map, sizeof map) || !GetConnLockName(lock, sizeof lock) || !GetConnEvName(ev, sizeof ev)) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  return StartAccept(map, slots, lock, ev);
}

int IPCServer::StartAccept(const char* mapName, uint32_t slots, const char* lockName, const char* eventName) {
  if (thread_.valid() || threadId_ != 0) return 0;
  if (!InitAccept(mapName, slots, lockName, eventName)) {
    uint32_t err = plat::GetLastError();
    CloseAccept();
    plat::SetLastError(err);
    return 0;
  }
  SetAcceptContinue(1);
  SetAcceptStatus(ACCEPT_STATUS_SET);
  plat::ipc::Result r = plat::ipc::Result::SystemError;
  try {
    r = plat::process::Thread::start([this] { return AcceptThreadBody(); }, thread_);
  } catch (...) {
  }
  if (r != plat::ipc::Result::Ok) {
    SetAcceptContinue(0);
    CloseAccept();
    plat::SetLastError(plat::winerr::ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  threadId_ = thread_.id();
  return 1;
}

int IPCServer::InitAccept(const char* mapName, uint32_t slots, const char* lockName, const char* eventName) {
  std::lock_guard<std::recursive_mutex> guard(section_);
  uint32_t size = ConnectQ::GetRequiredSize(slots);
  if (size == 0) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  return connMap_.CreateNew(mapName, size) &&
                 connQueue_.Create(connMap_.GetMem(), connMap_.GetSize(), lockName, slots) &&
                 connEvent_.CreateNew(eventName)
             ? 1
             : 0;
}

int IPCServer::CloseAccept() { return CloseConnection(); }

uint32_t IPCServer::AcceptThreadBody() {
  SetAcceptStatus(ACCEPT_STATUS_STARTED);
  uint32_t timeout = GetAcceptTimeout();
  while (IsAcceptContinue()) {
    SetAcceptStatus(ACCEPT_STATUS_WAITING);
    CONDUIT_HANDLE ev = GetAcceptEvHandle();
    plat::ipc::WaitResult w;
    if (ev) w = plat::ipc::wait(*ev, timeout);
    if (w.signalled()) {
      // Reset before the scan: a request put during the scan sets the event
      // again and is served on the next pass.
      ResetAcceptEv();
      Accept();
    } else if (w.status != plat::ipc::WaitResult::Timeout) {
      SetAcceptStatus(ACCEPT_STATUS_WAIT_FAILED);
      return static_cast<uint32_t>(-1);
    }
  }
  SetAcceptStatus(ACCEPT_STATUS_STOPPED);
  return 0;
}

uint32_t IPCServer::Accept() {
  std::lock_guard<std::recursive_mutex> guard(section_);
  uint32_t accepted = 0;
  uint32_t start = 0, index = 0;
  _stConnectReq* slot = nullptr;
  while (connQueue_.GetReqByStatus(CONNECT_REQ_REQUESTED, &index, &slot, start)) {
    start = index + 1;
    char key[261] = {};
    if (connQueue_.Lock()) {
      std::memcpy(key, slot->key, 260);
      connQueue_.Unlock();
    }
    _stConnectResult result;
    std::memset(&result, 0, sizeof result);
    result.version = CONDUIT_VERSION;
    result.result = CONNECT_RESULT_REFUSED;
    result.serverId = id_;
    copyNameField(result.serverMap, sizeof result.serverMap, receiver_.GetSMapName());
    copyNameField(result.serverLock, sizeof result.serverLock, receiver_.GetLockName());
    copyNameField(result.serverEvent, sizeof result.serverEvent, receiver_.GetEvName());
    uint32_t clientId = 0;
    const char* error = nullptr;
    if (!GetClientId(key, &clientId))
      error = "CLIENT IPC ID ERROR";
    else if (!GetClientRecvSMapName(key, clientId, result.clientMap, sizeof result.clientMap))
      error = "CLIENT SMAP NAME ERROR";
    else if (!GetClientRecvLockName(key, clientId, result.clientLock, sizeof result.clientLock))
      error = "CLIENT LOCK NAME ERROR";
    else if (!GetClientRecvEvName(key, clientId, result.clientEvent, sizeof result.clientEvent))
      error = "CLIENT EVENT NAME ERROR";
    if (error) {
      std::snprintf(result.errorText, 65, "%s", error);
    } else {
      result.result = CONNECT_RESULT_ACCEPTED;
      result.clientId = clientId;
    }
    if (!connQueue_.PutResult(index, &result) || result.result != CONNECT_RESULT_ACCEPTED) continue;
    if (!NewClientInfo(clientId, result)) continue;
    OnClientAccepted(clientId, key);
    ++accepted;
  }
  return accepted;
}

int IPCServer::StopAccept() {
  if (!thread_.valid()) return 0;
  int result = 0;
  if (plat::ipc::wait(thread_, 0).status == plat::ipc::WaitResult::Timeout) {
    SetAcceptContinue(0);
    for (uint32_t i = 0; i < kStopAcceptSleeps; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3 * uint64_t{GetAcceptTimeout()}));
      if (GetAcceptStatus() == ACCEPT_STATUS_STOPPED) {
        plat::ipc::wait(thread_, plat::ipc::INFINITE);
        thread_.close();
        threadId_ = 0;
        return CloseAccept();
      }
    }
    straggler_ = std::move(thread_);
  }
  thread_.close();
  threadId_ = 0;
  return result;
}

int IPCServer::Certificate(const char* key) { return key && *key ? 1 : 0; }
void IPCServer::OnClientAccepted(uint32_t, const char*) {}
void IPCServer::OnClientDisconnected(uint32_t) {}

int IPCServer::GetClientId(const char* key, uint32_t* id) {
  if (!ids_) return 0;
  if (!id) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Certificate(key)) return 0;
  uint32_t fresh = ids_->GetNew();
  if (!ids_->IsValid(fresh)) return 0;
  *id = fresh;
  return 1;
}

int IPCServer::GetClientRecvSMapName(const char*, uint32_t clientId, char* buffer, uint32_t size) {
  return BuildSideName(clientId, ".RecvSMap", buffer, size);
}
int IPCServer::GetClientRecvLockName(const char*, uint32_t clientId, char* buffer, uint32_t size) {
  return BuildSideName(clientId, ".RecvLock", buffer, size);
}
int IPCServer::GetClientRecvEvName(const char*, uint32_t clientId, char* buffer, uint32_t size) {
  return BuildSideName(clientId, ".RecvEv", buffer, size);
}

_stClientInfo* IPCServer::FindClientInfo(uint32_t clientId) {
  for (auto& c : clients_)
    if (c->clientId == clientId) return c.get();
  return nullptr;
}

_stClientInfo* IPCServer::NewClientInfo(uint32_t clientId, const _stConnectResult& result) {
  std::unique_ptr<_stClientInfo> info(new (std::nothrow) _stClientInfo{clientId, result, nullptr});
  if (!info) return nullptr;
  try {
    clients_.push_back(std::move(info));
  } catch (...) {
    return nullptr;
  }
  return clients_.back().get();
}

int IPCServer::DeleteClientInfo(uint32_t clientId) {
  auto it = std::find_if(clients_.begin(), clients_.end(), [&](const auto& c) { return c->clientId == clientId; });
  if (it == clients_.end()) return 0;
  clients_.erase(it);
  return 1;
}

void IPCServer::DeleteAllClientInfo() {
  std::lock_guard<std::recursive_mutex> guard(section_);
  clients_.clear();
}

std::unique_ptr<IPCSender> IPCServer::CreateSender(const _stConnectResult& result) {
  std::unique_ptr<IPCSender> sender(new (std::nothrow) IPCSender);
  if (!sender || !sender->Open(id_, result.clientMap, result.clientLock, result.clientEvent)) return nullptr;
  return sender;
}

int IPCServer::SendFramed(uint32_t clientId, const void* data, uint32_t length, bool express) {
  plat::SetLastError(0);
  std::lock_guard<std::recursive_mutex> guard(section_);
  _stClientInfo* info = FindClientInfo(clientId);
  if (!info) {
    plat::SetLastError(plat::winerr::ERROR_CONNECTION_INVALID);
    return 0;
  }
  if (!info->sender) {
    info->sender = CreateSender(info->result);
    if (!info->sender) {
      plat::SetLastError(plat::winerr::ERROR_CONNECTION_INVALID);
      return 0;
    }
  }
  uint32_t total = 0;
  auto buf = frameMessage(CLISVR_MSG_DATA, data, length, &total);
  if (!buf) {
    plat::SetLastError(plat::winerr::ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return express ? info->sender->SendExpress(buf.get(), total) : info->sender->Send(buf.get(), total);
}

int IPCServer::Send(uint32_t clientId, const void* data, uint32_t length) {
  return SendFramed(clientId, data, length, false);
}
int IPCServer::SendExpress(uint32_t clientId, const void* data, uint32_t length) {
  return SendFramed(clientId, data, length, true);
}

void IPCServer::ClientLeft(uint32_t clientId) {
  int existed;
  {
    std::lock_guard<std::recursive_mutex> guard(section_);
    existed = DeleteClientInfo(clientId);
  }
  if (existed) OnClientDisconnected(clientId);
}

int IPCServer::Recv(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) {
  return RecvData(buffer, size, length, senderId);
}

int IPCServer::Peek(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) {
  return PeekData(buffer, size, length, senderId);
}

void IPCServer::OnDisconnectNotice(uint32_t senderId) { ClientLeft(senderId); }
