#include "datakeeper/ipc_msg.h"

#include "datakeeper/trace.h"

#include <cstdio>
#include <new>

namespace datakeeper {

namespace {

uint32_t ReadWord(const CIpcMsgObject& msg, size_t at, bool& present) {
  present = msg.DataSize() >= at + 4;
  uint32_t value = 0;
  if (present) std::memcpy(&value, msg.Data() + at, 4);
  return value;
}

// Where the dwErrInfo of an answer lies in its data; -1 for none.
int ErrInfoOffset(uint32_t msgId) {
  switch (msgId) {
    case MSG_ID_CON_START_RES: return 12;
    case MSG_ID_CON_END_RES:
    case MSG_ID_SEND_MSG_CANCEL_RES: return 0;
    case MSG_ID_PRN_REG_RES:
    case MSG_ID_PRN_STAT_GET_RES:
    case MSG_ID_PRN_STAT_CNG_NOTICE: return 25;
    case MSG_ID_PRN_DEL_RES:
    case MSG_ID_PRN_DCTRANSFER_RES:
    case MSG_ID_PRN_MON_ITVL_SET_RES:
    case MSG_ID_PRN_MON_START_RES:
    case MSG_ID_PRN_MON_END_RES: return 21;
    default: return -1;
  }
}

}  // namespace

const char* IpcMsgName(uint32_t msgId) {
  switch (msgId) {
    case MSG_ID_CON_START_REQ: return "MSG_ID_CON_START_REQ";
    case MSG_ID_CON_START_RES: return "MSG_ID_CON_START_RES";
    case MSG_ID_CON_END_REQ: return "MSG_ID_CON_END_REQ";
    case MSG_ID_CON_END_RES: return "MSG_ID_CON_END_RES";
    case MSG_ID_PRN_REG_REQ: return "MSG_ID_PRN_REG_REQ";
    case MSG_ID_PRN_REG_RES: return "MSG_ID_PRN_REG_RES";
    case MSG_ID_PRN_DEL_REQ: return "MSG_ID_PRN_DEL_REQ";
    case MSG_ID_PRN_DEL_RES: return "MSG_ID_PRN_DEL_RES";
    case MSG_ID_PRN_DCTRANSFER_REQ: return "MSG_ID_PRN_DCTRANSFER_REQ";
    case MSG_ID_PRN_DCTRANSFER_RES: return "MSG_ID_PRN_DCTRANSFER_RES";
    case MSG_ID_PRN_DCTRANSFER_PROG: return "MSG_ID_PRN_DCTRANSFER_PROG";
    case MSG_ID_PRN_MON_ITVL_SET_REQ: return "MSG_ID_PRN_MON_ITVL_SET_REQ";
    case MSG_ID_PRN_MON_ITVL_SET_RES: return "MSG_ID_PRN_MON_ITVL_SET_RES";
    case MSG_ID_PRN_MON_START_REQ: return "MSG_ID_PRN_MON_START_REQ";
    case MSG_ID_PRN_MON_START_RES: return "MSG_ID_PRN_MON_START_RES";
    case MSG_ID_PRN_MON_END_REQ: return "MSG_ID_PRN_MON_END_REQ";
    case MSG_ID_PRN_MON_END_RES: return "MSG_ID_PRN_MON_END_RES";
    case MSG_ID_PRN_STAT_GET_REQ: return "MSG_ID_PRN_STAT_GET_REQ";
    case MSG_ID_PRN_STAT_GET_RES: return "MSG_ID_PRN_STAT_GET_RES";
    case MSG_ID_PRN_STAT_CNG_NOTICE: return "MSG_ID_PRN_STAT_CNG_NOTICE";
    case MSG_ID_PRN_ONOFFLINE_SET_REQ: return "MSG_ID_PRN_ONOFFLINE_SET_REQ";
    case MSG_ID_PRN_ONOFFLINE_SET_RES: return "MSG_ID_PRN_ONOFFLINE_SET_RES";
    case MSG_ID_UN_SUPPORT_MSG_RES: return "MSG_ID_UN_SUPPORT_MSG_RES";
    case MSG_ID_SEND_MSG_CANCEL_REQ: return "MSG_ID_SEND_MSG_CANCEL_REQ";
    case MSG_ID_SEND_MSG_CANCEL_RES: return "MSG_ID_SEND_MSG_CANCEL_RES";
    default: return "Unknown";
  }
}

std::string IpcMsgStatusText(uint32_t status) {
  if (status == IPC_MSG_STATUS_WAITING) return "IPC_MSG_STATUS_WAITING";
  static const struct {
    uint32_t bit;
    const char* name;
  } kBits[] = {
      {IPC_MSG_STATUS_EXECUTING, "IPC_MSG_STATUS_EXECUTING"},   {IPC_MSG_STATUS_EXECUTED, "IPC_MSG_STATUS_EXECUTED"},
      {IPC_MSG_STATUS_EXEC_ERROR, "IPC_MSG_STATUS_EXEC_ERROR"}, {IPC_MSG_STATUS_SEND_ERROR, "IPC_MSG_STATUS_SEND_ERROR"},
      {IPC_MSG_STATUS_SENT, "IPC_MSG_STATUS_SENT"},             {IPC_MSG_STATUS_INVALID_MSG, "IPC_MSG_STATUS_INVALID_MSG"},
  };
  std::string text;
  for (const auto& b : kBits) {
    if (!(status & b.bit)) continue;
    if (!text.empty()) text += "| ";
    text += b.name;
  }
  return text;
}

// ---- CIpcMsgObject

CIpcMsgObject::CIpcMsgObject() = default;
CIpcMsgObject::~CIpcMsgObject() = default;

int CIpcMsgObject::Attach(std::unique_ptr<uint8_t[]> bytes, uint32_t length, uint32_t clientId) {
  Free();
  if (!IpcMsgIsValid(bytes.get(), length)) return 0;
  m_pbyBytes = std::move(bytes);
  m_dwLength = length;
  m_dwClientId = clientId;
  return 1;
}

int CIpcMsgObject::Copy(const void* bytes, uint32_t length, uint32_t clientId) {
  Free();
  if (!IpcMsgIsValid(bytes, length)) return 0;
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[length]);
  if (!copy) return 0;
  std::memcpy(copy.get(), bytes, length);
  return Attach(std::move(copy), length, clientId);
}

