#pragma once
// The service's side of the tool messages: one message with the client it
// came from or goes to (CIpcMsgObject), an entry of the request list that
// pairs a request with its answer, a status and the port request serving
// it (CIpcMsgListObject), and the request list itself (CIpcMsgList), kept
// in arrival order under ids that are given back when an entry goes.
//
// Reading never passes the received bytes: the data of a message are the
// bytes behind its head, up to dwDataLen, and a message whose dwDataLen
// claims more than arrived is answered as malformed.
#include "datakeeper/id_list.h"

#include <conduit/IpcMsg.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace datakeeper {

// The status bits of an entry (none: waiting).
inline constexpr uint32_t IPC_MSG_STATUS_WAITING = 0;
inline constexpr uint32_t IPC_MSG_STATUS_EXECUTING = 0x1;
inline constexpr uint32_t IPC_MSG_STATUS_EXECUTED = 0x2;
inline constexpr uint32_t IPC_MSG_STATUS_EXEC_ERROR = 0x4;
inline constexpr uint32_t IPC_MSG_STATUS_SEND_ERROR = 0x8;
inline constexpr uint32_t IPC_MSG_STATUS_SENT = 0x10;
inline constexpr uint32_t IPC_MSG_STATUS_INVALID_MSG = 0x80000000;

// The name of a message id ("MSG_ID_CON_START_REQ"), "Unknown" for others.
const char* IpcMsgName(uint32_t msgId);
// The status bits by name, joined by "| ".
std::string IpcMsgStatusText(uint32_t status);

class CIpcMsgObject {
 public:
  CIpcMsgObject();
  virtual ~CIpcMsgObject();
  CIpcMsgObject(const CIpcMsgObject&) = delete;
  CIpcMsgObject& operator=(const CIpcMsgObject&) = delete;

  // Takes over received bytes when they hold a valid message; else frees
  // them.  1 when kept.
  int Attach(std::unique_ptr<uint8_t[]> bytes, uint32_t length, uint32_t clientId);
  int Copy(const void* bytes, uint32_t length, uint32_t clientId);
  // A head for an answer or a request of the service's own, with `dataLen`
  // zero data bytes behind it to fill in.  0 when memory runs out.
  int Build(uint32_t clientId, uint32_t sessionId, uint32_t msgId, uint32_t reqId, uint16_t fromKind,
            uint16_t toKind, uint32_t dataLen);
  void Free();

  bool IsEmpty() const { return !m_pbyBytes; }
  const uint8_t* Bytes() const { return m_pbyBytes.get(); }
  uint32_t Length() const { return m_dwLength; }
  uint32_t ClientId() const { return m_dwClientId; }
  IPC_MSG_HEAD Head() const;
  uint32_t SessionId() const { return Head().dwSessionId; }
  uint32_t MsgId() const { return Head().dwMsgId; }
  uint32_t ReqId() const { return Head().dwReqId; }
  uint16_t FromKind() const { return Head().wFromKind; }
  uint16_t ToKind() const { return Head().wToKind; }
  uint32_t DataLen() const { return Head().dwDataLen; }
  // Whether dwDataLen stays within the bytes that arrived.
  bool DataLenFits() const { return m_pbyBytes && DataLen() <= m_dwLength - IPC_MSG_HEAD_SIZE; }
  // The data (null when dwDataLen is 0) and how many of its bytes are there.
  const uint8_t* Data() const;
  uint8_t* Data();
  uint32_t DataSize() const;
  // Copies the record at the start of the data; false when the data are
  // shorter.
  template <class Record>
  bool Read(Record& record) const {
    if (DataSize() < sizeof(Record)) return false;
    std::memcpy(&record, Data(), sizeof(Record));
    return true;
  }
  // Writes a record (and tail bytes) at the start of the data, within the
  // data length; false when they do not fit.
  template <class Record>
  bool Write(const Record& record, const void* tail = nullptr, size_t tailSize = 0) {
    if (DataSize() < sizeof(Record) || DataSize() - sizeof(Record) < tailSize) return false;
    std::memcpy(Data(), &record, sizeof(Record));
    if (tailSize) std::memcpy(Data() + sizeof(Record), tail, tailSize);
    return true;
  }

