#pragma once
// The tool message protocol between the setting tools, the status monitor
// and the device data service.  Each message travels whole as one Conduit
// message: the 28-byte IPC_MSG_HEAD, then dwDataLen data bytes.  Everything
// is little-endian and packed; the data records below give each message's
// fixed part (a u32 after the 21-byte device name sits at data offset 21),
// and a variable tail follows where a record says so.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little, "tool messages are laid out little-endian");

inline constexpr char IPC_MSG_SIGNATURE[8] = {'R', 'Q', 'T', 'N', 'M', 'M', 'F', 'D'};

// The named manual-reset event that the service sets while it serves (a
// tool waits on it before it connects to IPC_SERVER_NAME).
inline constexpr const char* INPROCESS_EVENT_NAME = "RQTN.Telvora.Multifunction.DataKeeper.InProcess";

#pragma pack(push, 1)
struct IPC_MSG_HEAD {
  char szSignature[8];  // IPC_MSG_SIGNATURE, no terminator
  uint32_t dwSessionId;
  uint32_t dwMsgId;
  uint32_t dwReqId;
  uint16_t wFromKind;
  uint16_t wToKind;
  uint32_t dwDataLen;
};
#pragma pack(pop)
inline constexpr size_t IPC_MSG_HEAD_SIZE = 28;
static_assert(sizeof(IPC_MSG_HEAD) == IPC_MSG_HEAD_SIZE);

// Kinds of sender and receiver.  A tool's request carries its own kind and
// KIND_DATA_SERVICE; an answer KIND_DATA_SERVICE and the requester's kind.
inline constexpr uint16_t KIND_STATUS_MONITOR = 1;
inline constexpr uint16_t KIND_DATA_SERVICE = 3;
inline constexpr uint16_t KIND_SETTING_TOOL = 16;

// Message ids.
inline constexpr uint32_t MSG_ID_CON_START_REQ = 1;
inline constexpr uint32_t MSG_ID_CON_START_RES = 2;
inline constexpr uint32_t MSG_ID_CON_END_REQ = 3;
inline constexpr uint32_t MSG_ID_CON_END_RES = 4;
inline constexpr uint32_t MSG_ID_PRN_REG_REQ = 16;
inline constexpr uint32_t MSG_ID_PRN_REG_RES = 17;
inline constexpr uint32_t MSG_ID_PRN_DEL_REQ = 18;
inline constexpr uint32_t MSG_ID_PRN_DEL_RES = 19;
inline constexpr uint32_t MSG_ID_PRN_DCTRANSFER_REQ = 32;
inline constexpr uint32_t MSG_ID_PRN_DCTRANSFER_RES = 33;
inline constexpr uint32_t MSG_ID_PRN_DCTRANSFER_PROG = 34;
inline constexpr uint32_t MSG_ID_PRN_MON_ITVL_SET_REQ = 48;
inline constexpr uint32_t MSG_ID_PRN_MON_ITVL_SET_RES = 49;
inline constexpr uint32_t MSG_ID_PRN_MON_START_REQ = 64;
inline constexpr uint32_t MSG_ID_PRN_MON_START_RES = 65;
inline constexpr uint32_t MSG_ID_PRN_MON_END_REQ = 66;
inline constexpr uint32_t MSG_ID_PRN_MON_END_RES = 67;
inline constexpr uint32_t MSG_ID_PRN_STAT_GET_REQ = 80;
inline constexpr uint32_t MSG_ID_PRN_STAT_GET_RES = 81;
inline constexpr uint32_t MSG_ID_PRN_STAT_CNG_NOTICE = 96;
inline constexpr uint32_t MSG_ID_PRN_ONOFFLINE_SET_REQ = 128;
inline constexpr uint32_t MSG_ID_PRN_ONOFFLINE_SET_RES = 129;
inline constexpr uint32_t MSG_ID_UN_SUPPORT_MSG_RES = 0x10000000;
inline constexpr uint32_t MSG_ID_SEND_MSG_CANCEL_REQ = 0x10000010;
inline constexpr uint32_t MSG_ID_SEND_MSG_CANCEL_RES = 0x10000011;

