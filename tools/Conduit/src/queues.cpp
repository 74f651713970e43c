#include <conduit/Queues.h>

#include <plat/last_error.h>
#include <plat/text.h>

#include <algorithm>
#include <cstring>

namespace {

// Copies into and out of a ring of `cap` bytes, continuing at offset 0 past
// the end.
uint32_t ringWrite(uint8_t* ring, uint32_t cap, uint32_t pos, const void* src, uint32_t n) {
  uint32_t first = n < cap - pos ? n : cap - pos;
  if (first) std::memcpy(ring + pos, src, first);
  if (n > first) std::memcpy(ring, static_cast<const uint8_t*>(src) + first, n - first);
  return static_cast<uint32_t>((uint64_t{pos} + n) % cap);
}

uint32_t ringRead(const uint8_t* ring, uint32_t cap, uint32_t pos, void* dst, uint32_t n) {
  uint32_t first = n < cap - pos ? n : cap - pos;
  if (first) std::memcpy(dst, ring + pos, first);
  if (n > first) std::memcpy(static_cast<uint8_t*>(dst) + first, ring, n - first);
  return static_cast<uint32_t>((uint64_t{pos} + n) % cap);
}

// Copies a text into a field of `field` bytes: at most `most` bytes (never
// cutting a character), terminated, the rest zero.
void copyTextField(char* dst, size_t field, const char* src, size_t most) {
  std::memset(dst, 0, field);
  plat::text::copyToBuffer(dst, std::min(field, most + 1), plat::text::terminatedText(src, field));
}

}  // namespace

// ---- MemView

MemView::MemView() = default;
MemView::~MemView() {
  memory_ = end_ = nullptr;
  size_ = 0;
}

int MemView::CreateNew(void* memory, uint32_t size, const char* lockName, int initialOwner) {
  if (!memory) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!lock_.CreateNew(lockName, initialOwner)) return 0;
  memory_ = static_cast<uint8_t*>(memory);
  size_ = size;
  end_ = memory_ + size;
  std::memset(memory_, 0, size);
  return 1;
}

int MemView::Open(void* memory, uint32_t size, const char* lockName) {
  if (!memory) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!lock_.Open(lockName)) return 0;
  memory_ = static_cast<uint8_t*>(memory);
  size_ = size;
  end_ = memory_ + size;
  return 1;
}

int MemView::OpenChecked(void* memory, uint32_t size, const char* lockName, uint32_t minimum) {
  if (size < minimum) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Open(memory, size, lockName)) return 0;
  if (!Lock()) {
    Close();
    return 0;
  }
  int sound = AssertControl();
  Unlock();
  if (!sound) {
    Close();
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  return 1;
}

int MemView::Close() {
  memory_ = end_ = nullptr;
  size_ = 0;
  return lock_.Close();
}

int MemView::Lock(uint32_t milliseconds) {
  CONDUIT_HANDLE h = lock_.GetHandle();
  if (!h) return 0;
  return plat::ipc::wait(*h, milliseconds).signalled() ? 1 : 0;
}

int MemView::Unlock() { return lock_.Release(); }

int MemView::Assert(const void* p, uint32_t n) const {
  auto* b = static_cast<const uint8_t*>(p);
  return memory_ && b >= memory_ && b <= end_ && uint64_t(end_ - b) >= n ? 1 : 0;
}

// ---- MsgQ

MsgQ::MsgQ() = default;
int MsgQ::Close() { return MemView::Close(); }

int MsgQ::Create(void* memory, uint32_t size, const char* lockName) {
  if (size < sizeof(_stMsgQControl)) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!MemView::CreateNew(memory, size, lockName, 1)) return 0;
  *control() = _stMsgQControl{CONDUIT_VERSION, size - uint32_t(sizeof(_stMsgQControl)), 0, 0, 0, 0};
  Unlock();
  return 1;
}

int MsgQ::Open(void* memory, uint32_t size, const char* lockName) {
  return OpenChecked(memory, size, lockName, uint32_t(sizeof(_stMsgQControl)));
}

int MsgQ::AssertControl() {
  if (!Assert(memory_, sizeof(_stMsgQControl))) return 0;
  const _stMsgQControl& c = *control();
  return c.version == CONDUIT_VERSION && c.capacity == size_ - sizeof(_stMsgQControl) && c.capacity > 0 &&
                 c.tail < c.capacity && c.head < c.capacity && c.used <= c.capacity
             ? 1
             : 0;
}

