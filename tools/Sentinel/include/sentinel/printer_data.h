#pragma once
// CPrinterData: the status monitor's link to the device data service and
// its record of what the device last reported.  It waits until the service
// runs, connects a Conduit client to it, opens a session, registers for the
// device and starts the service's monitoring.  Then it serves the main
// window in two ways: synchronous requests that send one message and wait
// for its reply (up to a send window and a reply window, pumping window
// messages when asked), and asynchronous requests whose replies, with the
// service's status-change notices, ReceivePolling picks up one at a time on
// the main window's timer.  Messages that arrive while a synchronous request
// waits are kept for ReceivePolling, not dropped.  Everything runs on the
// user-interface thread; receiving never blocks.
#include <toollib/mfp_device.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IPCClient;
class IDManager;

namespace sentinel {

// What ReceivePolling took.
inline constexpr int PRINTER_DATA_RECV_NONE = 0;       // nothing waited
inline constexpr int PRINTER_DATA_RECV_ID = 1;         // an INFO ID reply was stored
inline constexpr int PRINTER_DATA_RECV_STATUS = 2;     // a status reply or notice was stored
inline constexpr int PRINTER_DATA_RECV_CONFIG = 3;     // a CONFIG reply was stored
inline constexpr int PRINTER_DATA_RECV_PAGECOUNT = 4;  // a PAGECOUNT reply was stored
inline constexpr int PRINTER_DATA_RECV_ERROR = 5;      // anything else
inline constexpr int PRINTER_DATA_RECV_FATAL = 6;      // the service is gone

// The outcome of the last operation (Result()).
inline constexpr uint32_t kPrinterDataOk = 0;
inline constexpr uint32_t kPrinterDataQuit = 1;          // the pump met the quit message
inline constexpr uint32_t kPrinterDataSendTimeOut = 2;   // not sent in time, or no request id left
inline constexpr uint32_t kPrinterDataReplyTimeOut = 3;  // no reply in time
inline constexpr uint32_t kPrinterDataBadConStart = 4;   // the session reply lacked 0x10000
inline constexpr uint32_t kPrinterDataServiceError = 0x10000;  // a non-zero dwErrInfo (ErrInfo())

// The monitor's commands (each sent between two UEL sequences).
inline constexpr std::string_view kInfoIdCommand = "@MFP INFO ID";
inline constexpr std::string_view kConfigCommand = "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=CONFIG";
inline constexpr std::string_view kPageCountCommand = "@MFP INFO PAGECOUNT";
inline constexpr std::string_view kTextListCommand = "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT EXT=CFG";

// "\x1b%-12345X" + text + CR LF + "\x1b%-12345X".
std::string MfpCommand(std::string_view text);

struct PrinterStatusEntry {
  uint32_t number = 0;
  std::string code, display;
  bool operator==(const PrinterStatusEntry&) const = default;
};

struct PrinterInfoData {
  struct {
    uint32_t dwReqID = 0;
    bool bReading = false;
    std::string text;
  } ID;
  struct {
    uint32_t dwReqID = 0;
    bool bReading = false;
    std::vector<PrinterStatusEntry> list;  // ascending numbers
    bool online = false;
    // The reply's ONLINE line said FALSE: the device reports itself offline
    // (a reply without the line, such as the service's bare notice, says
    // nothing of it).
    bool offline = false;
  } Status;
  struct {
    uint32_t dwReqID = 0;
    bool bReading = false;
    std::vector<std::pair<std::string, std::string>> list;  // reply order
  } Config;
  struct {
    uint32_t dwReqID = 0;
    bool bReading = false;
    uint32_t count = 0;
  } PageCount;
};

// The waits, as settings so that tests need not sit them out.
struct PrinterDataTimes {
  int serviceTries = 5;             // opens of the service's readiness event
  uint32_t serviceTryMs = 100;      // between them
  uint32_t serviceReadyMs = 60000;  // for the event to be set
  uint32_t serviceSettleMs = 1000;  // after it was
  uint32_t windowMs = 30000;        // the send window and the reply window
  uint32_t serviceCheckMs = 250;    // how often a wait looks whether the service still runs
  uint32_t endingMs = 1000;         // the longest a wait goes on once the program ends
};

class CPrinterData {
 public:
  CPrinterData();
  ~CPrinterData();
  CPrinterData(const CPrinterData&) = delete;
  CPrinterData& operator=(const CPrinterData&) = delete;

  void SetTimes(const PrinterDataTimes& times) { m_Times = times; }
  // The service's server (IPC_SERVER_NAME unless a test says otherwise).
  void SetServerName(std::string name) { m_strServerName = std::move(name); }
  // The device the program monitors (its type and, for a network device,
  // its IPAddress).
  void SetDevice(const toollib::CMfpDevice& device) { m_Device = device; }

  // ---- connection
  bool IpcConnect();
  bool IpcDisconnect();
  // Whether the data service runs (its readiness event is set).
  bool ServiceRuns() const;
  bool IsConnected() const { return m_pClient != nullptr; }
  // Waits until the service runs (its readiness event set); `goOn`, called
  // between short slices of the waits, ends them when it answers false.
  static bool WaitDataKeeperInProcess(const PrinterDataTimes& times, const std::function<bool()>& goOn = {});
  // The program ends: from now on no wait lasts longer than endingMs, so
  // that what is sent still has its answer from a running service but a
  // silent or stopped one holds nothing up (result 1).
  void EndWaits();