// Fixed words of the records.
inline constexpr uint32_t IPC_CON_KIND = 1;
inline constexpr uint32_t IPC_CON_VERSION = 0x10000;
inline constexpr uint32_t IPC_PRN_KIND_LOCAL = 1;
inline constexpr uint32_t IPC_PRN_KIND_NETWORK = 2;
// dwRegistered of a registration answer to a network device's request: the
// mark the tools check for that kind (no network device is served).
inline constexpr uint32_t IPC_PRN_REG_NETWORK_MARK = 0x10000;
inline constexpr uint32_t IPC_PRN_COUNT = 1;
inline constexpr uint32_t IPC_ONOFF_ONLINE = 1;
inline constexpr uint32_t IPC_ONOFF_OFFLINE = 2;
inline constexpr uint32_t IPC_ONOFF_RES = 2;  // dwOnOffRes of every answer
inline constexpr uint32_t IPC_ITVL_SET = 0;   // the last word of MON_ITVL_SET_RES
inline constexpr uint32_t IPC_ITVL_NOT_SET = 0xFFFFFFFF;
// dwTransferType: the open type in the low four bits, IPC_TRANSFER_BINARY
// in bits 4 to 7 for a binary payload.
inline constexpr uint32_t IPC_TRANSFER_READ = 2;
inline constexpr uint32_t IPC_TRANSFER_WRITE = 3;
inline constexpr uint32_t IPC_TRANSFER_BINARY = 0x10;
// DType of a progress message.
inline constexpr uint32_t IPC_PROG_DTYPE_TEXT = 0x20000;
inline constexpr uint32_t IPC_PROG_DTYPE_BINARY = 0x10000;

inline constexpr size_t IPC_PRN_NAME_SIZE = 21;  // up to 20 characters and a zero
inline constexpr size_t IPC_PRN_INFO_SIZE = 256;

// dwErrInfo, the result word of the service's answers (also Err of the
// progress message).
inline constexpr uint32_t IPC_ERR_SUCCESS = 0;
inline constexpr uint32_t IPC_ERR_BAD_REQUEST = 2;       // malformed, or could not be carried out
inline constexpr uint32_t IPC_ERR_PRN_NAME = 3;          // szPrnName is not the registered name
inline constexpr uint32_t IPC_ERR_VERSION = 4;           // dwVersion is not IPC_CON_VERSION
inline constexpr uint32_t IPC_ERR_SESSION = 5;           // the session is not the sender's
inline constexpr uint32_t IPC_ERR_NOT_FOUND = 7;         // the request to withdraw was not found
inline constexpr uint32_t IPC_ERR_NO_SESSION_ID = 8;
inline constexpr uint32_t IPC_ERR_REG_REFUSED = 9;       // szPrnInfo not empty, or the port not opened
inline constexpr uint32_t IPC_ERR_LIB_START = 0x10000;   // the device library could not be started
inline constexpr uint32_t IPC_ERR_BUSY = 0x20000;
inline constexpr uint32_t IPC_ERR_BUSY_PRINTER = 0x20001;
inline constexpr uint32_t IPC_ERR_BUSY_SCANNER = 0x20002;
inline constexpr uint32_t IPC_ERR_BUSY_FAX = 0x20003;
inline constexpr uint32_t IPC_ERR_BUSY_STATUS = 0x20004;
inline constexpr uint32_t IPC_ERR_BUSY_DOWNLOAD = 0x20005;
inline constexpr uint32_t IPC_ERR_BUSY_UPLOAD = 0x20006;
inline constexpr uint32_t IPC_ERR_DEVICE = 0x30000;      // any other device failure
inline constexpr uint32_t IPC_ERR_NO_ANSWER = 0x40000;   // the device did not answer
inline constexpr uint32_t IPC_ERR_UNSUPPORTED = 0x50000; // not supported by the device
inline constexpr uint32_t IPC_ERR_OFFLINE = 0x100000;    // set off-line by another client
inline constexpr uint32_t IPC_ERR_ONLINE = 0x100001;     // on-line asked while on-line

