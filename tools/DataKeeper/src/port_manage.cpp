#include "datakeeper/port_manage.h"

#include "datakeeper/cfplib_if.h"
#include "datakeeper/tool_message_ids.h"
#include "datakeeper/trace.h"

#include <cstring>
#include <new>

namespace datakeeper {

namespace {

// The results with which the protocol library itself failed a status
// request: the printer manager stops its polling on them, and they count as
// a status of their own.
bool IsLibraryFailure(uint32_t dicError) {
  switch (dicError) {
    case DIC_ERR_START_FAILED:
    case DIC_ERR_END_FAILED:
    case DIC_ERR_OPEN_FAILED:
    case DIC_ERR_NOT_REACHED:
    case 0x40024:
    case DIC_ERR_CLOSE_FAILED:
    case DIC_ERR_TRANSFER_FAILED: return true;
    default: return false;
  }
}

bool IsStatusKind(uint32_t cfpDataType) {
  const uint32_t kind = cfpDataType & kCfpKindMask;
  return kind == kCfpKindStatusPoll || kind == kCfpKindStatusQuery;
}

uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The answer for a request that the worker did not answer.
int BuildNoReplyAnswer(const CDICMessage& request, CDICMessageAutoBuff& answer) {
  const CDICDataCfp* data = request.Data();
  switch (request.MsgId()) {
    case L_DIC_MSG_PORT_OPEN_REQ: return BuildPortOpenRes(answer, kCfpPortName, DIC_ERR_NO_REPLY);
    case L_DIC_MSG_PORT_CLOSE_REQ: return BuildPortCloseRes(answer, kCfpPortName, DIC_ERR_NO_REPLY);
    case L_DIC_MSG_PORT_SEND_REQ: {
      const DIC_MSG_DATA_SEND_REQ* req = data ? data->SendReq() : nullptr;
      const DIC_SEND_REQ_INFO_CFP* info = data ? data->SendReqInfo() : nullptr;
      return req && BuildPortSendRes(answer, kCfpPortName, req->dwDataId, info ? info->dwCfpDataType : 0,
                                     DIC_ERR_NO_REPLY, {});
    }
    case L_DIC_MSG_PORT_ONOFFLINE_REQ: {
      const DIC_MSG_DATA_ONOFFLINE_REQ* req = data ? data->OnOffReq() : nullptr;
      return req && BuildPortOnOffLineRes(answer, kCfpPortName, req->dwDataId, 0, DIC_ERR_NO_REPLY);
    }
    default: return 0;
  }
}

std::vector<uint8_t> BytesOf(const CDICMessageAutoBuff& msg) {
  return std::vector<uint8_t>(msg.Bytes(), msg.Bytes() + msg.Length());
}

}  // namespace

CPortManage::CPortManage() = default;

CPortManage::~CPortManage() {
  if (m_pCfpControl) m_pCfpControl->TerminateThread();
  m_pCfpControl.reset();
  m_List.RemoveAll();
}

plat::ipc::Event* CPortManage::Create(CPortDataReceiver* printer, CCfplibIf* executor) {
  if (m_pCfpControl) {
    DkTrace("CPortManage::Create: the device worker runs already\n");
    return m_pCfpControl->MasterEvent();
  }
  m_pPrinter = printer;
  auto worker = std::make_unique<CCfpControl>(executor);
  CCfpCtrlThreadInitInfo info;
  info.SetQueueCapacities(kCfpQueueCapacity, kCfpQueueCapacity);
  if (!worker->Init(info) || !worker->BeginThread() || !worker->Resume()) {
    DkTrace("CPortManage::Create: the device worker does not start\n");
    return nullptr;
  }
  m_pCfpControl = std::move(worker);
  return m_pCfpControl->MasterEvent();
}

int CPortManage::IsLibStarted() const { return m_pCfpControl ? m_pCfpControl->Executor().IsLibStarted() : 0; }

void CPortManage::LowerDummyRead(uint32_t dummyReadItvl) {
  if (dummyReadItvl == 0 || dummyReadItvl >= m_dwDummyReadItvl) return;
  DkTrace("CPortManage: dummy-read interval %u ms (was %u ms)\n", dummyReadItvl, m_dwDummyReadItvl);
  m_dwDummyReadItvl = dummyReadItvl;
}

int CPortManage::Queue(const CDICMessageAutoBuff& request, uint32_t sessionId, uint32_t* portDataId) {
  uint32_t id = 0;
  try {
    id = m_List.AddBack(BytesOf(request), sessionId);
  } catch (const std::bad_alloc&) {
    DkTrace("CPortManage: a request of %zu bytes not queued: no memory\n", request.Length());
  }
  if (id == 0) return 0;
  if (!SendData()) {
    m_List.Remove(id);
    return 0;
  }
  if (portDataId) *portDataId = id;
  return 1;
}

int CPortManage::OpenPort(uint32_t dummyReadItvl, uint32_t sessionId, uint32_t* portDataId) {
  LowerDummyRead(dummyReadItvl);
  if (portDataId) *portDataId = 0;
  if (IsLibStarted()) return 1;
  CDICMessageAutoBuff request;
  return BuildPortOpenReq(request, kCfpPortName) && Queue(request, sessionId, portDataId);
}

int CPortManage::ClosePort(uint32_t sessionId, uint32_t* portDataId) {
  if (portDataId) *portDataId = 0;
  CDICMessageAutoBuff request;
  return BuildPortCloseReq(request, kCfpPortName) && Queue(request, sessionId, portDataId);
}

int CPortManage::SetOnOffLine(uint32_t dummyReadItvl, uint32_t sessionId, uint32_t* portDataId, uint32_t setting) {
  LowerDummyRead(dummyReadItvl);
  if (portDataId) *portDataId = 0;
  CDICMessageAutoBuff request;
  return BuildPortOnOffLineReq(request, kCfpPortName, setting == kDicOffLine ? kDicOffLine : kDicOnLine) &&
         Queue(request, sessionId, portDataId);
}

int CPortManage::RequestSendData(PortToolRequest& tool) {
  DicSendRequest req;
  req.dwDataId = tool.dwReqId;
  req.dwDummyReadInterval = m_dwDummyReadItvl;
  req.faxStatusKey = m_strFaxStatusKey;
  req.psaveStatusKey = m_strPSaveStatusKey;
  switch (tool.dwMsgId) {
    case MSG_ID_PRN_DCTRANSFER_REQ: {
      if (!tool.pData || tool.dwDataSize < kTransferBytesAt) {
        DkTrace("CPortManage::RequestSendData: a transfer of %zu bytes has no length\n", tool.dwDataSize);
        return 0;
      }
      const uint32_t type = ReadU32(tool.pData + kTransferTypeAt);
      const uint32_t length = ReadU32(tool.pData + kTransferLengthAt);
      if (length > tool.dwDataSize - kTransferBytesAt) {
        DkTrace("CPortManage::RequestSendData: a transfer announces %u bytes and brings %zu\n", length,
                tool.dwDataSize - kTransferBytesAt);
        return 0;
      }
      req.dwCfpDataType = kCfpKindTransfer;
      switch (type & 0xF) {
        case 1: req.dwCfpDataType |= kCfpOpenStatus; break;
        case 2: req.dwCfpDataType |= kCfpOpenOffLine; break;
        case 3: req.dwCfpDataType |= kCfpOpenBinary; break;
        default: DkTrace("CPortManage::RequestSendData: invalid open kind in transfer type 0x%x\n", type); break;
      }
      if ((type & 0xF0) == 0x10) req.dwCfpDataType |= kCfpWantProgress;
      req.data = std::string_view(reinterpret_cast<const char*>(tool.pData + kTransferBytesAt), length);
      break;
    }
    case MSG_ID_PRN_STAT_GET_REQ: req.dwCfpDataType = kCfpKindStatusQuery | kCfpOpenStatus; break;
    case MSG_ID_PRN_STAT_CNG_NOTICE: req.dwCfpDataType = kCfpKindStatusPoll | kCfpOpenStatus; break;
    default: DkTrace("CPortManage::RequestSendData: unexpected message id %u\n", tool.dwMsgId); return 0;
  }
  CDICMessageAutoBuff request;
  return BuildPortSendReq(request, kCfpPortName, req) && Queue(request, tool.dwSessionId, &tool.dwPortDataId);
}

int CPortManage::SetMonitorTexts(const uint8_t* block, size_t size) {
  size_t at = 0;
  auto text = [&](std::string& out) {
    if (size - at < 4) return false;
    const uint32_t n = ReadU32(block + at);
    at += 4;
    if (n > size - at || n > 0xFFFF) return false;
    out.assign(reinterpret_cast<const char*>(block + at), n);
    at += n;
    return true;
  };
  std::string fax, psave;
  if (!block || !text(fax) || !text(psave)) {
    DkTrace("CPortManage::SetMonitorTexts: a block of %zu bytes does not hold the two texts\n", size);
    return 0;
  }
  m_strFaxStatusKey = std::move(fax);
  m_strPSaveStatusKey = std::move(psave);
  return 1;
}

void CPortManage::DropSessionData(uint32_t sessionId) {
  const int n = m_List.RemoveSession(sessionId);
  if (n) DkTrace("CPortManage::DropSessionData: %d requests of session %u dropped\n", n, sessionId);
}

int CPortManage::CancelPortData(uint32_t portDataId) { return m_List.Remove(portDataId) ? 1 : 0; }

void CPortManage::NoteWorkerSign() {
  m_tLastSign = Clock::now();
  if (m_pCfpControl) m_qwActivity = m_pCfpControl->Executor().ActivityCount();
}

int CPortManage::SendData() {
  if (m_bInFlight) return 1;
  CPortDataObject* entry = m_List.First();
  if (!entry) return 0;
  const std::vector<uint8_t>& bytes = entry->Bytes();
  if (!m_pCfpControl || !m_pCfpControl->SendToSlave(bytes.data(), static_cast<uint32_t>(bytes.size()), true)) {
    entry->Trace("CPortManage::SendData() not posted");
    return 0;
  }
  entry->Trace("CPortManage::SendData()");
  entry->MarkSent();
  m_bInFlight = true;
  ++m_dwPosted;
  NoteWorkerSign();
  return 1;
}

int CPortManage::ReceiveData() {
  if (!m_pCfpControl) return 0;
  uint32_t length = 0, needed = 0;
  if (m_pCfpControl->PeekFromSlave(nullptr, 0, &length, &needed)) {
    DkTrace("CPortManage::ReceiveData: an empty message is dropped\n");
    m_pCfpControl->DropFromSlave();
    return 1;
  }
  if (needed == 0) return 0;
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(needed);
  } catch (const std::bad_alloc&) {
    DkTrace("CPortManage::ReceiveData: %u bytes not allocated\n", needed);
    return 0;
  }
  if (!m_pCfpControl->RecvFromSlave(bytes.data(), needed, &length, &needed, true)) {
    DkTrace("CPortManage::ReceiveData: the message cannot be taken\n");
    return 0;
  }
  bytes.resize(length);
  NoteWorkerSign();
  CPortDataObject answer(std::move(bytes), 0);
  answer.Trace("CPortManage::ReceiveData()");
  if (answer.MsgId() != L_DIC_MSG_PORT_SEND_PROGRESS) m_bInFlight = false;
  OnReceivePortData(answer);
  m_List.RemoveAnswered();
  SendData();
  return 1;
}