  // ---- session and registration
  bool ConStart();
  bool ConEnd();
  bool PrnReg(uint32_t parameter);
  bool PrnRegName(const std::string& name, uint32_t parameter);
  bool PrnDel();

  // ---- monitoring
  bool MonItvlSet(uint32_t interval, const std::vector<std::string>& commands);
  // Sent without waiting for the reply (which ReceivePolling reports as
  // PRINTER_DATA_RECV_ERROR); true when sent.
  bool MonItvlSetNoWait(uint32_t interval, const std::vector<std::string>& commands);
  bool MonStart(const std::string& faxReceiveCode, const std::string& powerSaveCode);
  bool SendMsgCancel(uint32_t msgId, uint32_t reqId);

  // ---- information, waiting for the reply
  bool GetInfoID();
  bool GetInfoConfig();
  bool GetInfoPageCount();
  bool GetInfoStatus();
  bool FindTextObject(const std::string& name, bool& found);

  // ---- information, replies picked up by ReceivePolling
  bool RequestInfoID();
  bool RequestInfoStatus();
  bool RequestInfoConfig();
  bool RequestInfoPageCount();
  int ReceivePolling();
  // Clears bReading of the slot that waits for this reply: the ID, config
  // and page-count slots for transfer replies, the status slot for status
  // replies.  False when none matches.
  bool CheckReceiveReqID(uint32_t msgId, uint32_t reqId);

  // ---- the reply texts (the device's "@MFP" replies)
  bool ReadInfoID(std::string_view reply);
  bool ReadInfoStatus(std::string_view reply);
  bool ReadInfoConfig(std::string_view reply);
  bool ReadInfoPageCount(std::string_view reply);
  static bool ReadTextObjectList(std::string_view reply, const std::string& name, bool& found);

  // ---- state
  PrinterInfoData m_PrinterInfoData;
  uint32_t Result() const { return m_dwResult; }
  uint32_t ErrInfo() const { return m_dwErrInfo; }
  bool IsSessionOpen() const { return m_bSessionOpen; }
  uint32_t SessionId() const { return m_dwSessionId; }
  bool IsRegistered() const { return m_bRegistered; }
  // The name the registration reply gave (up to 21 characters).
  const std::string& PrnName() const { return m_strPrnName; }
  uint32_t RegistrationValue() const { return m_dwRegValue; }
  // Messages kept from synchronous waits for ReceivePolling.
  size_t KeptMessages() const { return m_Kept.size(); }

 private:
  using Bytes = std::vector<uint8_t>;

  Bytes MakeMessage(uint32_t msgId, const Bytes& data) const;
  Bytes NamedData() const;  // szPrnName, 21 bytes
  Bytes TransferMessage(std::string_view command) const;
  Bytes IntervalMessage(uint32_t interval, const std::vector<std::string>& commands) const;
  Bytes StatusMessage() const;
  bool MakePrnRegReqMsg(Bytes& message, uint32_t parameter) const;

  bool IpcSend(const Bytes& message);
  bool IpcSendExpress(const Bytes& message);
  bool IpcRecv(Bytes& message);
  bool PumpMessages();
  // Takes a request id and writes it into the message; 0 when none is left.
  uint32_t TakeReqId(Bytes& message);
  // One idle round of a polling wait: false, with the result, when the
  // window ended, the service stopped (no answer can come: the time-out
  // result at once), or the pump met the quit message or the program ends.
  bool IdleRound(std::chrono::steady_clock::time_point end, bool pump, uint32_t timeOutResult);
  // True, with the quit result, once the quit message came (pumped when
  // `pump`) or the program's end cuts the wait off.
  bool QuitMet(bool pump);
  // Whether the program's end cuts a wait off now.
  bool EndingCutsOff() const;
  // Sends within the send window (result 1 or 2 when it could not).
  bool SendWithin(const Bytes& message, bool pump, bool express);
  // Sends and waits for the reply with the message's request id, which is
  // then in m_Reply; every other message is kept for ReceivePolling.
  bool SendAndWait(Bytes message, bool pump, bool express = false);
  // Sends an asynchronous request; its request id, or 0.
  uint32_t SendNoWait(Bytes message, bool express, uint32_t quitResult);
  void Keep(Bytes message);
  // A synchronous transfer: the reply bytes, false on failure.
  bool Transfer(std::string_view command, std::string& reply);
  void BeginOperation();
  // Keeps a reply's dwErrInfo; false, with the result, when it is not 0.
  bool ServiceAnswered(uint32_t errInfo);
  // Sends a registration and keeps what its reply gives.
  bool Register(Bytes message, uint32_t parameter);

  PrinterDataTimes m_Times;
  std::string m_strServerName;
  toollib::CMfpDevice m_Device;
  std::unique_ptr<IPCClient> m_pClient;
  std::unique_ptr<IDManager> m_pIds;
  std::deque<Bytes> m_Kept;
  Bytes m_Reply;
  std::string m_strPrnName;
  uint32_t m_dwRegValue = 0;
  uint32_t m_dwRegParam = 0;
  std::string m_strRegName;
  bool m_bSessionOpen = false;
  uint32_t m_dwSessionId = 0;
  bool m_bRegistered = false;
  uint32_t m_dwResult = 0;
  uint32_t m_dwErrInfo = 0;
  bool m_bEnding = false;
  std::chrono::steady_clock::time_point m_EndBy{};
  std::chrono::steady_clock::time_point m_NextServiceCheck{};
};

}  // namespace sentinel
