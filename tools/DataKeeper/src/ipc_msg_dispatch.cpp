#include "datakeeper/ipc_msg_dispatch.h"

#include "datakeeper/printer_manage.h"
#include "datakeeper/trace.h"

#include <algorithm>

namespace datakeeper {

namespace {

// Whether the request's data arrived whole and hold at least `minimum`
// bytes.
bool Holds(const CIpcMsgListObject& entry, size_t minimum) {
  return entry.Request().DataLenFits() && entry.Request().DataSize() >= minimum;
}

int AnswerWord(CIpcMsgListObject& entry, uint32_t answerId, uint32_t err) {
  return entry.SetAnswer(answerId, IPC_ERR_RES{err});
}

}  // namespace

// ---- CIpcSessionTable

uint32_t CIpcSessionTable::Open(uint32_t clientId) {
  for (const Session& s : m_Sessions)
    if (s.clientId == clientId) return s.sessionId;
  const uint32_t id = m_Ids.GetNew();
  if (id == 0) return 0;
  try {
    m_Sessions.push_back(Session{id, clientId});
  } catch (const std::bad_alloc&) {
    m_Ids.Delete(id);
    return 0;
  }
  return id;
}

bool CIpcSessionTable::Check(uint32_t clientId, uint32_t sessionId) const {
  return std::any_of(m_Sessions.begin(), m_Sessions.end(),
                     [&](const Session& s) { return s.sessionId == sessionId && s.clientId == clientId; });
}

int CIpcSessionTable::Close(uint32_t sessionId) {
  auto it = std::find_if(m_Sessions.begin(), m_Sessions.end(), [&](const Session& s) { return s.sessionId == sessionId; });
  if (it == m_Sessions.end()) return 0;
  m_Ids.Delete(sessionId);
  m_Sessions.erase(it);
  return 1;
}

// ---- CIpcMsgDispatch

CIpcMsgDispatch::CIpcMsgDispatch(CIpcMsgList& list, CIpcSessionTable& sessions, CPrinterManage& printer)
    : m_List(list), m_Sessions(sessions), m_Printer(printer) {}

CIpcMsgDispatch::~CIpcMsgDispatch() = default;

void CIpcMsgDispatch::DispatchMsg(CIpcMsgListObject& entry) {
  const CIpcMsgObject& request = entry.Request();
  if (!IpcMsgIsValid(request.Bytes(), request.Length())) {
    entry.SetStatus(IPC_MSG_STATUS_INVALID_MSG);
    return;
  }
  switch (request.MsgId()) {
    case MSG_ID_CON_START_REQ: OnConStartReq(entry); break;
    case MSG_ID_CON_END_REQ: OnConEndReq(entry); break;
    case MSG_ID_SEND_MSG_CANCEL_REQ: OnSendMsgCancelReq(entry); break;
    case MSG_ID_PRN_REG_REQ:
    case MSG_ID_PRN_DEL_REQ:
    case MSG_ID_PRN_DCTRANSFER_REQ:
    case MSG_ID_PRN_MON_ITVL_SET_REQ:
    case MSG_ID_PRN_MON_START_REQ:
    case MSG_ID_PRN_MON_END_REQ:
    case MSG_ID_PRN_STAT_GET_REQ:
    case MSG_ID_PRN_STAT_CNG_NOTICE:
    case MSG_ID_PRN_ONOFFLINE_SET_REQ: m_Printer.OnRequest(entry); break;
    default: OnNotSupportMsg(entry); break;
  }
}

void CIpcMsgDispatch::OnConStartReq(CIpcMsgListObject& entry) {
  IPC_CON_START_REQ req{};
  IPC_CON_START_RES res{IPC_CON_KIND, IPC_CON_VERSION, 0, IPC_ERR_SUCCESS};
  if (!Holds(entry, sizeof req) || !entry.Request().Read(req) || req.dwConKind != IPC_CON_KIND) {
    res.dwErrInfo = IPC_ERR_BAD_REQUEST;
  } else if (req.dwVersion != IPC_CON_VERSION) {
    res.dwErrInfo = IPC_ERR_VERSION;
  } else {
    res.dwSessionId = m_Sessions.Open(entry.Request().ClientId());
    if (res.dwSessionId == 0) res.dwErrInfo = IPC_ERR_NO_SESSION_ID;
  }
  if (!entry.SetAnswer(MSG_ID_CON_START_RES, res)) entry.AddStatus(IPC_MSG_STATUS_EXEC_ERROR);
}

void CIpcMsgDispatch::OnConEndReq(CIpcMsgListObject& entry) {
  const CIpcMsgObject& request = entry.Request();
  uint32_t err = IPC_ERR_SUCCESS;
  if (!Holds(entry, sizeof(IPC_CON_END_REQ))) {
    err = IPC_ERR_BAD_REQUEST;
  } else if (!m_Sessions.Check(request.ClientId(), request.SessionId())) {
    err = IPC_ERR_SESSION;
  } else {
    m_Printer.DropSessionData(request.SessionId());
    m_List.RemoveSession(request.SessionId(), &entry);
    m_Sessions.Close(request.SessionId());
  }
  if (!AnswerWord(entry, MSG_ID_CON_END_RES, err)) entry.AddStatus(IPC_MSG_STATUS_EXEC_ERROR);
}

void CIpcMsgDispatch::OnSendMsgCancelReq(CIpcMsgListObject& entry) {
  const CIpcMsgObject& request = entry.Request();
  IPC_SEND_MSG_CANCEL_REQ req{};
  uint32_t err = IPC_ERR_NOT_FOUND;
  if (!Holds(entry, sizeof req) || !request.Read(req)) {
    err = IPC_ERR_BAD_REQUEST;
  } else if (CIpcMsgListObject* target =
                 m_List.Find(request.SessionId(), req.dwMsgId, req.dwReqId, request.ClientId(), &entry)) {
    m_Printer.OnSendMsgCancelReq(*target);
    m_List.Remove(*target);
    DkTrace("CIpcMsgDispatch::OnSendMsgCancelReq() - SessionID=%u, MsgId=0x%08x, ReqId=%u cancelled\n",
            request.SessionId(), req.dwMsgId, req.dwReqId);
    err = IPC_ERR_SUCCESS;
  }
  if (!AnswerWord(entry, MSG_ID_SEND_MSG_CANCEL_RES, err)) entry.AddStatus(IPC_MSG_STATUS_EXEC_ERROR);
}

void CIpcMsgDispatch::OnNotSupportMsg(CIpcMsgListObject& entry) {
  const uint32_t msgId = entry.Request().MsgId();
  DkTrace("CIpcMsgDispatch::OnNotSupportMsg() - MsgId=0x%08x is not supported\n", msgId);
  if (!entry.SetAnswer(MSG_ID_UN_SUPPORT_MSG_RES, IPC_UN_SUPPORT_MSG_RES{msgId}))
    entry.SetStatus(IPC_MSG_STATUS_INVALID_MSG);
}

}  // namespace datakeeper
