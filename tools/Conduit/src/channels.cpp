#include <conduit/Channels.h>

#include <plat/last_error.h>

IPCBase::IPCBase() = default;
IPCBase::~IPCBase() { Close(); }

int IPCBase::Close() {
  int ok = event_.Close();
  ok &= queue_.Close();
  ok &= map_.Close();
  id_ = 0;
  return ok;
}

// ---- IPCSender

IPCSender::IPCSender() = default;
IPCSender::~IPCSender() = default;

int IPCSender::Open(uint32_t id, const char* mapName, const char* lockName, const char* eventName) {
  if (id == 0) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  SetID(id);
  if (!map_.Open(mapName)) return 0;
  if (!queue_.Open(map_.GetMem(), map_.GetSize(), lockName)) {
    uint32_t err = plat::GetLastError();
    map_.Close();
    plat::SetLastError(err);
    return 0;
  }
  if (!event_.Open(eventName)) {
    uint32_t err = plat::GetLastError();
    queue_.Close();
    map_.Close();
    plat::SetLastError(err);
    return 0;
  }
  return 1;
}

int IPCSender::Send(const void* data, uint32_t length) {
  if (!queue_.Put(data, length, id_)) return 0;
  return event_.Set();
}

int IPCSender::SendExpress(const void* data, uint32_t length) {
  if (!queue_.PutTop(data, length, id_)) return 0;
  return event_.Set();
}

// ---- IPCReceiver

IPCReceiver::IPCReceiver() = default;
IPCReceiver::~IPCReceiver() = default;

int IPCReceiver::CreateNew(uint32_t id, const char* mapName, uint32_t size, const char* lockName,
                           const char* eventName) {
  if (id == 0) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  SetID(id);
  return map_.CreateNew(mapName, size) && queue_.Create(map_.GetMem(), map_.GetSize(), lockName) &&
                 event_.CreateNew(eventName)
             ? 1
             : 0;
}

int IPCReceiver::Recv(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) {
  return Recv(buffer, size, length, senderId, timeout_);
}

int IPCReceiver::Recv(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId, uint32_t milliseconds) {
  CONDUIT_HANDLE ev = event_.GetHandle();
  if (!ev) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!plat::ipc::wait(*ev, milliseconds).signalled()) return 0;
  // The emptiness test and the reset are made under the queue lock: senders
  // set the event only after their append, so no message is left waiting
  // with the event reset.
  if (!queue_.Lock()) return 0;
  int got = queue_.Get(buffer, size, length, senderId, 1);
  uint32_t err = plat::GetLastError();
  if (!queue_.IsExist()) event_.Reset();
  queue_.Unlock();
  plat::SetLastError(err);
  return got;
}

int IPCReceiver::Peek(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) {
  int got = queue_.Get(buffer, size, length, senderId, 0);
  return got && length && *length > 0 ? 1 : 0;
}
