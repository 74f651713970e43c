#pragma once
// The port request queue on the service's main thread.  It turns the
// printer manager's requests into DIC requests, keeps them in arrival order
// with the tool session each belongs to, posts one at a time to the device
// worker (the next only when the previous one was answered; progress does
// not release it), routes each answer back to the printer manager with the
// PortDataId of the request it answers, and keeps the last status reply to
// tell whether the device status changed.
//
// A request the worker never answers (it could not, or it hangs in the
// device) is ended with an error answer (DIC_ERR_NO_REPLY): at once when the
// worker has finished it without an answer, else after the answer time-out
// without any sign of the worker (no message, no protocol call).  The next
// request goes only when the worker has finished the old one, so that a
// late answer is never taken for the next request's.
#include "datakeeper/cfp_control.h"
#include "datakeeper/dic_message.h"
#include "datakeeper/id_list.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace datakeeper {

class CCfplibIf;

inline constexpr uint32_t kPortDummyReadStart = 3000;
inline constexpr uint32_t kPortAnswerTimeoutMs = 120000;

// One queued request or one received answer.
class CPortDataObject {
 public:
  CPortDataObject(std::vector<uint8_t> bytes, uint32_t sessionId);
  virtual ~CPortDataObject();
  CPortDataObject(const CPortDataObject&) = delete;
  CPortDataObject& operator=(const CPortDataObject&) = delete;

  static constexpr uint32_t kSent = 0x1;
  static constexpr uint32_t kAnswered = 0x2;

  uint32_t PortDataId() const { return m_dwPortDataId; }
  uint32_t SessionId() const { return m_dwSessionId; }
  bool IsSent() const { return (m_dwState & kSent) != 0; }
  bool IsAnswered() const { return (m_dwState & kAnswered) != 0; }
  void MarkSent() { m_dwState = kSent; }
  void MarkAnswered() { m_dwState |= kAnswered; }

  const CDICMessage& Message() const { return *m_pMessage; }
  uint32_t MsgId() const { return m_pMessage->MsgId(); }
  // The dwDataId of a send request or answer, else 0.
  uint32_t ReqId() const;
  const std::vector<uint8_t>& Bytes() const { return m_vBytes; }
  // "<who> - <CPortDataObject> PortDataId=..., ReqId = ..., SessionId=..., MsgId=..."
  void Trace(const char* who) const;

 private:
  friend class CPortDataList;
  uint32_t m_dwPortDataId = 0;
  std::vector<uint8_t> m_vBytes;
  std::unique_ptr<CDICMessage> m_pMessage;
  uint32_t m_dwSessionId;
  uint32_t m_dwState = 0;
};

// The queue of requests in arrival order, each under its PortDataId.
class CPortDataList {
 public:
  // Appends the request under a new id; 0 when no id is left.
  uint32_t AddBack(std::vector<uint8_t> bytes, uint32_t sessionId);
  CPortDataObject* First();
  CPortDataObject* FirstSent();
  int Remove(uint32_t portDataId);
  int RemoveSession(uint32_t sessionId);
  int RemoveAnswered();
  void RemoveAll();
  size_t Size() const { return m_Entries.size(); }

 private:
  template <class Pred>
  int RemoveIf(Pred pred);

  std::list<std::unique_ptr<CPortDataObject>> m_Entries;
  CIdList m_Ids;
};

// What the port manager calls in the printer manager.
class CPortDataReceiver {
 public:
  virtual ~CPortDataReceiver();
  // An answer (or progress) for the request `portDataId`; `changed` tells a
  // status answer that differs from the last one.
  virtual int OnReceivePortData(uint32_t portDataId, const CPortDataObject& answer, int changed) = 0;
  // A status request failed in the protocol library: stop the polling.
  virtual void SuspendNotices() = 0;
};

// What a tool request brings to RequestSendData: its message id, session,
// request id and data (the bytes after the message head).  On success the
// request's PortDataId is kept in it, for a cancel.
struct PortToolRequest {
  uint32_t dwMsgId = 0;
  uint32_t dwSessionId = 0;
  uint32_t dwReqId = 0;
  const uint8_t* pData = nullptr;
  size_t dwDataSize = 0;
  uint32_t dwPortDataId = 0;
};

// What the printer manager and the main loop ask of it are virtual, so
// that tests serve them from a double.
class CPortManage {
 public:
  CPortManage();
  virtual ~CPortManage();
  CPortManage(const CPortManage&) = delete;
  CPortManage& operator=(const CPortManage&) = delete;

  // Starts the device worker (queues of 10 and 10 messages) on `executor`
  // (the process's when null) and returns the event it sets when it posts,
  // or null.
  virtual plat::ipc::Event* Create(CPortDataReceiver* printer, CCfplibIf* executor = nullptr);
  virtual int IsLibStarted() const;

  virtual int OpenPort(uint32_t dummyReadItvl, uint32_t sessionId, uint32_t* portDataId);
  virtual int ClosePort(uint32_t sessionId, uint32_t* portDataId);
  // `setting` 2 sets the device off-line, anything else on-line.
  virtual int SetOnOffLine(uint32_t dummyReadItvl, uint32_t sessionId, uint32_t* portDataId, uint32_t setting);
  virtual int RequestSendData(PortToolRequest& request);
  // The fax-status and power-save keys that travel with every send: a
  // 32-bit length and the text, twice.
  virtual int SetMonitorTexts(const uint8_t* block, size_t size);
  virtual void DropSessionData(uint32_t sessionId);
  virtual int CancelPortData(uint32_t portDataId);

  int SendData();
  // Takes one message from the worker and routes it; 0 when none waits.
  virtual int ReceiveData();
  int OnReceivePortData(const CPortDataObject& answer);
  int UpdateStatus(const DIC_SEND_RES_INFO_CFP& info, std::string_view reply, int* changed);
  // Ends a request the worker does not answer (see above); called once in
  // every pass of the main loop.  1 when a request was ended.
  virtual int CheckAnswerTimeout();
  void SetAnswerTimeout(uint32_t milliseconds) { m_dwAnswerTimeoutMs = milliseconds; }

  uint32_t DummyReadInterval() const { return m_dwDummyReadItvl; }
  bool InFlight() const { return m_bInFlight; }
  size_t Queued() const { return m_List.Size(); }

 private:
  using Clock = std::chrono::steady_clock;

  void LowerDummyRead(uint32_t dummyReadItvl);
  // Queues and sends a request; 0 (the entry dropped again) on failure.
  int Queue(const CDICMessageAutoBuff& request, uint32_t sessionId, uint32_t* portDataId);
  void NoteWorkerSign();

  std::unique_ptr<CCfpControl> m_pCfpControl;
  CPortDataList m_List;
  bool m_bInFlight = false;
  CPortDataReceiver* m_pPrinter = nullptr;
  // The last status answer's info and reply.
  std::unique_ptr<DIC_SEND_RES_INFO_CFP> m_pLastStatus;
  std::string m_strLastStatusReply;
  uint32_t m_dwDummyReadItvl = kPortDummyReadStart;
  std::string m_strFaxStatusKey, m_strPSaveStatusKey;

  // Watching the worker.
  uint32_t m_dwPosted = 0;
  uint64_t m_qwActivity = 0;
  Clock::time_point m_tLastSign{};
  uint32_t m_dwAnswerTimeoutMs = kPortAnswerTimeoutMs;
};

}  // namespace datakeeper
