// A client of the device data service for the tests, speaking the tool
// message protocol over IPCClient.  It prints one line per answer:
//   "<STEP> err=0x<dwErrInfo> ..." and ends with exit code 0 when every
// answer came (1: no connection, 2: bad arguments, 4: an answer missing).
//   datakeeper_peer tool     a setting tool: session, registration, the
//                            device's id over the direct channel, a status
//                            query; then it just ends (no deregistration).
//   datakeeper_peer monitor  the status monitor: session, registration as
//                            kind 1, interval, monitoring start; it waits
//                            for the first notice, traces a line, and ends
//                            with deregistration, session end, disconnect.
//   datakeeper_peer hold     a setting tool that sends one transfer and
//                            waits up to 10 s for its answer ("ANSWER" or
//                            "NONE"), printing "SENT" once it is sent.
#include <conduit/CliSvr.h>
#include <conduit/IpcMsg.h>
#include <conduit/IpcTrace.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

const std::string kUel = "\x1b%-12345X";

std::string Printable(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += p[i] == '\r' || p[i] == '\n' || p[i] < 0x20 ? '|' : static_cast<char>(p[i]);
  return out;
}

class Peer {
 public:
  explicit Peer(uint16_t kind) : m_Client(IPC_SERVER_NAME, 1 << 20), m_wKind(kind) {}

  bool Connect() {
    if (!m_Client.Connect(IPC_CONNECT_KEY)) return false;
    m_Client.SetRecvTimeout(200);
    return true;
  }

  template <class Record>
  uint32_t Send(uint32_t msgId, const Record& record, const std::string& tail = "") {
    const uint32_t reqId = ++m_dwReqId;
    const Bytes m = IpcMsgBuild(m_dwSession, msgId, reqId, m_wKind, KIND_DATA_SERVICE, record, tail.data(), tail.size());
    if (!m_Client.Send(m.data(), static_cast<uint32_t>(m.size()))) return 0;
    return reqId;
  }

  // The next message of `msgId` (any request id when 0), within `ms`.
  bool Wait(uint32_t msgId, uint32_t reqId, Bytes& out, int ms = 30000) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    Bytes buffer(1 << 20);
    while (Clock::now() < until) {
      uint32_t length = 0, from = 0;
      if (!m_Client.Recv(buffer.data(), static_cast<uint32_t>(buffer.size()), &length, &from)) continue;
      IPC_MSG_HEAD head;
      if (!IpcMsgReadHead(buffer.data(), length, head)) continue;
      if (head.dwMsgId == msgId && (reqId == 0 || head.dwReqId == reqId)) {
        out.assign(buffer.begin(), buffer.begin() + length);
        return true;
      }
    }
    return false;
  }

  template <class Record, class Answer>
  bool Ask(const char* step, uint32_t msgId, uint32_t answerId, const Record& record, Answer& answer,
           const std::string& tail = "") {
    const uint32_t reqId = Send(msgId, record, tail);
    Bytes got;
    if (!reqId || !Wait(answerId, reqId, got) || !IpcMsgReadRecord(got.data(), got.size(), answer)) {
      std::printf("%s none\n", step);
      return false;
    }
    m_Last = got;
    return true;
  }

  template <class Record>
  Record Named(Record r = {}) {
    std::memcpy(r.szPrnName, m_szPrnName, sizeof m_szPrnName);
    return r;
  }

  // Session start and registration.
  bool Open() {
    IPC_CON_START_RES start{};
    if (!Ask("CON_START", MSG_ID_CON_START_REQ, MSG_ID_CON_START_RES, IPC_CON_START_REQ{IPC_CON_KIND, IPC_CON_VERSION},
             start))
      return false;
    m_dwSession = start.dwSessionId;
    std::printf("CON_START err=0x%x session=%u\n", start.dwErrInfo, start.dwSessionId);
    IPC_PRN_REG_REQ reg{};
    reg.dwPrnKind = IPC_PRN_KIND_LOCAL;
    reg.dwDummyReadItvl = 50;
    IPC_PRN_REG_RES res{};
    if (!Ask("REG", MSG_ID_PRN_REG_REQ, MSG_ID_PRN_REG_RES, reg, res)) return false;
    std::memcpy(m_szPrnName, res.szPrnName, sizeof m_szPrnName);
    std::printf("REG err=0x%x name=%.21s registered=%u\n", res.dwErrInfo, res.szPrnName, res.dwRegistered);
    return true;
  }

  bool Transfer(const std::string& line) {
    IPC_PRN_DCTRANSFER_REQ req = Named<IPC_PRN_DCTRANSFER_REQ>();
    const std::string command = kUel + line + "\r\n" + kUel;
    req.dwTransferType = 1;
    req.dwCmdLen = static_cast<uint32_t>(command.size());
    IPC_PRN_DCTRANSFER_RES res{};
    if (!Ask("DCTRANSFER", MSG_ID_PRN_DCTRANSFER_REQ, MSG_ID_PRN_DCTRANSFER_RES, req, res, command)) return false;
    std::printf("DCTRANSFER err=0x%x reply=%s\n", res.dwErrInfo,
                Printable(m_Last.data() + IPC_MSG_HEAD_SIZE + sizeof res, res.dwResLen).c_str());
    return true;
  }

  bool Status() {
    IPC_PRN_STAT_RES res{};
    if (!Ask("STAT_GET", MSG_ID_PRN_STAT_GET_REQ, MSG_ID_PRN_STAT_GET_RES, Named<IPC_PRN_STAT_GET_REQ>(), res))
      return false;
    std::printf("STAT_GET err=0x%x status=%s\n", res.dwErrInfo,
                Printable(m_Last.data() + IPC_MSG_HEAD_SIZE + sizeof res, res.dwStatusLen).c_str());
    return true;
  }

  IPCClient& Client() { return m_Client; }

 private:
  IPCClient m_Client;
  uint16_t m_wKind;
  uint32_t m_dwSession = 0;
  uint32_t m_dwReqId = 0;
  char m_szPrnName[IPC_PRN_NAME_SIZE] = {};
  Bytes m_Last;
};

