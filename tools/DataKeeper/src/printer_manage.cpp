#include "datakeeper/printer_manage.h"

#include "datakeeper/trace.h"

#include <plat/process.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

namespace datakeeper {

namespace {

// FILETIME counts 100 ns from 1601; the system clock counts from 1970.
constexpr uint64_t kFileTimeAt1970 = 116444736000000000ull;

uint64_t SystemFileTime() {
  const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return kFileTimeAt1970 + static_cast<uint64_t>(since1970.count()) * 10;
}

// The minimum data of the device requests that pass the common checks.
size_t MinimumOf(uint32_t msgId) {
  switch (msgId) {
    case MSG_ID_PRN_DEL_REQ:
    case MSG_ID_PRN_MON_END_REQ:
    case MSG_ID_PRN_STAT_GET_REQ: return IPC_PRN_NAME_SIZE;
    case MSG_ID_PRN_DCTRANSFER_REQ: return sizeof(IPC_PRN_DCTRANSFER_REQ);
    case MSG_ID_PRN_MON_ITVL_SET_REQ: return sizeof(IPC_PRN_MON_ITVL_SET_REQ);
    case MSG_ID_PRN_MON_START_REQ: return sizeof(IPC_PRN_MON_START_REQ) + 4;
    case MSG_ID_PRN_STAT_CNG_NOTICE: return IPC_PRN_NAME_SIZE + 4;
    default: return 0;
  }
}

template <class Record>
void CopyName(Record& record, const char* name) {
  std::memcpy(record.szPrnName, name, IPC_PRN_NAME_SIZE);
}

}  // namespace

CPrinterManage::CPrinterManage() : m_fnNow(SystemFileTime) {}

CPrinterManage::~CPrinterManage() = default;

int CPrinterManage::SetMsgList(CIpcMsgList* list) {
  if (!list) return 0;
  m_pMsgList = list;
  return 1;
}

int CPrinterManage::SetPortManage(CPortManage* port) {
  if (!port) return 0;
  m_pPortManage = port;
  return 1;
}

// ---- checks and the name

bool CPrinterManage::NameMatches(const uint8_t* field) const {
  // The whole field: the name and the zero after it.
  const size_t n = std::strlen(m_szPrnName);
  return n != 0 && field && std::memcmp(field, m_szPrnName, n + 1) == 0;
}

uint32_t CPrinterManage::Check(const CIpcMsgListObject& entry, size_t minimum, bool lock) const {
  const CIpcMsgObject& request = entry.Request();
  if (!request.DataLenFits() || request.DataSize() < minimum) return IPC_ERR_BAD_REQUEST;
  if (!NameMatches(request.Data())) return IPC_ERR_PRN_NAME;
  if (lock && !LockAllows(request.ClientId())) return IPC_ERR_OFFLINE;
  return IPC_ERR_SUCCESS;
}

void CPrinterManage::MakeName() {
  char computer[16] = {};
  std::snprintf(computer, sizeof computer, "%s", plat::process::computerName().c_str());
  std::snprintf(m_szPrnName, sizeof m_szPrnName, "%s%04d", computer, 1);
  m_dwRegistered = 1;
  DkTrace("CPrinterManage: the device is named %s\n", m_szPrnName);
}

void CPrinterManage::ForgetNameIfUnused(const CIpcMsgListObject* answering) {
  if (m_nRegCount > 0 || !m_pMsgList) return;
  bool waiting = false;
  m_pMsgList->ForEach([&](CIpcMsgListObject& e) {
    if (&e != answering && e.Has(IPC_MSG_STATUS_EXECUTING) && e.Request().MsgId() == MSG_ID_PRN_REG_REQ)
      waiting = true;
  });
  if (waiting) return;
  std::memset(m_szPrnName, 0, sizeof m_szPrnName);
  m_dwRegistered = 0;
}

// ---- answers

void CPrinterManage::Finish(CIpcMsgListObject& entry, int built) {
  if (!built) {
    DkTrace("CPrinterManage: the answer to %s cannot be made now\n", IpcMsgName(entry.Request().MsgId()));
    entry.AddStatus(IPC_MSG_STATUS_EXEC_ERROR);
  }
}

void CPrinterManage::AnswerRegistration(CIpcMsgListObject& entry, uint32_t err, uint32_t registered) {
  IPC_PRN_REG_RES res{};
  CopyName(res, m_szPrnName);
  res.dwRegistered = registered;
  res.dwErrInfo = err;
  Finish(entry, entry.SetAnswer(MSG_ID_PRN_REG_RES, res));
}

void CPrinterManage::AnswerNamed(CIpcMsgListObject& entry, uint32_t answerId, uint32_t err) {
  IPC_PRN_NAME_RES res{};
  CopyName(res, m_szPrnName);
  res.dwErrInfo = err;
  Finish(entry, entry.SetAnswer(answerId, res));
}

void CPrinterManage::AnswerTransfer(CIpcMsgListObject& entry, uint32_t err, std::string_view reply) {
  IPC_PRN_DCTRANSFER_RES res{};
  CopyName(res, m_szPrnName);
  res.dwErrInfo = err;
  res.dwResLen = static_cast<uint32_t>(reply.size());
  Finish(entry, entry.SetAnswer(MSG_ID_PRN_DCTRANSFER_RES, res, reply.data(), reply.size()));
}

void CPrinterManage::AnswerInterval(CIpcMsgListObject& entry, uint32_t err, uint32_t setResult) {
  IPC_PRN_MON_ITVL_SET_RES res{};
  CopyName(res, m_szPrnName);
  res.dwErrInfo = err;
  res.dwPrnCount = IPC_PRN_COUNT;
  res.dwMonItvl = m_dwMonItvl;
  res.dwSetResult = setResult;
  Finish(entry, entry.SetAnswer(MSG_ID_PRN_MON_ITVL_SET_RES, res));
}

void CPrinterManage::AnswerStatus(CIpcMsgListObject& entry, uint32_t answerId, uint32_t err, std::string_view reply) {
  IPC_PRN_STAT_RES res{};
  CopyName(res, m_szPrnName);
  res.dwPrnCount = IPC_PRN_COUNT;
  res.dwErrInfo = err;
  res.dwStatusLen = static_cast<uint32_t>(reply.size());
  Finish(entry, entry.SetAnswer(answerId, res, reply.data(), reply.size()));
}

void CPrinterManage::AnswerOnOffLine(CIpcMsgListObject& entry, uint32_t err) {
  Finish(entry, entry.SetAnswer(MSG_ID_PRN_ONOFFLINE_SET_RES, IPC_PRN_ONOFFLINE_SET_RES{IPC_ONOFF_RES, err}));
}

// ---- requests

void CPrinterManage::OnRequest(CIpcMsgListObject& entry) {
  if (!m_pMsgList || !m_pPortManage) {
    DkTrace("CPrinterManage::OnRequest: no request list or port\n");
    entry.AddStatus(IPC_MSG_STATUS_EXEC_ERROR);
    return;
  }
  switch (entry.Request().MsgId()) {
    case MSG_ID_PRN_REG_REQ: OnRegister(entry); break;
    case MSG_ID_PRN_DEL_REQ: OnDeregister(entry); break;
    case MSG_ID_PRN_DCTRANSFER_REQ: OnTransfer(entry); break;
    case MSG_ID_PRN_MON_ITVL_SET_REQ: OnMonitorInterval(entry); break;
    case MSG_ID_PRN_MON_START_REQ: OnMonitorStart(entry); break;
    case MSG_ID_PRN_MON_END_REQ: OnMonitorEnd(entry); break;
    case MSG_ID_PRN_STAT_GET_REQ: OnStatusGet(entry); break;
    case MSG_ID_PRN_STAT_CNG_NOTICE: OnStatusNotice(entry); break;
    case MSG_ID_PRN_ONOFFLINE_SET_REQ: OnOnOffLine(entry); break;
    default:
      DkTrace("CPrinterManage::OnRequest: message %u is no device request\n", entry.Request().MsgId());
      entry.SetStatus(IPC_MSG_STATUS_INVALID_MSG);
      break;
  }
}

void CPrinterManage::OnRegister(CIpcMsgListObject& entry) {
  const CIpcMsgObject& request = entry.Request();
  IPC_PRN_REG_REQ req{};
  if (!request.DataLenFits() || !request.Read(req)) return AnswerRegistration(entry, IPC_ERR_BAD_REQUEST, m_dwRegistered);
  if (req.dwPrnKind == IPC_PRN_KIND_NETWORK) {
    // The service serves the device on its configured port only.
    DkTrace("CPrinterManage: a network device is not served\n");
    return AnswerRegistration(entry, IPC_ERR_UNSUPPORTED, IPC_PRN_REG_NETWORK_MARK);
  }
  if (req.dwPrnKind != IPC_PRN_KIND_LOCAL) return AnswerRegistration(entry, IPC_ERR_BAD_REQUEST, m_dwRegistered);
  if (req.szPrnInfo[0] != '\0') return AnswerRegistration(entry, IPC_ERR_REG_REFUSED, m_dwRegistered);
  if (request.FromKind() == KIND_STATUS_MONITOR) {
    m_dwMonitorSession = request.SessionId();
    m_dwMonitorClient = request.ClientId();
  }
  if (req.dwDummyReadItvl) m_dwDummyReadItvl = req.dwDummyReadItvl;
  if (m_nRegCount == 0 && !m_dwRegistered) MakeName();
  uint32_t portDataId = 0;
  if (!m_pPortManage->IsLibStarted() &&
      !m_pPortManage->OpenPort(m_dwDummyReadItvl, request.SessionId(), &portDataId)) {
    ForgetNameIfUnused(&entry);
    return AnswerRegistration(entry, IPC_ERR_REG_REFUSED, m_dwRegistered);
  }
  if (portDataId) {
    entry.SetStatus(IPC_MSG_STATUS_EXECUTING);
    entry.SetPortDataId(portDataId);
    return;
  }
  ++m_nRegCount;
  m_bSuspended = false;
  AnswerRegistration(entry, IPC_ERR_SUCCESS, m_dwRegistered);
}

void CPrinterManage::OnDeregister(CIpcMsgListObject& entry) {
  const CIpcMsgObject& request = entry.Request();
  if (const uint32_t err = Check(entry, MinimumOf(MSG_ID_PRN_DEL_REQ), true))
    return AnswerNamed(entry, MSG_ID_PRN_DEL_RES, err);
  const bool fromMonitor = request.FromKind() == KIND_STATUS_MONITOR;
  if (fromMonitor) {
    m_bMonitoring = false;
    m_bStatusPending = false;
  }
  if (m_nRegCount > 0) --m_nRegCount;
  if (m_nRegCount == 0) {
    std::memset(m_szPrnName, 0, sizeof m_szPrnName);
    m_dwRegistered = 0;
  }
  m_pPortManage->DropSessionData(request.SessionId());
  if (!m_pPortManage->IsLibStarted()) {
    if (fromMonitor) m_dwMonitorSession = m_dwMonitorClient = 0;
    return AnswerNamed(entry, MSG_ID_PRN_DEL_RES, IPC_ERR_SUCCESS);
  }
  uint32_t portDataId = 0;
  if (!m_pPortManage->ClosePort(request.SessionId(), &portDataId))
    return AnswerNamed(entry, MSG_ID_PRN_DEL_RES, IPC_ERR_BAD_REQUEST);
  entry.SetStatus(IPC_MSG_STATUS_EXECUTING);
  entry.SetPortDataId(portDataId);
}

void CPrinterManage::RequestSend(CIpcMsgListObject& entry) {
  const CIpcMsgObject& request = entry.Request();
  PortToolRequest port;
  port.dwMsgId = request.MsgId();
  port.dwSessionId = request.SessionId();
  port.dwReqId = request.ReqId();
  port.pData = request.Data();
  port.dwDataSize = request.DataSize();
  if (!m_pPortManage->RequestSendData(port)) {
    DkTrace("CPrinterManage: %s not handed to the port; again in the next pass\n", IpcMsgName(port.dwMsgId));
    entry.AddStatus(IPC_MSG_STATUS_EXEC_ERROR);
    return;
  }
  entry.SetStatus(IPC_MSG_STATUS_EXECUTING);
  entry.SetPortDataId(port.dwPortDataId);
}

void CPrinterManage::OnTransfer(CIpcMsgListObject& entry) {
  uint32_t err = Check(entry, MinimumOf(MSG_ID_PRN_DCTRANSFER_REQ), true);
  IPC_PRN_DCTRANSFER_REQ req{};
  if (!err && (!entry.Request().Read(req) || req.dwCmdLen > entry.Request().DataSize() - sizeof req))
    err = IPC_ERR_BAD_REQUEST;
  if (err) return AnswerTransfer(entry, err, {});
  RequestSend(entry);
}

void CPrinterManage::OnMonitorInterval(CIpcMsgListObject& entry) {
  uint32_t err = Check(entry, MinimumOf(MSG_ID_PRN_MON_ITVL_SET_REQ), true);
  IPC_PRN_MON_ITVL_SET_REQ req{};
  if (!err) {
    const CIpcMsgObject& request = entry.Request();
    request.Read(req);
    // The items: a 16-bit length and its bytes each, within the data.
    size_t at = sizeof req;
    const size_t size = request.DataSize();
    for (uint16_t i = 0; i < req.wItemCount && !err; ++i) {
      if (size - at < 2) {
        err = IPC_ERR_BAD_REQUEST;
        break;
      }
      uint16_t n;
      std::memcpy(&n, request.Data() + at, 2);
      at += 2;
      if (size - at < n) err = IPC_ERR_BAD_REQUEST;
      at += n;
    }
    if (req.dwPrnCount != IPC_PRN_COUNT) err = IPC_ERR_BAD_REQUEST;
  }
  if (err) return AnswerInterval(entry, err, IPC_ITVL_NOT_SET);
  if (req.dwMonItvl == 0) return AnswerInterval(entry, IPC_ERR_BAD_REQUEST, IPC_ITVL_NOT_SET);
  m_dwMonItvl = req.dwMonItvl < kMonitorIntervalFloorMs ? kMonitorIntervalFloorMs : req.dwMonItvl;
  AnswerInterval(entry, IPC_ERR_SUCCESS, IPC_ITVL_SET);
}

void CPrinterManage::OnMonitorStart(CIpcMsgListObject& entry) {
  uint32_t err = Check(entry, MinimumOf(MSG_ID_PRN_MON_START_REQ), true);
  IPC_PRN_MON_START_REQ req{};
  const CIpcMsgObject& request = entry.Request();
  if (!err && (!request.Read(req) || req.dwPrnCount != IPC_PRN_COUNT ||
               !m_pPortManage->SetMonitorTexts(request.Data() + sizeof req, request.DataSize() - sizeof req)))
    err = IPC_ERR_BAD_REQUEST;
  if (!err) {
    m_bMonitoring = true;
    // The monitor that starts watching is owed the current status, whatever
    // the port kept: another tool's status query, answered before or after
    // this start, leaves the same reply there and would make the first poll
    // look unchanged.
    m_bNoticeOwed = true;
  }
  AnswerNamed(entry, MSG_ID_PRN_MON_START_RES, err);
}

void CPrinterManage::OnMonitorEnd(CIpcMsgListObject& entry) {
  const uint32_t err = Check(entry, MinimumOf(MSG_ID_PRN_MON_END_REQ), false);
  if (!err) {
    m_bMonitoring = false;
    m_bStatusPending = false;
  }
  AnswerNamed(entry, MSG_ID_PRN_MON_END_RES, err);
}

void CPrinterManage::OnStatusGet(CIpcMsgListObject& entry) {
  if (const uint32_t err = Check(entry, MinimumOf(MSG_ID_PRN_STAT_GET_REQ), true))
    return AnswerStatus(entry, MSG_ID_PRN_STAT_GET_RES, err, {});
  RequestSend(entry);
}

void CPrinterManage::OnStatusNotice(CIpcMsgListObject& entry) {
  if (m_bStatusPending) {
    entry.SetStatus(IPC_MSG_STATUS_INVALID_MSG);
    return;
  }
  if (const uint32_t err = Check(entry, MinimumOf(MSG_ID_PRN_STAT_CNG_NOTICE), true))
    return AnswerStatus(entry, MSG_ID_PRN_STAT_CNG_NOTICE, err, {});
  RequestSend(entry);
  if (entry.Has(IPC_MSG_STATUS_EXECUTING)) m_bStatusPending = true;
}

void CPrinterManage::OnOnOffLine(CIpcMsgListObject& entry) {
  const CIpcMsgObject& request = entry.Request();
  IPC_PRN_ONOFFLINE_SET_REQ req{};
  if (!request.DataLenFits() || !request.Read(req)) return AnswerOnOffLine(entry, IPC_ERR_BAD_REQUEST);
  const bool nameOk = NameMatches(request.Data());
  uint32_t setting = 0;
  if (!m_bOffLineLock) {
    if (req.dwOnOffReq == IPC_ONOFF_ONLINE) return AnswerOnOffLine(entry, IPC_ERR_ONLINE);
    if (!nameOk) return AnswerOnOffLine(entry, IPC_ERR_PRN_NAME);
    setting = IPC_ONOFF_OFFLINE;
  } else {
    if (req.dwOnOffReq == IPC_ONOFF_OFFLINE || request.ClientId() != m_dwLockOwner)
      return AnswerOnOffLine(entry, IPC_ERR_OFFLINE);
    if (!nameOk) return AnswerOnOffLine(entry, IPC_ERR_PRN_NAME);
    setting = IPC_ONOFF_ONLINE;
  }
  uint32_t portDataId = 0;
  if (!m_pPortManage->SetOnOffLine(m_dwDummyReadItvl, request.SessionId(), &portDataId, setting))
    return AnswerOnOffLine(entry, IPC_ERR_BAD_REQUEST);
  m_bOffLineLock = setting == IPC_ONOFF_OFFLINE;
  m_dwLockOwner = m_bOffLineLock ? request.ClientId() : 0;
  entry.SetStatus(IPC_MSG_STATUS_EXECUTING);
  entry.SetPortDataId(portDataId);
}

int CPrinterManage::OnSendMsgCancelReq(CIpcMsgListObject& target) {
  const uint32_t portDataId = target.PortDataId();
  if (!portDataId || !m_pPortManage) return 0;
  m_pPortManage->CancelPortData(portDataId);
  DkTrace("CPrinterManage::OnSendMsgCancelReq() - PortDataId=%u cancelled\n", portDataId);
  return 1;
}

void CPrinterManage::DropSessionData(uint32_t sessionId) {
  if (m_pPortManage) m_pPortManage->DropSessionData(sessionId);
}

void CPrinterManage::SuspendNotices() {
  DkTrace("CPrinterManage: the status request failed in the device library; notices are suspended\n");
  m_bSuspended = true;
}

// ---- status notices

void CPrinterManage::StatusTick() {
  if (!m_bMonitoring || m_bSuspended || !m_pMsgList) return;
  const uint64_t now = m_fnNow();
  // A clock set back starts the interval anew.
  if (m_qwLastNotice > now) m_qwLastNotice = now;
  if (now - m_qwLastNotice < uint64_t{m_dwMonItvl} * 10000 || m_dwMonitorSession == 0) return;
  std::unique_ptr<CIpcMsgListObject> entry(new (std::nothrow) CIpcMsgListObject);
  IPC_PRN_STAT_GET_REQ data{};
  CopyName(data, m_szPrnName);
  if (!entry ||
      !entry->Request().Build(m_dwMonitorClient, m_dwMonitorSession, MSG_ID_PRN_STAT_CNG_NOTICE,
                              m_dwNextNoticeReqId, KIND_STATUS_MONITOR, KIND_DATA_SERVICE, sizeof data) ||
      !entry->Request().Write(data) || !m_pMsgList->Add(std::move(entry)))
    return;
  ++m_dwNextNoticeReqId;
  m_qwLastNotice = now;
}

// ---- port replies

void CPrinterManage::OnProgress(CIpcMsgListObject& transfer, const DIC_SEND_PROGRESS_INFO_CFP& progress) {
  const CIpcMsgObject& request = transfer.Request();
  std::unique_ptr<CIpcMsgListObject> entry(new (std::nothrow) CIpcMsgListObject);
  IPC_PRN_DCTRANSFER_PROG prog{};
  CopyName(prog, m_szPrnName);
  const uint32_t progressReqId = m_dwNextProgressReqId++;
  bool built = entry && entry->Request().Build(request.ClientId(), request.SessionId(), MSG_ID_PRN_DCTRANSFER_PROG,
                                               progressReqId, request.FromKind(), KIND_DATA_SERVICE, sizeof prog);
  if (built) {
    entry->Request().Write(prog);  // the name and zeros
    prog.Err = GetSendError(progress.dwDicError);
    const uint32_t kind = progress.dwDType & 0xF000;
    prog.DType = kind == kDicProgressTextReply ? IPC_PROG_DTYPE_TEXT
                 : kind == kDicProgressBinaryReply ? IPC_PROG_DTYPE_BINARY
                                                   : 0;
    prog.ResBLen = progress.dwResBLen;
    prog.ResTLen = progress.dwResTLen;
    prog.Written = progress.dwWritten;
    prog.Read = progress.dwRead;
    // The progress answers the transfer: its session and request id.
    built = entry->Answer().Build(request.ClientId(), request.SessionId(), MSG_ID_PRN_DCTRANSFER_PROG,
                                  request.ReqId(), KIND_DATA_SERVICE, request.FromKind(), sizeof prog) &&
            entry->Answer().Write(prog);
  }
  if (built) {
    entry->SetStatus(IPC_MSG_STATUS_EXECUTED);
    built = m_pMsgList->Add(std::move(entry)) != 0;
  }
  if (!built) DkTrace("CPrinterManage: a progress of the transfer %u is lost\n", request.ReqId());
}

int CPrinterManage::OnReceivePortData(uint32_t portDataId, const CPortDataObject& answer, int changed) {
  CIpcMsgListObject* entry = m_pMsgList ? m_pMsgList->FindPortData(portDataId) : nullptr;
  if (!entry) return 0;
  const CDICDataCfp* data = answer.Message().Data();
  const uint32_t requestId = entry->Request().MsgId();

  if (answer.MsgId() == L_DIC_MSG_PORT_SEND_PROGRESS) {
    const DIC_SEND_PROGRESS_INFO_CFP* progress = data ? data->ProgressInfo() : nullptr;
    if (requestId == MSG_ID_PRN_DCTRANSFER_REQ && progress) OnProgress(*entry, *progress);
    return 1;
  }
  // A send reply that cannot be read is a device failure, never a success.
  const DIC_SEND_RES_INFO_CFP* send = nullptr;
  std::string_view reply;
  const bool sent = answer.MsgId() == L_DIC_MSG_PORT_SEND_RES && ReadPortSendRes(answer.Message(), send, reply);
  const uint32_t sendErr = sent ? GetSendError(send->dwDicError) : IPC_ERR_DEVICE;
  entry->SetPortDataId(0);

  switch (requestId) {
    case MSG_ID_PRN_REG_REQ: {
      const DIC_OPEN_RES_INFO_CFP* open = data ? data->OpenResInfo() : nullptr;
      const uint32_t err = GetPrnRegError(open ? open->dwDicError : DIC_ERR_SUCCESS);
      if (err == IPC_ERR_SUCCESS) {
        ++m_nRegCount;
        m_bSuspended = false;
      } else {
        ForgetNameIfUnused(entry);
      }
      AnswerRegistration(*entry, err, m_dwRegistered);
      break;
    }
    case MSG_ID_PRN_DEL_REQ: {
      const DIC_CLOSE_RES_INFO_CFP* close = data ? data->CloseResInfo() : nullptr;
      if (entry->Request().FromKind() == KIND_STATUS_MONITOR) m_dwMonitorSession = m_dwMonitorClient = 0;
      AnswerNamed(*entry, MSG_ID_PRN_DEL_RES, GetPrnDelError(close ? close->dwDicError : DIC_ERR_SUCCESS));
      break;
    }
    case MSG_ID_PRN_DCTRANSFER_REQ: AnswerTransfer(*entry, sendErr, reply); break;
    case MSG_ID_PRN_STAT_GET_REQ:
      AnswerStatus(*entry, MSG_ID_PRN_STAT_GET_RES, sendErr, reply);
      break;
    case MSG_ID_PRN_STAT_CNG_NOTICE:
      m_bStatusPending = false;
      if (changed || m_bNoticeOwed) {
        m_bNoticeOwed = false;
        AnswerStatus(*entry, MSG_ID_PRN_STAT_CNG_NOTICE, sendErr, reply);
      } else {
        entry->SetStatus(IPC_MSG_STATUS_INVALID_MSG);
      }
      break;
    case MSG_ID_PRN_ONOFFLINE_SET_REQ: {
      const DIC_ONOFFLINE_RES_INFO_CFP* onOff = data ? data->OnOffResInfo() : nullptr;
      AnswerOnOffLine(*entry, onOff ? GetSendError(onOff->dwDicError) : IPC_ERR_DEVICE);
      break;
    }
    default:
      DkTrace("CPrinterManage::OnReceivePortData: a reply for %s is not expected\n", IpcMsgName(requestId));
      break;
  }
  return 1;
}

// ---- error mapping

uint32_t CPrinterManage::GetAppMsgErrFromDicErr(uint32_t e) {
  if (e == DIC_ERR_SUCCESS) return IPC_ERR_SUCCESS;
  switch (e & 0x1F0000) {
    case 0:
      if (e == DIC_ERR_NO_REPLY) return IPC_ERR_NO_ANSWER;
      DkTrace("CPrinterManage::GetAppMsgErrFromDicErr: DIC error 0x%08x\n", e);
      return IPC_ERR_DEVICE;
    case DIC_ERR_OPEN_FAILED:
      switch (e) {
        case 0x40001: return IPC_ERR_BUSY_PRINTER;
        case 0x40002: return IPC_ERR_BUSY_SCANNER;
        case 0x40003: return IPC_ERR_BUSY_FAX;
        case 0x40004: return IPC_ERR_BUSY;
        // A channel the device was not reached for: the device did not
        // answer, not a failure it reported.
        case DIC_ERR_NOT_REACHED: return IPC_ERR_NO_ANSWER;
        case 0x40021: return IPC_ERR_BUSY_STATUS;
        case 0x40022: return IPC_ERR_BUSY_DOWNLOAD;
        case 0x40023: return IPC_ERR_BUSY_UPLOAD;
        case 0x40024: return IPC_ERR_UNSUPPORTED;
        default: return IPC_ERR_DEVICE;
      }
    case DIC_ERR_START_FAILED: return IPC_ERR_LIB_START;
    default: return IPC_ERR_DEVICE;
  }
}

uint32_t CPrinterManage::GetPrnRegError(uint32_t e) {
  if (e == DIC_ERR_START_FAILED) return IPC_ERR_LIB_START;
  if (e == DIC_ERR_SUCCESS) return IPC_ERR_SUCCESS;
  DkTrace("CPrinterManage::GetPrnRegError: DIC error 0x%08x\n", e);
  return GetAppMsgErrFromDicErr(e);
}

uint32_t CPrinterManage::GetPrnDelError(uint32_t e) {
  if (e == DIC_ERR_END_FAILED) return IPC_ERR_DEVICE;
  if (e == DIC_ERR_SUCCESS) return IPC_ERR_SUCCESS;
  DkTrace("CPrinterManage::GetPrnDelError: DIC error 0x%08x\n", e);
  return GetAppMsgErrFromDicErr(e);
}

uint32_t CPrinterManage::GetSendError(uint32_t e) {
  switch (e) {
    case DIC_ERR_NO_REPLY: return IPC_ERR_NO_ANSWER;
    case DIC_ERR_STATUS_UNPARSED: return IPC_ERR_DEVICE;
    case DIC_ERR_SUCCESS: return IPC_ERR_SUCCESS;
    default: return GetAppMsgErrFromDicErr(e);
  }
}

}  // namespace datakeeper