int CIpcMsgObject::Build(uint32_t clientId, uint32_t sessionId, uint32_t msgId, uint32_t reqId, uint16_t fromKind,
                         uint16_t toKind, uint32_t dataLen) {
  Free();
  const uint32_t length = static_cast<uint32_t>(IPC_MSG_HEAD_SIZE) + dataLen;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[length]());
  if (!bytes) return 0;
  const IPC_MSG_HEAD head = IpcMsgHead(sessionId, msgId, reqId, fromKind, toKind, dataLen);
  std::memcpy(bytes.get(), &head, IPC_MSG_HEAD_SIZE);
  m_pbyBytes = std::move(bytes);
  m_dwLength = length;
  m_dwClientId = clientId;
  return 1;
}

void CIpcMsgObject::Free() {
  m_pbyBytes.reset();
  m_dwLength = 0;
  m_dwClientId = 0;
}

IPC_MSG_HEAD CIpcMsgObject::Head() const {
  IPC_MSG_HEAD head{};
  if (m_pbyBytes) std::memcpy(&head, m_pbyBytes.get(), IPC_MSG_HEAD_SIZE);
  return head;
}

uint32_t CIpcMsgObject::DataSize() const {
  if (!m_pbyBytes) return 0;
  const uint32_t arrived = m_dwLength - static_cast<uint32_t>(IPC_MSG_HEAD_SIZE);
  const uint32_t claimed = DataLen();
  return claimed < arrived ? claimed : arrived;
}

const uint8_t* CIpcMsgObject::Data() const { return DataSize() ? m_pbyBytes.get() + IPC_MSG_HEAD_SIZE : nullptr; }
uint8_t* CIpcMsgObject::Data() { return DataSize() ? m_pbyBytes.get() + IPC_MSG_HEAD_SIZE : nullptr; }

void CIpcMsgObject::Dump(const char* prefix) const {
  if (!prefix) prefix = "";
  if (!m_pbyBytes) {
    DkTrace("%s<CIpcMsgObject> Invalid message!\n", prefix);
    return;
  }
  const IPC_MSG_HEAD head = Head();
  char extra[160] = "";
  bool a = false, b = false;
  const int errAt = ErrInfoOffset(head.dwMsgId);
  if (errAt >= 0) {
    const uint32_t err = ReadWord(*this, static_cast<size_t>(errAt), a);
    if (a) std::snprintf(extra, sizeof extra, ", dwErrInfo=0x%08x", err);
  } else if (head.dwMsgId == MSG_ID_PRN_DCTRANSFER_PROG) {
    const uint32_t err = ReadWord(*this, 21, a);
    if (a) std::snprintf(extra, sizeof extra, ", Err=0x%08x", err);
  } else if (head.dwMsgId == MSG_ID_PRN_ONOFFLINE_SET_REQ) {
    const uint32_t req = ReadWord(*this, 21, a);
    if (a) std::snprintf(extra, sizeof extra, ", dwOnOffReq=0x%08x", req);
  } else if (head.dwMsgId == MSG_ID_PRN_ONOFFLINE_SET_RES) {
    const uint32_t res = ReadWord(*this, 0, a);
    const uint32_t err = ReadWord(*this, 4, b);
    if (a && b) std::snprintf(extra, sizeof extra, ", dwOnOffRes=0x%08x, dwErrInfo=0x%08x", res, err);
  }
  DkTrace("%s<CIpcMsgObject> SessionID=%u, MsgId=%s, ReqId=%u%s\n", prefix, head.dwSessionId,
          IpcMsgName(head.dwMsgId), head.dwReqId, extra);
  IPC_PRN_DCTRANSFER_PROG p;
  if (head.dwMsgId == MSG_ID_PRN_DCTRANSFER_PROG && Read(p))
    DkTrace(", DType=0x%08x, ResBLen=0x%08x, ResTLen=0x%08x, Written=0x%08x, Read=0x%08x\n", p.DType, p.ResBLen,
            p.ResTLen, p.Written, p.Read);
}

