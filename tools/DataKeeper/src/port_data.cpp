// The port queue's entries.
#include "datakeeper/port_manage.h"

#include "datakeeper/trace.h"

namespace datakeeper {

CPortDataObject::CPortDataObject(std::vector<uint8_t> bytes, uint32_t sessionId)
    : m_vBytes(std::move(bytes)),
      m_pMessage(std::make_unique<CDICMessage>(m_vBytes.data(), m_vBytes.size())),
      m_dwSessionId(sessionId) {}

CPortDataObject::~CPortDataObject() = default;

uint32_t CPortDataObject::ReqId() const {
  const CDICDataCfp* data = m_pMessage->Data();
  if (!data) return 0;
  if (const auto* req = data->SendReq()) return req->dwDataId;
  if (const auto* res = data->SendRes()) return res->dwDataId;
  return 0;
}

void CPortDataObject::Trace(const char* who) const {
  DkTrace("%s - <CPortDataObject> PortDataId=%u, ReqId = %u, SessionId=%u, MsgId=%u\n", who, m_dwPortDataId, ReqId(),
          m_dwSessionId, MsgId());
}

uint32_t CPortDataList::AddBack(std::vector<uint8_t> bytes, uint32_t sessionId) {
  const uint32_t id = m_Ids.GetNew();
  if (id == 0) {
    DkTrace("CPortDataList::AddBack: no id left\n");
    return 0;
  }
  auto entry = std::make_unique<CPortDataObject>(std::move(bytes), sessionId);
  entry->m_dwPortDataId = id;
  m_Entries.push_back(std::move(entry));
  return id;
}

CPortDataObject* CPortDataList::First() { return m_Entries.empty() ? nullptr : m_Entries.front().get(); }

CPortDataObject* CPortDataList::FirstSent() {
  for (auto& e : m_Entries)
    if (e->IsSent()) return e.get();
  return nullptr;
}

template <class Pred>
int CPortDataList::RemoveIf(Pred pred) {
  int removed = 0;
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    if (pred(**it)) {
      m_Ids.Delete((*it)->PortDataId());
      it = m_Entries.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

int CPortDataList::Remove(uint32_t portDataId) {
  return RemoveIf([&](const CPortDataObject& e) { return e.PortDataId() == portDataId; });
}

int CPortDataList::RemoveSession(uint32_t sessionId) {
  return RemoveIf([&](const CPortDataObject& e) { return e.SessionId() == sessionId; });
}

int CPortDataList::RemoveAnswered() {
  return RemoveIf([](const CPortDataObject& e) { return e.IsAnswered(); });
}

void CPortDataList::RemoveAll() {
  RemoveIf([](const CPortDataObject&) { return true; });
}

CPortDataReceiver::~CPortDataReceiver() = default;

}  // namespace datakeeper