  // Traces the head and the result words, never the data:
  // "<prefix><CIpcMsgObject> SessionID=%d, MsgId=%s, ReqId=%d..."
  void Dump(const char* prefix) const;

 private:
  std::unique_ptr<uint8_t[]> m_pbyBytes;
  uint32_t m_dwLength = 0;
  uint32_t m_dwClientId = 0;
};

class CIpcMsgListObject {
 public:
  CIpcMsgListObject();
  virtual ~CIpcMsgListObject();

  CIpcMsgObject& Request() { return m_Request; }
  const CIpcMsgObject& Request() const { return m_Request; }
  CIpcMsgObject& Answer() { return m_Answer; }
  const CIpcMsgObject& Answer() const { return m_Answer; }
  // The request's session, or the answer's when there is no request.
  uint32_t SessionId() const;

  uint32_t Status() const { return m_dwStatus; }
  bool Has(uint32_t bits) const { return (m_dwStatus & bits) != 0; }
  bool IsWaiting() const { return m_dwStatus == IPC_MSG_STATUS_WAITING; }
  void SetStatus(uint32_t status) { m_dwStatus = status; }
  void AddStatus(uint32_t bits) { m_dwStatus |= bits; }
  void ClearStatus(uint32_t bits) { m_dwStatus &= ~bits; }

  uint32_t PortDataId() const { return m_dwPortDataId; }
  void SetPortDataId(uint32_t id) { m_dwPortDataId = id; }

  // Builds the answer's head from the request's (its client, session and
  // request id; from the service to the request's sender) with `dataLen`
  // zero data bytes.  0 without a request or memory.
  int BuildAnswer(uint32_t answerId, uint32_t dataLen);
  // The answer built: the entry becomes executed.
  template <class Record>
  int SetAnswer(uint32_t answerId, const Record& record, const void* tail = nullptr, size_t tailSize = 0) {
    if (!BuildAnswer(answerId, static_cast<uint32_t>(sizeof(Record) + tailSize)) ||
        !m_Answer.Write(record, tail, tailSize))
      return 0;
    m_dwStatus = IPC_MSG_STATUS_EXECUTED;
    return 1;
  }

 private:
  CIpcMsgObject m_Request;
  CIpcMsgObject m_Answer;
  uint32_t m_dwStatus = IPC_MSG_STATUS_WAITING;
  uint32_t m_dwPortDataId = 0;
};

class CIpcMsgList {
 public:
  CIpcMsgList();
  virtual ~CIpcMsgList();
  CIpcMsgList(const CIpcMsgList&) = delete;
  CIpcMsgList& operator=(const CIpcMsgList&) = delete;

  // Appends an entry for received bytes; the entry id, 0 when the message
  // is not valid (it is freed) or no id or memory is left.
  uint32_t Add(std::unique_ptr<uint8_t[]> bytes, uint32_t length, uint32_t clientId);
  uint32_t Add(std::unique_ptr<CIpcMsgListObject> entry);
  int Remove(uint32_t entryId);
  int Remove(const CIpcMsgListObject& entry);
  // Removes every entry of the session but `keep`; how many went.
  int RemoveSession(uint32_t sessionId, const CIpcMsgListObject* keep);
  CIpcMsgListObject* FirstWaiting();
  CIpcMsgListObject* FindPortData(uint32_t portDataId);
  // The entry of (session, message id, request id) sent by `clientId`,
  // other than `except`.
  CIpcMsgListObject* Find(uint32_t sessionId, uint32_t msgId, uint32_t reqId, uint32_t clientId,
                          const CIpcMsgListObject* except = nullptr);
  size_t Count() const { return m_Entries.size(); }
  // Removes the entries with any of `bits`; how many went.
  int RemoveWith(uint32_t bits);
  void ClearStatusOfAll(uint32_t bits);
  void RemoveAll();
  // "<CIpcMsgList>size = %d", then one line per entry.
  void Dump() const;

  template <class F>
  void ForEach(F&& f) {
    for (auto& node : m_Entries) f(*node.entry);
  }

 private:
  struct Node {
    uint32_t id;
    std::unique_ptr<CIpcMsgListObject> entry;
  };
  template <class Pred>
  int RemoveIf(Pred pred);

  std::list<Node> m_Entries;
  CIdList m_Ids;
};

}  // namespace datakeeper