// ---- CIpcMsgListObject

CIpcMsgListObject::CIpcMsgListObject() = default;
CIpcMsgListObject::~CIpcMsgListObject() = default;

uint32_t CIpcMsgListObject::SessionId() const {
  return m_Request.IsEmpty() ? m_Answer.SessionId() : m_Request.SessionId();
}

int CIpcMsgListObject::BuildAnswer(uint32_t answerId, uint32_t dataLen) {
  if (m_Request.IsEmpty()) return 0;
  const IPC_MSG_HEAD head = m_Request.Head();
  return m_Answer.Build(m_Request.ClientId(), head.dwSessionId, answerId, head.dwReqId, KIND_DATA_SERVICE,
                        head.wFromKind, dataLen);
}

// ---- CIpcMsgList

CIpcMsgList::CIpcMsgList() = default;
CIpcMsgList::~CIpcMsgList() { RemoveAll(); }

uint32_t CIpcMsgList::Add(std::unique_ptr<uint8_t[]> bytes, uint32_t length, uint32_t clientId) {
  std::unique_ptr<CIpcMsgListObject> entry(new (std::nothrow) CIpcMsgListObject);
  if (!entry || !entry->Request().Attach(std::move(bytes), length, clientId)) return 0;
  return Add(std::move(entry));
}

uint32_t CIpcMsgList::Add(std::unique_ptr<CIpcMsgListObject> entry) {
  if (!entry) return 0;
  const uint32_t id = m_Ids.GetNew();
  if (id == 0) return 0;
  try {
    m_Entries.push_back(Node{id, std::move(entry)});
  } catch (const std::bad_alloc&) {
    m_Ids.Delete(id);
    return 0;
  }
  return id;
}

template <class Pred>
int CIpcMsgList::RemoveIf(Pred pred) {
  int removed = 0;
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    if (pred(*it)) {
      m_Ids.Delete(it->id);
      it = m_Entries.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

int CIpcMsgList::Remove(uint32_t entryId) {
  return RemoveIf([&](const Node& n) { return n.id == entryId; });
}

int CIpcMsgList::Remove(const CIpcMsgListObject& entry) {
  return RemoveIf([&](const Node& n) { return n.entry.get() == &entry; });
}

int CIpcMsgList::RemoveSession(uint32_t sessionId, const CIpcMsgListObject* keep) {
  return RemoveIf([&](const Node& n) { return n.entry.get() != keep && n.entry->SessionId() == sessionId; });
}

CIpcMsgListObject* CIpcMsgList::FirstWaiting() {
  for (auto& n : m_Entries)
    if (n.entry->IsWaiting()) return n.entry.get();
  return nullptr;
}

CIpcMsgListObject* CIpcMsgList::FindPortData(uint32_t portDataId) {
  if (portDataId == 0) return nullptr;
  for (auto& n : m_Entries)
    if (n.entry->PortDataId() == portDataId) return n.entry.get();
  return nullptr;
}

CIpcMsgListObject* CIpcMsgList::Find(uint32_t sessionId, uint32_t msgId, uint32_t reqId, uint32_t clientId,
                                     const CIpcMsgListObject* except) {
  for (auto& n : m_Entries) {
    const CIpcMsgObject& r = n.entry->Request();
    if (n.entry.get() != except && !r.IsEmpty() && r.SessionId() == sessionId && r.MsgId() == msgId && r.ReqId() == reqId &&
        r.ClientId() == clientId)
      return n.entry.get();
  }
  return nullptr;
}


int CIpcMsgList::RemoveWith(uint32_t bits) {
  return RemoveIf([&](const Node& n) { return n.entry->Has(bits); });
}

void CIpcMsgList::ClearStatusOfAll(uint32_t bits) {
  for (auto& n : m_Entries) n.entry->ClearStatus(bits);
}

void CIpcMsgList::RemoveAll() {
  RemoveIf([](const Node&) { return true; });
}

void CIpcMsgList::Dump() const {
  DkTrace("<CIpcMsgList>size = %zu\n", m_Entries.size());
  for (const auto& n : m_Entries)
    DkTrace("<CIpcMsgListObject> PortDataId=%u, Status=%s\n", n.entry->PortDataId(),
            IpcMsgStatusText(n.entry->Status()).c_str());
}

}  // namespace datakeeper