int CPortManage::OnReceivePortData(const CPortDataObject& answer) {
  CPortDataObject* entry = m_List.FirstSent();
  if (!entry) {
    answer.Trace("CPortManage::OnReceivePortData() no request waits; dropped");
    return 0;
  }
  const uint32_t asked = entry->MsgId();
  const CDICDataCfp* data = answer.Message().Data();
  auto route = [&](int changed) {
    if (m_pPrinter) m_pPrinter->OnReceivePortData(entry->PortDataId(), answer, changed);
    return 1;
  };
  int result = 0;
  bool fits = false;
  switch (answer.MsgId()) {
    case L_DIC_MSG_PORT_OPEN_RES:
      fits = asked == L_DIC_MSG_PORT_OPEN_REQ;
      if (fits && data && data->OpenResInfo()) result = route(0);
      break;
    case L_DIC_MSG_PORT_CLOSE_RES:
      fits = asked == L_DIC_MSG_PORT_CLOSE_REQ;
      if (fits && data && data->CloseResInfo()) result = route(0);
      break;
    case L_DIC_MSG_PORT_SEND_RES:
      fits = asked == L_DIC_MSG_PORT_SEND_REQ;
      if (fits) {
        const DIC_SEND_RES_INFO_CFP* info = nullptr;
        std::string_view reply;
        int changed = 0;
        if (ReadPortSendRes(answer.Message(), info, reply)) {
          if (IsStatusKind(info->dwCfpDataType) && IsLibraryFailure(info->dwDicError) && m_pPrinter)
            m_pPrinter->SuspendNotices();
          UpdateStatus(*info, reply, &changed);
          result = 1;
        }
        route(changed);
      }
      break;
    case L_DIC_MSG_PORT_SEND_PROGRESS:
      // The request stays sent until its answer comes.
      if (asked == L_DIC_MSG_PORT_SEND_REQ) route(0);
      return 0;
    case L_DIC_MSG_PORT_ONOFFLINE_RES:
      fits = asked == L_DIC_MSG_PORT_ONOFFLINE_REQ;
      if (fits) result = route(0);
      break;
    default: DkTrace("CPortManage::OnReceivePortData: invalid DIC message id %u\n", answer.MsgId()); return 0;
  }
  if (!fits) DkTrace("CPortManage::OnReceivePortData: answer %u does not fit request %u\n", answer.MsgId(), asked);
  entry->MarkAnswered();
  return result;
}