// The data records.
#pragma pack(push, 1)
struct IPC_CON_START_REQ {
  uint32_t dwConKind;  // IPC_CON_KIND
  uint32_t dwVersion;  // IPC_CON_VERSION
};
struct IPC_CON_START_RES {
  uint32_t dwConKind;  // 1
  uint32_t dwVersion;  // 0x10000
  uint32_t dwSessionId;  // 0 on error
  uint32_t dwErrInfo;
};
struct IPC_CON_END_REQ {
  uint8_t byUnused;
};
// CON_END_RES and SEND_MSG_CANCEL_RES.
struct IPC_ERR_RES {
  uint32_t dwErrInfo;
};
// The network address (u32, network byte order) follows a kind-2 request.
struct IPC_PRN_REG_REQ {
  uint32_t dwPrnKind;
  char szPrnInfo[IPC_PRN_INFO_SIZE];  // must be empty
  uint32_t dwDummyReadItvl;           // milliseconds; 0 keeps the current one
};
struct IPC_PRN_REG_RES {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwRegistered;
  uint32_t dwErrInfo;
};
// PRN_DEL_REQ and PRN_MON_END_REQ.
struct IPC_PRN_NAME_REQ {
  char szPrnName[IPC_PRN_NAME_SIZE];
};
// PRN_DEL_RES, PRN_MON_START_RES and PRN_MON_END_RES.
struct IPC_PRN_NAME_RES {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwErrInfo;
};
// dwCmdLen command bytes follow.
struct IPC_PRN_DCTRANSFER_REQ {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwTransferType;
  uint32_t dwCmdLen;
};
// dwResLen reply bytes follow.
struct IPC_PRN_DCTRANSFER_RES {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwErrInfo;
  uint32_t dwResLen;
};
struct IPC_PRN_DCTRANSFER_PROG {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t Err;
  uint32_t DType;
  uint32_t ResBLen;
  uint32_t ResTLen;
  uint32_t Written;
  uint32_t Read;
};
// wItemCount items follow, each a u16 length and its bytes.
struct IPC_PRN_MON_ITVL_SET_REQ {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwPrnCount;  // IPC_PRN_COUNT
  uint32_t dwMonItvl;   // milliseconds
  uint16_t wItemCount;
};
struct IPC_PRN_MON_ITVL_SET_RES {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwErrInfo;
  uint32_t dwPrnCount;  // 1
  uint32_t dwMonItvl;   // the interval in force
  uint32_t dwSetResult; // IPC_ITVL_SET or IPC_ITVL_NOT_SET
};
// Two counted texts follow, each a u32 length and its bytes: the fax
// status code and the power-save status code.
struct IPC_PRN_MON_START_REQ {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwPrnCount;
};
struct IPC_PRN_STAT_GET_REQ {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwReserved;  // 0
};
// PRN_STAT_GET_RES and PRN_STAT_CNG_NOTICE; dwStatusLen status reply bytes
// follow.
struct IPC_PRN_STAT_RES {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwPrnCount;  // 1
  uint32_t dwErrInfo;
  uint32_t dwStatusLen;
};
struct IPC_PRN_ONOFFLINE_SET_REQ {
  char szPrnName[IPC_PRN_NAME_SIZE];
  uint32_t dwOnOffReq;  // IPC_ONOFF_ONLINE or IPC_ONOFF_OFFLINE
};
struct IPC_PRN_ONOFFLINE_SET_RES {
  uint32_t dwOnOffRes;  // IPC_ONOFF_RES
  uint32_t dwErrInfo;
};
struct IPC_UN_SUPPORT_MSG_RES {
  uint32_t dwMsgId;  // the request's
};
struct IPC_SEND_MSG_CANCEL_REQ {
  uint32_t dwMsgId;  // of the request to withdraw, in the sender's own session
  uint32_t dwReqId;
};
#pragma pack(pop)

