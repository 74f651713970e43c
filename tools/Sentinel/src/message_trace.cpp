#include "message_bytes.h"

#include <sentinel/trace.h>

#include <conduit/IpcMsg.h>

#include <string>

namespace sentinel {

void TraceMessage(const char* what, int result, const std::vector<uint8_t>& m) {
  IPC_MSG_HEAD head{};
  if (m.size() < IPC_MSG_HEAD_SIZE) return;
  std::memcpy(&head, m.data(), IPC_MSG_HEAD_SIZE);
  SentinelTrace("%s bRet = %d  SessionID = %u MsgID = 0x%08x ReqID = %u SendAppID = 0x%04x ReceiveAppID = 0x%04x "
                "DataLength = %u\n",
                what, result, head.dwSessionId, head.dwMsgId, head.dwReqId, head.wFromKind, head.wToKind,
                head.dwDataLen);
  // The command or status text of a transfer or a status message: the
  // device's commands and states, which hold nothing secret.
  auto text = [&](size_t at, uint32_t n) {
    const std::string_view t = TextAt(m, at, n);
    if (!t.empty()) SentinelTrace("\tMFP = \"%.*s\"\n", static_cast<int>(t.size()), t.data());
  };
  switch (head.dwMsgId) {
    case MSG_ID_PRN_DCTRANSFER_REQ:
      if (m.size() >= 57) text(57, ReadU32(m, 53));
      break;
    case MSG_ID_PRN_DCTRANSFER_RES:
      if (m.size() >= 57) {
        SentinelTrace("\tErrInfo = 0x%08x DataLength = %u\n", ReadU32(m, 49), ReadU32(m, 53));
        text(57, ReadU32(m, 53));
      }
      break;
    case MSG_ID_PRN_STAT_GET_RES:
    case MSG_ID_PRN_STAT_CNG_NOTICE:
      if (m.size() >= 61 && ReadU32(m, 49) == 1) {
        SentinelTrace("\tErrInfo = 0x%08x DataLength = %u\n", ReadU32(m, 53), ReadU32(m, 57));
        text(61, ReadU32(m, 57));
      }
      break;
    case MSG_ID_SEND_MSG_CANCEL_REQ:
      if (m.size() >= 36) SentinelTrace("\tMsgID = 0x%08x ReqID = %u\n", ReadU32(m, 28), ReadU32(m, 32));
      break;
    case MSG_ID_SEND_MSG_CANCEL_RES:
      if (m.size() >= 32) SentinelTrace("\tErrInfo = 0x%08x\n", ReadU32(m, 28));
      break;
    default: break;
  }
}

}  // namespace sentinel