int CPortManage::UpdateStatus(const DIC_SEND_RES_INFO_CFP& info, std::string_view reply, int* changed) {
  *changed = 0;
  if (!IsStatusKind(info.dwCfpDataType)) return 0;
  if (info.dwDicError == DIC_ERR_POWER_SAVE) {
    DkTrace("CPortManage::UpdateStatus: the device sleeps; the last status stays\n");
    return 0;
  }
  if (info.dwDicError != DIC_ERR_SUCCESS && !IsLibraryFailure(info.dwDicError)) {
    m_pLastStatus.reset();
    m_strLastStatusReply.clear();
    return 0;
  }
  const bool same = m_pLastStatus && !reply.empty() && m_strLastStatusReply == reply;
  *changed = same ? 0 : 1;
  m_pLastStatus = std::make_unique<DIC_SEND_RES_INFO_CFP>(info);
  m_strLastStatusReply.assign(reply);
  DkTrace("CPortManage::UpdateStatus: status updated (0x%x, %zu bytes, %s)\n", info.dwDicError, reply.size(),
          same ? "unchanged" : "changed");
  return 1;
}

int CPortManage::CheckAnswerTimeout() {
  if (!m_bInFlight || !m_pCfpControl) return 0;
  if (m_pCfpControl->Executor().ActivityCount() != m_qwActivity) NoteWorkerSign();
  // The worker counts a request after posting its answer: read the count
  // first, so that an answer it posted is in the queue when looked for.
  const bool finished = m_pCfpControl->RequestsDone() == m_dwPosted;
  uint32_t length = 0, needed = 0;
  const bool waiting = m_pCfpControl->PeekFromSlave(nullptr, 0, &length, &needed) || needed != 0;
  const bool idle = finished && !waiting;
  if (!idle && Clock::now() - m_tLastSign < std::chrono::milliseconds(m_dwAnswerTimeoutMs)) return 0;
  int ended = 0;
  if (CPortDataObject* entry = m_List.FirstSent()) {
    entry->Trace(idle ? "CPortManage::CheckAnswerTimeout() the worker did not answer"
                      : "CPortManage::CheckAnswerTimeout() no sign of the worker");
    CDICMessageAutoBuff answer;
    bool routed = false;
    try {
      if (BuildNoReplyAnswer(entry->Message(), answer)) {
        OnReceivePortData(CPortDataObject(BytesOf(answer), 0));
        routed = true;
      }
    } catch (const std::bad_alloc&) {
    }
    if (!routed) entry->MarkAnswered();
    m_List.RemoveAnswered();
    ended = 1;
  }
  if (idle) {
    m_bInFlight = false;
    SendData();
  }
  return ended;
}

}  // namespace datakeeper
