#pragma once
// The setting tools' session with the device data service: a Conduit
// client of its server that opens a session, registers the configured
// device, carries "@MFP" commands over the device's direct channel and
// switches the device on- and offline.  Every wait runs on the
// user-interface thread in rounds of about two seconds (a 1000 ms receive
// wait and plat::ui::pumpMessages), so windows stay painted but take no
// input.  Failures are logged and shown in message boxes with the texts
// of MFPSETCM.CFG [ErrorMessage]; those that may pass offer Retry.
#include <toollib/mfp_device.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IPCClient;

namespace toollib {

class CMfpLog;

// The 21-byte device name the service gives a registration (not
// necessarily NUL-terminated inside the 21).
class CMfpPrnName {
 public:
  static constexpr size_t kSize = 21;
  CMfpPrnName() { Clear(); }
  virtual ~CMfpPrnName() = default;
  void Set(const void* bytes);
  size_t GetSize() const { return kSize; }
  const char* GetData() const { return bytes_.data(); }
  bool IsAllLineFeeds() const;
  bool Equals(const CMfpPrnName& other) const { return bytes_ == other.bytes_; }
  void Clear() { bytes_.fill(0); }

 private:
  std::array<char, kSize> bytes_;
};

// Session result codes.
inline constexpr int kMfpOk = 0;
inline constexpr int kMfpSendFailed = 2;
inline constexpr int kMfpNoReply = 3;
inline constexpr int kMfpBadReply = 4;  // a reply with a wrong fixed word or a wrong size;
inline constexpr int kMfpBadFirstWord = 5;
inline constexpr int kMfpBadRegKind = 6;
inline constexpr int kMfpDeviceCode = 7;
// The service ended while a request waited for its answer.
inline constexpr int kMfpServiceStopped = 8;
inline constexpr int kMfpServiceError = 0x10000;
inline constexpr int kMfpUnknownObject = 0x50000;

// Location codes of the reports.
inline constexpr int kLocConnect = 1, kLocConStart = 2, kLocPrnReg = 3, kLocInfoId = 4;
inline constexpr int kLocListPrint = 4097, kLocOnOffLine = 4097, kLocJournal = 4098, kLocBinList = 4099;
inline constexpr int kLocBinUpload = 4100, kLocBinDownload = 4101, kLocTextUpload = 4102;
inline constexpr int kLocTextDownload = 4103, kLocTextList = 4104;

// Indexes of the sixteen connection error texts (MFPSETCM.CFG
// [ErrorMessage] ConnectClass1 ... ConnectClassUnSupport, in that order).
enum MfpMessage {
  kMsgClass1, kMsgClass2Printer, kMsgClass2Scanner, kMsgClass2Fax, kMsgClass2Status, kMsgClass2SetupIn,
  kMsgClass2SetupOut, kMsgClass2Other, kMsgClass3, kMsgClass4, kMsgClass5, kMsgClass6, kMsgReceiveCode,
  kMsgOnline, kMsgOffline, kMsgUnSupport, kMsgCount
};

class CMfpSession {
 public:
  // Seconds since the epoch; the request-id base is its local time of day.
  using Clock = std::function<std::time_t()>;
  // (done, total): a negative value leaves that figure as it was.
  using Progress = std::function<void(int done, int total)>;

  explicit CMfpSession(const Clock& clock = {});
  virtual ~CMfpSession();
  CMfpSession(const CMfpSession&) = delete;
  CMfpSession& operator=(const CMfpSession&) = delete;

  // Set before Open.
  void SetLog(CMfpLog* log) { log_ = log; }
  void SetMessages(const std::vector<std::string>& texts);
  void SetTitle(const std::string& title) { title_ = title; }
  void SetPrnRegParam(uint32_t value) { regParam_ = value; }
  void SetBufferSize(uint32_t kilobytes) { mapSize_ = kilobytes * 1024; }
  // Minutes, each 30 rounds of 2000 ms.
  void SetReceiveTimeOut(int minutes, int binaryMinutes);
  void SetProgress(Progress progress) { progress_ = std::move(progress); }
  // The server the session connects to (the device data service's).
  void SetServerName(const std::string& name) { serverName_ = name; }

  // The configured device (the registry list below the base key).
  void SetDeviceName(const std::string& name) { deviceName_ = name; }
  void SetRegKey(const std::string& baseKey) { regKey_ = baseKey; }
  // Reads the device entry; a network device needs a valid dotted address.
  bool ReadDevice();
  CMfpDevice GetDevice() const { return device_; }

  // 0 registered; 1 a step failed and the user chose Retry (closed, call
  // again); -1 failure; -10 the device does not answer.
  int Open();
  // 0 when there was no client, else 1.
  int Close();
  // The service this session is connected to has stopped: the session lets
  // go of its channels at once (without asking the service anything), so
  // that a service started again can make its own; the next command opens
  // the session again.  True when it let go.  Not during an exchange.
  bool LetGoOfStoppedService();
  // True while an exchange with the service waits.
  bool Busy() const { return busy_ > 0; }
  // True while the session's own report box (ShowWarning, AskRetry) is
  // open: the exchange waits on its user then, not on the service.
  bool AskingUser() const { return asking_ > 0; }
  // True once LetGoOfStoppedService let go and no command opened it again.
  bool LetGo() const { return letGo_; }
  // A session let go of its stopped service opens again, without a box,
  // once the service runs: true when it is open again.  Not during an
  // exchange.
  bool ReopenWhenServiceRuns();