static_assert(sizeof(IPC_CON_START_REQ) == 8 && sizeof(IPC_CON_START_RES) == 16);
static_assert(sizeof(IPC_PRN_REG_REQ) == 264 && sizeof(IPC_PRN_REG_RES) == 29);
static_assert(sizeof(IPC_PRN_NAME_REQ) == 21 && sizeof(IPC_PRN_NAME_RES) == 25);
static_assert(sizeof(IPC_PRN_DCTRANSFER_REQ) == 29 && sizeof(IPC_PRN_DCTRANSFER_RES) == 29);
static_assert(sizeof(IPC_PRN_DCTRANSFER_PROG) == 45);
static_assert(sizeof(IPC_PRN_MON_ITVL_SET_REQ) == 31 && sizeof(IPC_PRN_MON_ITVL_SET_RES) == 37);
static_assert(sizeof(IPC_PRN_MON_START_REQ) == 25 && sizeof(IPC_PRN_STAT_GET_REQ) == 25);
static_assert(sizeof(IPC_PRN_STAT_RES) == 33 && sizeof(IPC_PRN_ONOFFLINE_SET_REQ) == 25);
static_assert(sizeof(IPC_PRN_ONOFFLINE_SET_RES) == 8 && sizeof(IPC_SEND_MSG_CANCEL_REQ) == 8);

// Whether `bytes` hold a message: at least the head, and the signature.
inline bool IpcMsgIsValid(const void* bytes, size_t length) {
  return bytes && length >= IPC_MSG_HEAD_SIZE && std::memcmp(bytes, IPC_MSG_SIGNATURE, sizeof IPC_MSG_SIGNATURE) == 0;
}

// A head with the signature.
inline IPC_MSG_HEAD IpcMsgHead(uint32_t sessionId, uint32_t msgId, uint32_t reqId, uint16_t fromKind,
                               uint16_t toKind, uint32_t dataLen) {
  IPC_MSG_HEAD head;
  std::memcpy(head.szSignature, IPC_MSG_SIGNATURE, sizeof head.szSignature);
  head.dwSessionId = sessionId;
  head.dwMsgId = msgId;
  head.dwReqId = reqId;
  head.wFromKind = fromKind;
  head.wToKind = toKind;
  head.dwDataLen = dataLen;
  return head;
}

// A whole message: the head, the record and the tail bytes.
template <class Record>
std::vector<uint8_t> IpcMsgBuild(uint32_t sessionId, uint32_t msgId, uint32_t reqId, uint16_t fromKind,
                                 uint16_t toKind, const Record& record, const void* tail = nullptr,
                                 size_t tailSize = 0) {
  const IPC_MSG_HEAD head =
      IpcMsgHead(sessionId, msgId, reqId, fromKind, toKind, static_cast<uint32_t>(sizeof(Record) + tailSize));
  std::vector<uint8_t> out(IPC_MSG_HEAD_SIZE + head.dwDataLen);
  std::memcpy(out.data(), &head, IPC_MSG_HEAD_SIZE);
  std::memcpy(out.data() + IPC_MSG_HEAD_SIZE, &record, sizeof(Record));
  if (tailSize) std::memcpy(out.data() + IPC_MSG_HEAD_SIZE + sizeof(Record), tail, tailSize);
  return out;
}

// Reads the head, and the record at the start of the data; false when the
// message is too short for it.
inline bool IpcMsgReadHead(const void* bytes, size_t length, IPC_MSG_HEAD& head) {
  if (!IpcMsgIsValid(bytes, length)) return false;
  std::memcpy(&head, bytes, IPC_MSG_HEAD_SIZE);
  return true;
}
template <class Record>
bool IpcMsgReadRecord(const void* bytes, size_t length, Record& record) {
  if (!bytes || length < IPC_MSG_HEAD_SIZE + sizeof(Record)) return false;
  std::memcpy(&record, static_cast<const uint8_t*>(bytes) + IPC_MSG_HEAD_SIZE, sizeof(Record));
  return true;
}
