// The request executor's requests: port open and close, sends with the
// status query and its checks, and the off-line channel.
#include "datakeeper/cfplib_if.h"

#include "datakeeper/reply_reading.h"
#include "datakeeper/thread.h"
#include "datakeeper/trace.h"

#include <strings.h>

namespace datakeeper {

namespace {

// Makes the answer with `build`; 0 (and no answer) when it cannot be made.
template <class Build>
int PrepareAnswer(std::unique_ptr<CDICMessageAutoBuff>& answer, Build build) {
  answer = std::make_unique<CDICMessageAutoBuff>();
  if (build(*answer)) return 1;
  answer.reset();
  return 0;
}

}  // namespace

CCfplibIf::CCfplibIf(std::string_view portName) : m_strPortName(portName) {}

CCfplibIf::~CCfplibIf() = default;

CCfplibIf& CCfplibIf::Process() {
  static CCfplibIf executor;
  return executor;
}

void CCfplibIf::SetReq(CDICMessage* request) {
  m_pRequest = request;
  m_bProgress = false;
  m_pAnswer.reset();
  m_vRead.clear();
  m_vRead.shrink_to_fit();
}

int CCfplibIf::DoReq() {
  const CDICHeader* head = m_pRequest ? m_pRequest->Header() : nullptr;
  if (!head || !head->HasPortName()) {
    DkTrace("CCfplibIf::DoReq: no request or no request header\n");
    return 0;
  }
  const std::string port = head->PortName();
  if (port.size() < m_strPortName.size() ||
      ::strncasecmp(port.c_str(), m_strPortName.c_str(), m_strPortName.size()) != 0) {
    DkTrace("CCfplibIf::DoReq: request for port %s, not %s\n", port.c_str(), m_strPortName.c_str());
    return 0;
  }
  DkTrace("CCfplibIf::DoReq start (m_bDCOpened = %d)\n", m_bDCOpened ? 1 : 0);
  int r = 0;
  switch (m_pRequest->MsgId()) {
    case L_DIC_MSG_PORT_OPEN_REQ: r = DoOpen(); break;
    case L_DIC_MSG_PORT_CLOSE_REQ: r = DoClose(); break;
    case L_DIC_MSG_PORT_SEND_REQ: r = DoSend(); break;
    case L_DIC_MSG_PORT_ONOFFLINE_REQ: r = DoOpenOffLine(); break;
    default: DkTrace("CCfplibIf::DoReq: message %u is not a request\n", m_pRequest->MsgId()); break;
  }
  DkTrace("CCfplibIf::DoReq end (m_bDCOpened = %d)\n", m_bDCOpened ? 1 : 0);
  return r;
}

int CCfplibIf::DoOpen() {
  const DIC_MSG_DATA_PORT_OPEN_REQ* req = m_pRequest->Data() ? m_pRequest->Data()->OpenReq() : nullptr;
  if (!req || req->dwOpenReqInfoType != 0) {
    DkTrace("CCfplibIf::DoOpen: not an open request of info type 0\n");
    return 0;
  }
  uint32_t result = DIC_ERR_SUCCESS;
  if (!m_bLibStarted) {
    if (!LibStart()) result = DIC_ERR_START_FAILED;
    m_bDCOpened = false;
  }
  return PrepareAnswer(m_pAnswer, [&](CDICMessageAutoBuff& a) { return BuildPortOpenRes(a, m_strPortName, result); });
}

int CCfplibIf::DoClose() {
  uint32_t result = DIC_ERR_SUCCESS;
  if (m_bLibStarted) {
    if (m_bDCOpened) DoLibDCClose();
    result = Emd() ? DIC_ERR_SUCCESS : DIC_ERR_END_FAILED;
    m_bDCOpened = false;
  }
  return PrepareAnswer(m_pAnswer, [&](CDICMessageAutoBuff& a) { return BuildPortCloseRes(a, m_strPortName, result); });
}

int CCfplibIf::DoSend() {
  DicSendRequestView req;
  if (!ReadPortSendReq(*m_pRequest, req)) {
    DkTrace("CCfplibIf::DoSend: the send request is incomplete\n");
    return 0;
  }
  const DIC_SEND_REQ_INFO_CFP& info = req.record->info;
  m_dwDummyReadItvl = info.dwDummyReadInterval;
  m_strFaxStatusKey.assign(req.faxStatusKey);
  m_strPSaveStatusKey.assign(req.psaveStatusKey);
  const uint32_t kind = info.dwCfpDataType & kCfpKindMask;
  const uint32_t openType = info.dwCfpDataType & kCfpOpenMask;
  m_dwProgressDataId = req.record->dwDataId;
  std::vector<uint8_t> reply;

  if (m_bPowerSaveSeen) {
    if (kind == kCfpKindStatusPoll) {
      // A poll leaves a sleeping device alone.
      if (!m_bLibStarted || GetPSaveStatus() != 4) return SetSendRes(DIC_ERR_POWER_SAVE, reply);
    }
    LibPowerSave(0);
    m_bPowerSaveSeen = false;
  }
  if (!m_bLibStarted) {
    const int started = LibStart();
    m_bDCOpened = false;
    if (!started) return SetSendRes(DIC_ERR_START_FAILED, reply);
  }

  uint32_t result = DIC_ERR_BROKEN_OFF;
  if (kind == kCfpKindStatusPoll || kind == kCfpKindStatusQuery) {
    result = DoStatusRequest(openType, reply);
    if (result == DIC_ERR_SUCCESS) result = MfpStatusCheck(reply);
  } else if (kind == kCfpKindTransfer) {
    if (info.dwCfpDataType & kCfpWantProgress) {
      m_bProgress = true;
      m_Progress = DIC_SEND_PROGRESS_INFO_CFP{};
      m_Progress.dwDicError = DIC_ERR_SUCCESS;
      PostProgress();
    }
    result = DoSendData(openType, reinterpret_cast<const uint8_t*>(req.data.data()),
                        static_cast<uint32_t>(req.data.size()), reply);
  } else {
    DkTrace("CCfplibIf::DoSend: unknown kind %u in data type 0x%x\n", kind, info.dwCfpDataType);
  }
  return SetSendRes(result, reply);
}

int CCfplibIf::SetSendRes(uint32_t result, const std::vector<uint8_t>& reply) {
  const DIC_MSG_DATA_SEND_REQ* req = m_pRequest->Data()->SendReq();
  const std::string_view bytes(reinterpret_cast<const char*>(reply.data()), reply.size());
  if (PrepareAnswer(m_pAnswer, [&](CDICMessageAutoBuff& a) {
        return BuildPortSendRes(a, m_strPortName, req->dwDataId, req->info.dwCfpDataType, result, bytes);
      }))
    return 1;
  DkTrace("CCfplibIf::SetSendRes: the answer of %zu reply bytes cannot be made\n", reply.size());
  return 0;
}

void CCfplibIf::PostProgress() {
  CDICMessageAutoBuff progress;
  if (!m_pControl || !BuildPortSendProgress(progress, m_strPortName, m_dwProgressDataId, m_Progress)) return;
  if (!m_pControl->SlaveSendMessage(progress.Bytes(), static_cast<uint32_t>(progress.Length())))
    DkTrace("CCfplibIf: progress (written %u, read %u) not posted: the queue is full\n", m_Progress.dwWritten,
            m_Progress.dwRead);
}

uint32_t CCfplibIf::DoStatusRequest(uint32_t openType, std::vector<uint8_t>& reply) {
  const std::string_view query = StatusQuery();
  uint32_t result =
      DoSendData(openType, reinterpret_cast<const uint8_t*>(query.data()), static_cast<uint32_t>(query.size()), reply);
  if (reply.empty()) {
    const std::string local = LocalStatusAnswer(result);
    if (!local.empty()) {
      reply.assign(local.begin(), local.end());
      DkTrace("CCfplibIf: the device is busy (0x%x); local status answer of %zu bytes\n", result, reply.size());
      result = DIC_ERR_SUCCESS;
    }
  }
  return result;
}

uint32_t CCfplibIf::MfpStatusCheck(const std::vector<uint8_t>& reply) {
  std::vector<std::string_view> codes;
  const uint32_t result =
      ScanStatusReply(std::string_view(reinterpret_cast<const char*>(reply.data()), reply.size()), codes);
  if (result != DIC_ERR_SUCCESS) {
    DkTrace("CCfplibIf::MfpStatusCheck: the status reply cannot be read\n");
    return result;
  }
  for (std::string_view code : codes) {
    if (CodeMatchesKey(code, m_strFaxStatusKey)) {
      DkTrace("CCfplibIf::MfpStatusCheck: a fax waits (%.*s)\n", static_cast<int>(code.size()), code.data());
      LibFaxRcvReq();
    }
    if (CodeMatchesKey(code, m_strPSaveStatusKey)) {
      DkTrace("CCfplibIf::MfpStatusCheck: power save (%.*s)\n", static_cast<int>(code.size()), code.data());
      LibPowerSave(1);
      m_bPowerSaveSeen = true;
      Sleep(kPowerSaveSettleMs);
      GetPSaveStatus();
    }
  }
  return DIC_ERR_SUCCESS;
}

int CCfplibIf::GetPSaveStatus() {
  const int32_t r = LibGetPowerSave();
  const int state = r == -1 ? 2 : 4;
  DkTrace("CCfplibIf::GetPSaveStatus: MfpCtlGetPowerSave %d, %s\n", r, state == 2 ? "asleep" : "awake");
  return state;
}

int CCfplibIf::DoOpenOffLine() {
  const CDICDataCfp* data = m_pRequest->Data();
  const DIC_MSG_DATA_ONOFFLINE_REQ* req = data ? data->OnOffReq() : nullptr;
  const DIC_ONOFFLINE_REQ_INFO_CFP* info = data ? data->OnOffReqInfo() : nullptr;
  if (!req || !info || (info->dwOnOffReq != kDicOffLine && info->dwOnOffReq != kDicOnLine)) {
    DkTrace("CCfplibIf::DoOpenOffLine: not an on/off-line request\n");
    return 0;
  }
  uint32_t result = DIC_ERR_SUCCESS;
  if (!m_bLibStarted) {
    if (!LibStart()) result = DIC_ERR_START_FAILED;
    m_bDCOpened = false;
  }
  if (result == DIC_ERR_SUCCESS && info->dwOnOffReq == kDicOffLine) {
    if (m_bOffLine && m_bDCOpened && m_dwOpenType == kCfpOpenOffLine) {
      // Asked again: the channel held already keeps the device off-line.
      DkTrace("CCfplibIf::DoOpenOffLine: off-line already, on job %u\n", m_wJobNo);
    } else if (LibDCOpen(15)) {
      m_dwOpenType = kCfpOpenOffLine;
      m_bOffLine = true;
    } else {
      result = GetDCOpenError();
    }
  } else if (result == DIC_ERR_SUCCESS) {
    if (LibDCClose()) {
      m_bReopened = false;
      m_bOffLine = false;
    } else {
      DkTrace("CCfplibIf::DoOpenOffLine: the held channel %u does not close; the device stays off-line\n", m_wJobNo);
      result = DIC_ERR_CLOSE_FAILED;
    }
  }
  return PrepareAnswer(m_pAnswer, [&](CDICMessageAutoBuff& a) {
    return BuildPortOnOffLineRes(a, m_strPortName, req->dwDataId, 0, result);
  });
}

}  // namespace datakeeper