int Tool() {
  Peer peer(KIND_SETTING_TOOL);
  if (!peer.Connect()) return 1;
  return peer.Open() && peer.Transfer("@MFP INFO ID") && peer.Status() ? 0 : 4;
}

int Monitor() {
  Peer peer(KIND_STATUS_MONITOR);
  if (!peer.Connect()) return 1;
  if (!peer.Open()) return 4;
  IPC_PRN_MON_ITVL_SET_REQ itvl = peer.Named<IPC_PRN_MON_ITVL_SET_REQ>();
  itvl.dwPrnCount = IPC_PRN_COUNT;
  itvl.dwMonItvl = 1000;
  IPC_PRN_MON_ITVL_SET_RES itvlRes{};
  if (!peer.Ask("MON_ITVL", MSG_ID_PRN_MON_ITVL_SET_REQ, MSG_ID_PRN_MON_ITVL_SET_RES, itvl, itvlRes)) return 4;
  std::printf("MON_ITVL err=0x%x interval=%u\n", itvlRes.dwErrInfo, itvlRes.dwMonItvl);
  IPC_PRN_MON_START_REQ start = peer.Named<IPC_PRN_MON_START_REQ>();
  start.dwPrnCount = IPC_PRN_COUNT;
  IPC_PRN_NAME_RES startRes{};
  if (!peer.Ask("MON_START", MSG_ID_PRN_MON_START_REQ, MSG_ID_PRN_MON_START_RES, start, startRes,
                std::string(8, '\0')))
    return 4;
  std::printf("MON_START err=0x%x\n", startRes.dwErrInfo);
  Bytes notice;
  if (!peer.Wait(MSG_ID_PRN_STAT_CNG_NOTICE, 0, notice)) {
    std::printf("NOTICE none\n");
    return 4;
  }
  IPC_PRN_STAT_RES res{};
  IpcMsgReadRecord(notice.data(), notice.size(), res);
  std::printf("NOTICE err=0x%x status=%s\n", res.dwErrInfo,
              Printable(notice.data() + IPC_MSG_HEAD_SIZE + sizeof res, res.dwStatusLen).c_str());
  MfpTraceString("datakeeper_peer: the monitor had its notice\n");
  IPC_PRN_NAME_RES del{};
  if (!peer.Ask("DEL", MSG_ID_PRN_DEL_REQ, MSG_ID_PRN_DEL_RES, peer.Named<IPC_PRN_NAME_REQ>(), del)) return 4;
  std::printf("DEL err=0x%x\n", del.dwErrInfo);
  IPC_ERR_RES end{};
  if (!peer.Ask("CON_END", MSG_ID_CON_END_REQ, MSG_ID_CON_END_RES, IPC_CON_END_REQ{}, end)) return 4;
  std::printf("CON_END err=0x%x\n", end.dwErrInfo);
  return peer.Client().Disconnect() ? 0 : 4;
}

int Hold() {
  Peer peer(KIND_SETTING_TOOL);
  if (!peer.Connect()) return 1;
  if (!peer.Open()) return 4;
  IPC_PRN_DCTRANSFER_REQ req = peer.Named<IPC_PRN_DCTRANSFER_REQ>();
  const std::string command = kUel + "@MFP INFO ID\r\n" + kUel;
  req.dwTransferType = 1;
  req.dwCmdLen = static_cast<uint32_t>(command.size());
  const uint32_t reqId = peer.Send(MSG_ID_PRN_DCTRANSFER_REQ, req, command);
  if (!reqId) return 4;
  std::printf("SENT\n");
  std::fflush(stdout);
  Bytes answer;
  std::printf(peer.Wait(MSG_ID_PRN_DCTRANSFER_RES, reqId, answer, 10000) ? "ANSWER\n" : "NONE\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string what = argc == 2 ? argv[1] : "";
  if (what == "tool") return Tool();
  if (what == "monitor") return Monitor();
  if (what == "hold") return Hold();
  return 2;
}
