#pragma once
// The keeper of the one device the service serves.  It names the device
// for the tools (szPrnName: the computer name and "0001"), counts their
// registrations, checks every device request (data length, the whole
// device name, the off-line lock), turns it into a port request and builds
// the answer when the port's reply comes.  It also runs the status
// monitoring: every monitoring interval it asks the device for its status
// and sends the status monitor a notice when the status differs from the
// last one (and the first time).  The off-line lock belongs to the client
// that set the device off-line until it sets it on-line again.
//
// Registrations count when the device has accepted them: a registration
// whose port open fails leaves the count as it was, and the name goes again
// when no registration holds it.
#include "datakeeper/ipc_msg.h"
#include "datakeeper/port_manage.h"

#include <cstdint>
#include <functional>

namespace datakeeper {

inline constexpr uint32_t kNoticeReqIdStart = 20000;
inline constexpr uint32_t kProgressReqIdStart = 50000;
// The monitoring interval at start and the least one in force, so that the
// status is never asked in every pass of the main loop.
inline constexpr uint32_t kMonitorIntervalFloorMs = 1000;

class CPrinterManage : public CPortDataReceiver {
 public:
  CPrinterManage();
  ~CPrinterManage() override;

  int SetMsgList(CIpcMsgList* list);
  int SetPortManage(CPortManage* port);
  // The system time as a FILETIME (100 ns units); tests set their own clock.
  void SetClock(std::function<uint64_t()> now) { m_fnNow = std::move(now); }

  // A waiting device request (ids 16 to 128 of the protocol).
  void OnRequest(CIpcMsgListObject& entry);
  // Has the port forget the pending port request of an entry that is being
  // withdrawn; 1 when it had one.
  int OnSendMsgCancelReq(CIpcMsgListObject& target);
  void DropSessionData(uint32_t sessionId);
  int OnReceivePortData(uint32_t portDataId, const CPortDataObject& answer, int changed) override;
  void SuspendNotices() override;
  // Once per pass of the main loop: builds a status-notice request when one
  // is due.
  void StatusTick();

  // DIC result words to dwErrInfo.
  static uint32_t GetAppMsgErrFromDicErr(uint32_t dicError);
  static uint32_t GetPrnRegError(uint32_t dicError);
  static uint32_t GetPrnDelError(uint32_t dicError);
  static uint32_t GetSendError(uint32_t dicError);  // send and on/off-line replies

  // State, for tests and traces.
  const char* PrnName() const { return m_szPrnName; }
  int32_t RegistrationCount() const { return m_nRegCount; }
  uint32_t MonitorInterval() const { return m_dwMonItvl; }
  bool Monitoring() const { return m_bMonitoring; }
  bool NoticesSuspended() const { return m_bSuspended; }
  bool OffLineLocked() const { return m_bOffLineLock; }

 private:
  // The common checks of a device request: 0 when passed, else the error.
  uint32_t Check(const CIpcMsgListObject& entry, size_t minimum, bool lock) const;
  bool NameMatches(const uint8_t* field) const;
  bool LockAllows(uint32_t clientId) const { return !m_bOffLineLock || clientId == m_dwLockOwner; }
  void MakeName();
  // Clears the name when no registration holds it or waits for it.
  void ForgetNameIfUnused(const CIpcMsgListObject* answering);
  // Hands a send request to the port: executing, or retried next pass.
  void RequestSend(CIpcMsgListObject& entry);

  void OnRegister(CIpcMsgListObject& entry);
  void OnDeregister(CIpcMsgListObject& entry);
  void OnTransfer(CIpcMsgListObject& entry);
  void OnMonitorInterval(CIpcMsgListObject& entry);
  void OnMonitorStart(CIpcMsgListObject& entry);
  void OnMonitorEnd(CIpcMsgListObject& entry);
  void OnStatusGet(CIpcMsgListObject& entry);
  void OnStatusNotice(CIpcMsgListObject& entry);
  void OnOnOffLine(CIpcMsgListObject& entry);
  void OnProgress(CIpcMsgListObject& transfer, const DIC_SEND_PROGRESS_INFO_CFP& progress);

  // The answers, each in its layout; a failure to build one leaves the
  // entry to be handled again next pass.
  void AnswerRegistration(CIpcMsgListObject& entry, uint32_t err, uint32_t registered);
  void AnswerNamed(CIpcMsgListObject& entry, uint32_t answerId, uint32_t err);
  void AnswerTransfer(CIpcMsgListObject& entry, uint32_t err, std::string_view reply);
  void AnswerInterval(CIpcMsgListObject& entry, uint32_t err, uint32_t setResult);
  void AnswerStatus(CIpcMsgListObject& entry, uint32_t answerId, uint32_t err, std::string_view reply);
  void AnswerOnOffLine(CIpcMsgListObject& entry, uint32_t err);
  void Finish(CIpcMsgListObject& entry, int built);

  CIpcMsgList* m_pMsgList = nullptr;
  CPortManage* m_pPortManage = nullptr;
  uint32_t m_dwDummyReadItvl = 0;
  int32_t m_nRegCount = 0;
  char m_szPrnName[IPC_PRN_NAME_SIZE] = {};
  uint32_t m_dwRegistered = 0;
  bool m_bNoticeOwed = false;  // from monitoring start to its first notice
  uint32_t m_dwMonItvl = kMonitorIntervalFloorMs;
  bool m_bMonitoring = false;
  bool m_bSuspended = false;
  bool m_bStatusPending = false;
  uint64_t m_qwLastNotice = 0;
  uint32_t m_dwMonitorSession = 0;
  uint32_t m_dwMonitorClient = 0;
  bool m_bOffLineLock = false;
  uint32_t m_dwLockOwner = 0;
  uint32_t m_dwNextNoticeReqId = kNoticeReqIdStart;
  uint32_t m_dwNextProgressReqId = kProgressReqIdStart;
  std::function<uint64_t()> m_fnNow;
};

}  // namespace datakeeper