int MsgQ::PutRecord(const void* bytes, uint32_t length, uint32_t senderId, bool atHead) {
  plat::SetLastError(0);
  if (!bytes && length) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Lock()) return 0;
  if (!AssertControl()) {
    Unlock();
    return 0;
  }
  _stMsgQControl& c = *control();
  uint64_t record = uint64_t{length} + sizeof(_stMsgQRecordHeader);
  if (uint64_t{c.capacity} - c.used < record) {
    Unlock();
    plat::SetLastError(plat::winerr::ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  _stMsgQRecordHeader h{CONDUIT_VERSION, length, senderId};
  uint32_t r = static_cast<uint32_t>(record);
  uint32_t start = atHead ? static_cast<uint32_t>((uint64_t{c.head} + c.capacity - r) % c.capacity) : c.tail;
  uint32_t pos = ringWrite(data(), c.capacity, start, &h, sizeof h);
  pos = ringWrite(data(), c.capacity, pos, bytes, length);
  if (atHead)
    c.head = start;
  else
    c.tail = pos;
  c.used += r;
  c.count += 1;
  Unlock();
  return 1;
}

int MsgQ::Put(const void* data, uint32_t length, uint32_t senderId) {
  if (!data) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  return PutRecord(data, length, senderId, false);
}

int MsgQ::PutTop(const void* data, uint32_t length, uint32_t senderId) {
  if (!data) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  return PutRecord(data, length, senderId, true);
}

int MsgQ::Get(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId, int remove) {
  plat::SetLastError(0);
  if (!length || !senderId) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  *length = 0;
  if (!Lock()) return 0;
  if (!AssertControl()) {
    Unlock();
    return 0;
  }
  _stMsgQControl& c = *control();
  if (c.count == 0) {
    Unlock();
    return 1;
  }
  _stMsgQRecordHeader h;
  if (c.used < sizeof h) {
    Unlock();
    return 0;
  }
  uint32_t pos = ringRead(data(), c.capacity, c.head, &h, sizeof h);
  // A record that claims more than the filled part can only come from a
  // damaged map.
  if (h.version != CONDUIT_VERSION || uint64_t{h.length} + sizeof h > c.used) {
    Unlock();
    return 0;
  }
  *senderId = h.senderId;
  *length = h.length;
  if (!buffer || size < h.length) {
    Unlock();
    plat::SetLastError(plat::winerr::ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  pos = ringRead(data(), c.capacity, pos, buffer, h.length);
  if (remove == 1) {
    c.head = pos;
    c.used -= h.length + uint32_t(sizeof h);
    c.count -= 1;
  }
  Unlock();
  return 1;
}

int MsgQ::IsExist() {
  if (!Lock()) return 0;
  int exists = AssertControl() && control()->count > 0 ? 1 : 0;
  Unlock();
  return exists;
}

// ---- ConnectQ

ConnectQ::ConnectQ() = default;
ConnectQ::~ConnectQ() = default;
int ConnectQ::Close() { return MemView::Close(); }

uint32_t ConnectQ::GetRequiredSize(uint32_t slots) {
  uint64_t n = uint64_t{slots} * sizeof(_stConnectReq) + sizeof(_stConnectQHeader);
  return n > 0xFFFFFFFFull ? 0 : static_cast<uint32_t>(n);
}

int ConnectQ::Create(void* memory, uint32_t size, const char* lockName, uint32_t slots) {
  uint32_t need = GetRequiredSize(slots);
  if (need == 0 || size < need) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!MemView::CreateNew(memory, size, lockName, 1)) return 0;
  *header() = _stConnectQHeader{CONDUIT_VERSION, slots};
  auto* slot = reinterpret_cast<_stConnectReq*>(memory_ + sizeof(_stConnectQHeader));
  for (uint32_t i = 0; i < slots; ++i) InitRequest(slot + i);
  Unlock();
  return 1;
}

int ConnectQ::Open(void* memory, uint32_t size, const char* lockName) {
  return OpenChecked(memory, size, lockName, uint32_t(sizeof(_stConnectQHeader)));
}

int ConnectQ::AssertControl() {
  if (!Assert(memory_, sizeof(_stConnectQHeader))) return 0;
  const _stConnectQHeader& h = *header();
  return h.version == CONDUIT_VERSION &&
                 uint64_t{size_} >= uint64_t{h.slotCount} * sizeof(_stConnectReq) + sizeof(_stConnectQHeader)
             ? 1
             : 0;
}

void ConnectQ::InitRequest(_stConnectReq* slot) {
  std::memset(slot, 0, sizeof *slot);
  slot->version = CONDUIT_VERSION;
  slot->state = CONNECT_REQ_FREE;
}

_stConnectReq* ConnectQ::GetReqById(uint32_t index) {
  if (index >= header()->slotCount) return nullptr;
  return reinterpret_cast<_stConnectReq*>(memory_ + sizeof(_stConnectQHeader)) + index;
}

int ConnectQ::GetReqByStatus2(uint32_t state, uint32_t* index, _stConnectReq** slot, uint32_t start) {
  for (uint32_t i = start; i < header()->slotCount; ++i) {
    _stConnectReq* s = GetReqById(i);
    if (s->state == state) {
      if (index) *index = i;
      if (slot) *slot = s;
      return 1;
    }
  }
  return 0;
}

int ConnectQ::GetReqByStatus(uint32_t state, uint32_t* index, _stConnectReq** slot, uint32_t start) {
  if (!Lock()) return 0;
  int found = AssertControl() && GetReqByStatus2(state, index, slot, start);
  Unlock();
  return found;
}

int ConnectQ::PutReq(const char* key, uint32_t* index) {
  plat::SetLastError(0);
  if (!key || !index || strnlen(key, 260) >= 260) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Lock()) return 0;
  int ok = 0;
  _stConnectReq* slot = nullptr;
  uint32_t i = 0;
  if (AssertControl() && GetReqByStatus2(CONNECT_REQ_FREE, &i, &slot, 0) && slot->version == CONDUIT_VERSION) {
    slot->state = CONNECT_REQ_REQUESTED;
    copyTextField(slot->key, sizeof slot->key, key, 259);
    *index = i;
    ok = 1;
  }
  Unlock();
  return ok;
}

int ConnectQ::CancelReq(uint32_t index) {
  if (!Lock()) return 0;
  int ok = 0;
  if (AssertControl()) {
    if (_stConnectReq* s = GetReqById(index)) {
      InitRequest(s);
      ok = 1;
    }
  }
  Unlock();
  return ok;
}

int ConnectQ::PutResult(uint32_t index, const _stConnectResult* result) {
  if (!result || result->version != CONDUIT_VERSION) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Lock()) return 0;
  int ok = 0;
  _stConnectReq* s = AssertControl() ? GetReqById(index) : nullptr;
  if (s && s->state == CONNECT_REQ_REQUESTED) {
    s->state = CONNECT_REQ_ANSWERED;
    _stConnectResult& r = s->result;
    std::memset(&r, 0, sizeof r);
    r.version = result->version;
    r.result = result->result;
    copyTextField(r.errorText, sizeof r.errorText, result->errorText, 64);
    r.serverId = result->serverId;
    copyTextField(r.serverMap, sizeof r.serverMap, result->serverMap, 260);
    copyTextField(r.serverLock, sizeof r.serverLock, result->serverLock, 260);
    copyTextField(r.serverEvent, sizeof r.serverEvent, result->serverEvent, 260);
    r.clientId = result->clientId;
    copyTextField(r.clientMap, sizeof r.clientMap, result->clientMap, 260);
    copyTextField(r.clientLock, sizeof r.clientLock, result->clientLock, 260);
    copyTextField(r.clientEvent, sizeof r.clientEvent, result->clientEvent, 260);
    ok = 1;
  }
  Unlock();
  return ok;
}

int ConnectQ::GetResult(uint32_t index, _stConnectResult* result, uint32_t size) {
  if (!result) {
    plat::SetLastError(plat::winerr::ERROR_INVALID_PARAMETER);
    return 8;
  }
  if (size < sizeof(_stConnectResult)) {
    plat::SetLastError(plat::winerr::ERROR_INSUFFICIENT_BUFFER);
    return 8;
  }
  if (!Lock()) return 8;
  int code = 8;
  _stConnectReq* s = AssertControl() ? GetReqById(index) : nullptr;
  if (s && s->state == CONNECT_REQ_REQUESTED) {
    code = 4;
  } else if (s && s->state == CONNECT_REQ_ANSWERED) {
    std::memcpy(result, &s->result, sizeof *result);
    InitRequest(s);
    code = 0;
  }
  Unlock();
  return code;
}