  // One transfer over the direct channel: mode 0 read, 1 write, plus 0x10
  // for a binary payload.  On success `reply` holds the reply bytes and a
  // trailing zero (`replyLength` without it).
  int DCTransfer(int mode, const void* command, size_t length, std::vector<char>& reply, size_t& replyLength,
                 bool binaryWait);
  int SetOnOffLine(bool online);
  // Retrying form: 1 online, 0 offline, -1 failure.
  int SetOnOffLine(bool online, bool reportAll);

  // The "@MFP" commands: one attempt each, returning a result code.
  int InfoID();
  int DCTListPrint(const std::string& list);
  int DCTJournal(const std::string& object, std::vector<std::string>& lines);
  int DCTBinList(std::vector<std::string>& lines);
  int DCTBinUpload(const std::string& object, std::vector<uint8_t>& data);
  int DCTBinDownload(std::string& object, const void* data, size_t length);
  int DCTTextUpload(const std::string& object, std::vector<std::string>& lines);
  int DCTTextDownload(const std::string& object, const std::vector<std::string>& lines);
  int DCTTextList(std::vector<std::string>& lines);
  // Retrying forms: 1 success, 0 failure (-1 for a text upload of an object
  // the device does not know).
  int InfoIDRetry();
  int DCTListPrintRetry(const std::string& list);
  int DCTJournalRetry(const std::string& object, std::vector<std::string>& lines);
  int DCTBinListRetry(std::vector<std::string>& lines);
  int DCTBinUploadRetry(const std::string& object, std::vector<uint8_t>& data);
  int DCTBinDownloadRetry(std::string& object, const void* data, size_t length);
  int DCTTextUploadRetry(const std::string& object, std::vector<std::string>& lines);
  int DCTTextDownloadRetry(const std::string& object, const std::vector<std::string>& lines);
  int DCTTextListRetry(std::vector<std::string>& lines);

  // 1 "M0000", -1 "UNDEF", 0 any other code or none (logged).
  int CheckCode(std::string_view reply, const std::string& operation);

  // The reports: 1 when the user chose Retry.
  int ReportError(int result, uint32_t errorWord, int location);
  int ReportServiceError(uint32_t errorWord, int location);
  void ShowWarning(const std::string& text);
  int AskRetry(const std::string& text);

  // The ids of requests in flight, 100 from the base.  A reply frees its
  // id; one that never came keeps it (a late reply is then known and
  // dropped) until the channels close or are let go: no reply can come
  // on new ones, and every id is free again.
  uint32_t NewReqID();
  void FreeReqID(uint32_t id);

  const std::string& DeviceId() const { return deviceId_; }
  const std::string& LastCode() const { return lastCode_; }
  uint32_t LastErrorWord() const { return lastError_; }
  uint32_t SessionId() const { return sessionId_; }
  const CMfpPrnName& PrnName() const { return prnName_; }
  int ReceiveRounds() const { return rounds_; }
  int BinaryReceiveRounds() const { return binaryRounds_; }
  const std::vector<uint32_t>& RequestIdsInUse() const { return ids_; }

 private:
  std::vector<uint8_t> MakeMessage(uint32_t msgId, uint32_t reqId, const void* data, size_t length) const;
  int SendMsg(const std::vector<uint8_t>& message, bool express = false);
  bool RecvMsg(std::vector<uint8_t>& message, int rounds);
  void PumpMessages();
  // Sends one step's request and waits for the reply with its request id.
  int Exchange(uint32_t msgId, const void* data, size_t length, std::vector<uint8_t>& reply, bool express = false);
  int ConStart();
  int PrnReg();
  int PrnDel();
  int ConEnd();
  int Command(int mode, const std::string& command, std::string& reply, bool binaryWait = false);
  int Retrying(int location, const std::function<int()>& attempt);
  std::string Text(MfpMessage index) const;
  std::string Class5(int location, int sub) const;
  void Log(const std::string& text);
  void Log(const std::string& key, const std::string& text);

  // A session let go of a stopped service opens again; 0 when it is open.
  int Reopen();
  // Lets go of the channels without a word to the service.
  void LetGoOfChannels(const char* why);
  // True once the service this session was opened with has ended and
  // nothing it sent is left unread: the channels are let go (nothing will
  // answer on them) and the wait for an answer ends at once instead of
  // running out its minutes.
  bool ServiceEnded();
  // A message waits in the receiving channel (it is left there).
  bool MessageWaits();

  std::unique_ptr<IPCClient> client_;
  std::string serverName_;
  std::string deviceId_;
  std::string regKey_, deviceName_;
  CMfpDevice device_;
  uint32_t address_ = 0;
  std::vector<uint32_t> ids_;
  uint32_t idBase_ = 0;
  uint32_t sessionId_ = 0;
  CMfpPrnName prnName_;
  CMfpLog* log_ = nullptr;
  uint32_t regParam_ = 0;
  uint32_t mapSize_ = 0;
  int rounds_ = 0, binaryRounds_ = 0;
  bool connected_ = false, started_ = false, registered_ = false;
  bool letGo_ = false;
  // The service announced its readiness when the session opened, so that
  // its end can be told during a wait.
  bool watchService_ = false;
  std::chrono::steady_clock::time_point nextServiceLook_{};
  bool quiet_ = false;  // reports are logged only
  int busy_ = 0;
  int asking_ = 0;
  Progress progress_;
  std::vector<std::string> texts_;
  std::string title_;
  uint32_t lastError_ = 0;
  std::string lastCode_;
};

// True while the device data service runs (its readiness event is set).
bool MfpServiceRuns();

// A name that may go into a command line as it stands: not empty, and no
// carriage return, line feed, escape or blank that would end the command
// or start another.
bool MfpIsCommandWord(std::string_view name);

}  // namespace toollib
