// CPrinterData: the information requests, synchronous and asynchronous, and
// ReceivePolling.
#include <sentinel/printer_data.h>

#include "message_bytes.h"

#include <sentinel/trace.h>

#include <conduit/IpcMsg.h>

namespace sentinel {
namespace {

// The reply bytes of a transfer reply; false when it does not parse.
bool ReadTransferReply(const std::vector<uint8_t>& r, uint32_t& err, std::string& text) {
  if (r.size() <= 56) return false;
  err = ReadU32(r, 49);
  const uint32_t n = ReadU32(r, 53);
  if (r.size() - 57 < n) return false;
  text.assign(TextAt(r, 57, n));
  return true;
}

// A status reply or notice: false when it does not parse; `hasText` false
// for one without the status text.
bool ReadStatusReply(const std::vector<uint8_t>& r, uint32_t& err, bool& hasText, std::string& text) {
  err = 0;
  text.clear();
  if (r.size() <= 52) return false;
  hasText = ReadU32(r, 49) == 1;
  if (!hasText) return true;
  if (r.size() <= 60) return false;
  err = ReadU32(r, 53);
  const uint32_t n = ReadU32(r, 57);
  if (r.size() - 61 < n) return false;
  text.assign(TextAt(r, 61, n));
  return true;
}

}  // namespace

// ---- synchronous

bool CPrinterData::Transfer(std::string_view command, std::string& reply) {
  BeginOperation();
  if (!m_pClient || !SendAndWait(TransferMessage(command), true)) return false;
  uint32_t err = 0;
  return ReadTransferReply(m_Reply, err, reply) && ServiceAnswered(err);
}

bool CPrinterData::GetInfoID() {
  std::string reply;
  return Transfer(kInfoIdCommand, reply) && ReadInfoID(reply);
}

bool CPrinterData::GetInfoConfig() {
  std::string reply;
  return Transfer(kConfigCommand, reply) && ReadInfoConfig(reply);
}

bool CPrinterData::GetInfoPageCount() {
  std::string reply;
  return Transfer(kPageCountCommand, reply) && ReadInfoPageCount(reply);
}

bool CPrinterData::FindTextObject(const std::string& name, bool& found) {
  found = false;
  std::string reply;
  return Transfer(kTextListCommand, reply) && ReadTextObjectList(reply, name, found);
}

bool CPrinterData::GetInfoStatus() {
  BeginOperation();
  if (!m_pClient || !SendAndWait(StatusMessage(), true)) return false;
  uint32_t err = 0;
  bool hasText = false;
  std::string text;
  return ReadStatusReply(m_Reply, err, hasText, text) && ServiceAnswered(err) && ReadInfoStatus(text);
}

// ---- asynchronous

namespace {

template <class Slot>
bool Outstanding(Slot& slot, uint32_t reqId) {
  if (reqId == 0) return false;
  slot.dwReqID = reqId;
  slot.bReading = true;
  return true;
}

}  // namespace

bool CPrinterData::RequestInfoID() {
  BeginOperation();
  return m_pClient && Outstanding(m_PrinterInfoData.ID, SendNoWait(TransferMessage(kInfoIdCommand), false, kPrinterDataQuit));
}

bool CPrinterData::RequestInfoStatus() {
  BeginOperation();
  return m_pClient && Outstanding(m_PrinterInfoData.Status, SendNoWait(StatusMessage(), false, kPrinterDataQuit));
}

bool CPrinterData::RequestInfoConfig() {
  BeginOperation();
  return m_pClient &&
         Outstanding(m_PrinterInfoData.Config, SendNoWait(TransferMessage(kConfigCommand), false, kPrinterDataQuit));
}

bool CPrinterData::RequestInfoPageCount() {
  BeginOperation();
  // The page count's request reports the quit message as a send failure.
  return m_pClient && Outstanding(m_PrinterInfoData.PageCount,
                                  SendNoWait(TransferMessage(kPageCountCommand), false, kPrinterDataSendTimeOut));
}

bool CPrinterData::CheckReceiveReqID(uint32_t msgId, uint32_t reqId) {
  auto clear = [&](auto& slot, const char* name) {
    if (!slot.bReading || slot.dwReqID != reqId) return false;
    slot.bReading = false;
    SentinelTrace("CPrinterData::CheckReceiveReqID %s ReqID = %u\n", name, reqId);
    return true;
  };
  PrinterInfoData& d = m_PrinterInfoData;
  if (msgId == MSG_ID_PRN_DCTRANSFER_RES)
    return clear(d.ID, "ID") || clear(d.Config, "Config") || clear(d.PageCount, "PageCount");
  if (msgId == MSG_ID_PRN_STAT_GET_RES) return clear(d.Status, "Status");
  return false;
}

int CPrinterData::ReceivePolling() {
  m_dwErrInfo = 0;
  Bytes message;
  if (!m_Kept.empty()) {
    message = std::move(m_Kept.front());
    m_Kept.pop_front();
  } else if (!IpcRecv(message)) {
    if (m_pClient && !ServiceRuns()) {
      SentinelTrace("CPrinterData::ReceivePolling the data service does not run\n");
      return PRINTER_DATA_RECV_FATAL;
    }
    return PRINTER_DATA_RECV_NONE;
  }
  if (message.size() < IPC_MSG_HEAD_SIZE) return PRINTER_DATA_RECV_ERROR;
  const uint32_t msgId = ReadU32(message, offsetof(IPC_MSG_HEAD, dwMsgId));
  CheckReceiveReqID(msgId, ReadU32(message, offsetof(IPC_MSG_HEAD, dwReqId)));

  uint32_t err = 0;
  std::string text;
  switch (msgId) {
    case MSG_ID_PRN_DCTRANSFER_RES: {
      const bool parsed = ReadTransferReply(message, err, text);
      m_dwErrInfo = err;
      if (!parsed || err) return PRINTER_DATA_RECV_ERROR;
      if (text.starts_with(kInfoIdCommand)) return ReadInfoID(text) ? PRINTER_DATA_RECV_ID : PRINTER_DATA_RECV_ERROR;
      if (text.starts_with(kConfigCommand))
        return ReadInfoConfig(text) ? PRINTER_DATA_RECV_CONFIG : PRINTER_DATA_RECV_ERROR;
      if (text.starts_with(kPageCountCommand))
        return ReadInfoPageCount(text) ? PRINTER_DATA_RECV_PAGECOUNT : PRINTER_DATA_RECV_ERROR;
      return PRINTER_DATA_RECV_ERROR;
    }
    case MSG_ID_PRN_STAT_GET_RES:
    case MSG_ID_PRN_STAT_CNG_NOTICE: {
      bool hasText = false;
      const bool parsed = ReadStatusReply(message, err, hasText, text);
      m_dwErrInfo = err;
      if (msgId == MSG_ID_PRN_STAT_CNG_NOTICE)
        SentinelTrace("CPrinterData::ReceivePolling MSG_ID_PRN_STAT_CNG_NOTICE ErrInfo = 0x%08x\n", err);
      if (!parsed || err) return PRINTER_DATA_RECV_ERROR;
      if (msgId == MSG_ID_PRN_STAT_CNG_NOTICE && !hasText) {
        // A notice without the status text says only that the status
        // changed: the status is asked for rather than emptied.
        if (!m_PrinterInfoData.Status.bReading) RequestInfoStatus();
        return PRINTER_DATA_RECV_NONE;
      }
      ReadInfoStatus(text);
      return PRINTER_DATA_RECV_STATUS;
    }
    default: return PRINTER_DATA_RECV_ERROR;
  }
}

}  // namespace sentinel
