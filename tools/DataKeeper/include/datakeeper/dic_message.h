#pragma once
// The DIC port messages that the service's main thread and its device worker
// exchange: flat byte blocks of a 264-byte head, a fixed data record chosen
// by the message id and an optional additional-data area behind it.  The
// same bytes travel through the worker's queues, so the layout is exact:
// little-endian, packed, 32-bit fields unless marked 16-bit.
//
// CDICHeader and CDICData are views on a caller's bytes and never copy;
// CDICMessage joins a head view and a data view; CDICMessageAutoBuff owns
// the bytes it describes and grows them on request.  Accessors never read
// outside their view: a wrong id, a short area or a wrong info type give
// null, and every user treats null as a failed request.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace datakeeper {

static_assert(std::endian::native == std::endian::little, "DIC messages are laid out little-endian");

// Message ids.
inline constexpr uint32_t L_DIC_MSG_PORT_OPEN_REQ = 1;
inline constexpr uint32_t L_DIC_MSG_PORT_OPEN_RES = 2;
inline constexpr uint32_t L_DIC_MSG_PORT_CLOSE_REQ = 3;
inline constexpr uint32_t L_DIC_MSG_PORT_CLOSE_RES = 4;
inline constexpr uint32_t L_DIC_MSG_PORT_SEND_REQ = 5;
inline constexpr uint32_t L_DIC_MSG_PORT_SEND_RES = 6;
inline constexpr uint32_t L_DIC_MSG_PORT_SEND_PROGRESS = 7;
inline constexpr uint32_t L_DIC_MSG_PORT_ONOFFLINE_REQ = 8;
inline constexpr uint32_t L_DIC_MSG_PORT_ONOFFLINE_RES = 9;

// The one kind of port info: the device's port.
inline constexpr uint32_t L_DIC_MSG_PORT_INFO_CFP = 1;
inline constexpr size_t kDicPortNameSize = 256;
inline constexpr size_t kDicHeadSize = 264;

// dwCfpDataType of a send request: kind, open type and progress bits.
inline constexpr uint32_t kCfpKindMask = 0x0F;
inline constexpr uint32_t kCfpKindTransfer = 1;
inline constexpr uint32_t kCfpKindStatusPoll = 2;
inline constexpr uint32_t kCfpKindStatusQuery = 3;
inline constexpr uint32_t kCfpOpenMask = 0xF0;
inline constexpr uint32_t kCfpWantProgress = 0x100;

// dwOnOffReq of an on/off-line request.
inline constexpr uint32_t kDicOnLine = 1;
inline constexpr uint32_t kDicOffLine = 2;

// dwDType of a progress message.
inline constexpr uint32_t kDicProgressTextReply = 4096;
inline constexpr uint32_t kDicProgressBinaryReply = 8192;

// DicErrorCode: the result word of every answer (dwDicError).
enum DicErrorCode : uint32_t {
  DIC_ERR_SUCCESS = 0xFFFFFFFFu,
  DIC_ERR_BROKEN_OFF = 0,        // the exchange broke off, or the reply's end is unconfirmed
  DIC_ERR_NO_REPLY = 1,          // nothing could be read after the dummy reads
  DIC_ERR_STATUS_UNPARSED = 2,   // a status reply cannot be parsed
  DIC_ERR_POWER_SAVE = 8,        // not done: the device is in power save (periodic poll)
  DIC_ERR_START_FAILED = 0x10000,
  DIC_ERR_END_FAILED = 0x20000,
  DIC_ERR_OPEN_FAILED = 0x40000,  // channel open failed; the device status -n adds n
  DIC_ERR_NOT_REACHED = 0x40019,  // the device was not reached (status -19): it is gone or silent
  DIC_ERR_CLOSE_FAILED = 0x80000,
  DIC_ERR_TRANSFER_FAILED = 0x100000,
};

// The result of a failed channel open with device status `status`: the
// busy codes -1 to -4 and -21 to -24 give 0x40001 to 0x40004 and 0x40021 to
// 0x40024, -19 (not reached) DIC_ERR_NOT_REACHED, any other status the plain
// open failure.
uint32_t DicOpenError(int32_t status);

#pragma pack(push, 1)
struct DIC_MSG_HEAD {
  uint32_t dwMsgId;
  uint32_t dwPortInfoType;
  uint8_t byPortInfo[kDicPortNameSize];  // DIC_MSG_PORT_INFO_CFP: the port name, zero-padded
};

struct DIC_OPEN_RES_INFO_CFP {
  uint32_t dwDicError;
};
struct DIC_CLOSE_RES_INFO_CFP {
  uint32_t dwDicError;
};
struct DIC_SEND_REQ_INFO_CFP {
  uint32_t dwDummyReadInterval;
  uint32_t dwCfpDataType;
  uint32_t dwDataSize;
  uint32_t dwDataOffset;
  uint16_t wFaxStatusSize;
  uint32_t dwFaxStatusOffset;
  uint16_t wPSaveStatusSize;
  uint32_t dwPSaveStatusOffset;
};
struct DIC_SEND_RES_INFO_CFP {
  uint32_t dwDicError;
  uint32_t dwCfpDataType;
  uint32_t dwDataSize;
};
struct DIC_SEND_PROGRESS_INFO_CFP {
  uint32_t dwDicError;
  uint32_t dwDType;
  uint32_t dwResBLen;
  uint32_t dwResTLen;
  uint32_t dwWritten;
  uint32_t dwRead;
};
struct DIC_ONOFFLINE_REQ_INFO_CFP {
  uint32_t dwOnOffReq;
};
struct DIC_ONOFFLINE_RES_INFO_CFP {
  uint32_t dwOnOffRes;
  uint32_t dwDicError;
};

struct DIC_MSG_DATA_PORT_OPEN_REQ {
  uint32_t dwOpenReqInfoType;
};
struct DIC_MSG_DATA_PORT_OPEN_RES {
  uint32_t dwOpenResInfoType;
  DIC_OPEN_RES_INFO_CFP info;
};
struct DIC_MSG_DATA_PORT_CLOSE_RES {
  uint32_t dwCloseResInfoType;
  DIC_CLOSE_RES_INFO_CFP info;
};
struct DIC_MSG_DATA_SEND_REQ {
  uint32_t dwDataId;
  uint32_t dwSendReqInfoType;
  DIC_SEND_REQ_INFO_CFP info;
};
struct DIC_MSG_DATA_SEND_RES {
  uint32_t dwDataId;
  uint32_t dwSendResInfoType;
  DIC_SEND_RES_INFO_CFP info;
};
struct DIC_MSG_DATA_SEND_PROGRESS {
  uint32_t dwDataId;
  uint32_t dwProgressInfoType;
  DIC_SEND_PROGRESS_INFO_CFP info;
};
struct DIC_MSG_DATA_ONOFFLINE_REQ {
  uint32_t dwDataId;
  uint32_t dwOnOffInfoType;
  DIC_ONOFFLINE_REQ_INFO_CFP info;
};
struct DIC_MSG_DATA_ONOFFLINE_RES {
  uint32_t dwDataId;
  uint32_t dwOnOffInfoType;
  DIC_ONOFFLINE_RES_INFO_CFP info;
};
#pragma pack(pop)

static_assert(sizeof(DIC_MSG_HEAD) == kDicHeadSize);
static_assert(sizeof(DIC_MSG_DATA_PORT_OPEN_REQ) == 4 && sizeof(DIC_MSG_DATA_PORT_OPEN_RES) == 8);
static_assert(sizeof(DIC_MSG_DATA_PORT_CLOSE_RES) == 8 && sizeof(DIC_MSG_DATA_SEND_REQ) == 36);
static_assert(sizeof(DIC_MSG_DATA_SEND_RES) == 20 && sizeof(DIC_MSG_DATA_SEND_PROGRESS) == 32);
static_assert(sizeof(DIC_MSG_DATA_ONOFFLINE_REQ) == 12 && sizeof(DIC_MSG_DATA_ONOFFLINE_RES) == 16);

// The name of a message id ("L_DIC_MSG_PORT_OPEN_REQ"), "Unknown" for others.
const char* DicMessageName(uint32_t msgId);

// A view on the head of a message.
class CDICHeader {
 public:
  CDICHeader(uint8_t* bytes, size_t size) : m_pBuff(bytes), m_dwSize(bytes ? size : 0) {}
  virtual ~CDICHeader();

  // 0 when the view holds fewer than 8 bytes.
  uint32_t MsgId() const;
  uint32_t PortInfoType() const;
  bool IsCfp() const { return PortInfoType() == L_DIC_MSG_PORT_INFO_CFP; }
  // The port name up to its first zero (at most 256 characters); empty
  // unless the type is 1 and the view holds the whole head.
  std::string PortName() const;
  bool HasPortName() const { return IsCfp() && m_dwSize >= kDicHeadSize; }
  // Writes the id, type 1 and at most 256 characters of the name (the rest
  // of the port info zero).  0 when the view is shorter than the head.
  int Init(uint32_t msgId, std::string_view portName);
  // The head's size for a port info type: 264 for type 1, 0 for others.
  static size_t HeadSizeOf(uint32_t portInfoType) { return portInfoType == L_DIC_MSG_PORT_INFO_CFP ? kDicHeadSize : 0; }
  size_t HeadSize() const { return HeadSizeOf(PortInfoType()); }
  size_t Size() const { return m_dwSize; }

 private:
  uint8_t* m_pBuff;
  size_t m_dwSize;
};

// A view on a data record and what follows it.
class CDICData {
 public:
  CDICData(uint32_t msgId, uint8_t* bytes, size_t size)
      : m_dwMsgId(msgId), m_pBuff(bytes), m_MaxBuff(bytes ? size : 0) {}
  virtual size_t GetFixSize() const = 0;
  virtual ~CDICData();
  virtual void DumpOpenResInfo() const = 0;
  virtual void DumpCloseResInfo() const = 0;
  virtual void DumpSendReqInfo() const = 0;
  virtual void DumpSendResInfo() const = 0;

  // Record sizes by info type; 0 (traced) for a type they do not know.
  static size_t GetOpenReqSize(uint32_t infoType);
  static size_t GetOpenResSize(uint32_t infoType);
  static size_t GetCloseResSize(uint32_t infoType);
  static size_t GetSendReqSize(uint32_t infoType);
  static size_t GetSendResSize(uint32_t infoType);
  static size_t GetProgressSize(uint32_t infoType);
  static size_t GetOnOffLineSize(uint32_t infoType);  // 2: the request, 1: the answer

  // The record of the view's id when the area holds its leading fields (the
  // data id and the info type); only those may be read through it until an
  // info accessor has confirmed the whole record.
  DIC_MSG_DATA_PORT_OPEN_REQ* OpenReq() const;
  DIC_MSG_DATA_PORT_OPEN_RES* OpenRes() const;
  DIC_MSG_DATA_PORT_CLOSE_RES* CloseRes() const;
  DIC_MSG_DATA_SEND_REQ* SendReq() const;
  DIC_MSG_DATA_SEND_RES* SendRes() const;
  DIC_MSG_DATA_SEND_PROGRESS* Progress() const;
  DIC_MSG_DATA_ONOFFLINE_REQ* OnOffReq() const;
  DIC_MSG_DATA_ONOFFLINE_RES* OnOffRes() const;

  // Copies into / points into the area behind the fixed part.  0 / null
  // (traced) when the view is empty, shorter than the fixed part, or
  // offset + size runs past its end.
  int SetAdditionalData(size_t offset, const void* bytes, size_t size);
  uint8_t* GetAdditionalData(size_t offset, size_t size) const;
  // Bytes behind the fixed part (0 when the area is shorter).
  size_t AdditionalSize() const;

  uint32_t MsgId() const { return m_dwMsgId; }
  uint8_t* Buffer() const { return m_pBuff; }
  size_t MaxBuff() const { return m_MaxBuff; }

 protected:
  void* RecordFor(uint32_t msgId, size_t leading) const;
  bool AdditionalRoom(size_t offset, size_t size, const char* who) const;

  uint32_t m_dwMsgId;
  uint8_t* m_pBuff;
  size_t m_MaxBuff;
};

// The data view of the device port's messages.
class CDICDataCfp : public CDICData {
 public:
  using CDICData::CDICData;
  size_t GetFixSize() const override { return GetSize(m_dwMsgId); }
  ~CDICDataCfp() override;
  void DumpOpenResInfo() const override;
  void DumpCloseResInfo() const override;
  void DumpSendReqInfo() const override;
  void DumpSendResInfo() const override;

  // The fixed size of a message id's record; 0 (traced) for an unknown id.
  static size_t GetSize(uint32_t msgId);

  // The info part, when the record is there whole and its info type fits.
  DIC_OPEN_RES_INFO_CFP* OpenResInfo() const;
  DIC_CLOSE_RES_INFO_CFP* CloseResInfo() const;
  DIC_SEND_REQ_INFO_CFP* SendReqInfo() const;
  DIC_SEND_RES_INFO_CFP* SendResInfo() const;
  DIC_SEND_PROGRESS_INFO_CFP* ProgressInfo() const;
  DIC_ONOFFLINE_REQ_INFO_CFP* OnOffReqInfo() const;
  DIC_ONOFFLINE_RES_INFO_CFP* OnOffResInfo() const;

 private:
  bool Whole() const { return m_MaxBuff >= GetSize(m_dwMsgId); }
};

// A head view and, when the head is a whole port head, a data view on the
// rest.  Owns the views, not the bytes.
class CDICMessage {
 public:
  CDICMessage() = default;
  CDICMessage(uint8_t* bytes, size_t size);
  virtual ~CDICMessage();
  virtual void ReleaseHeader();
  virtual void ReleaseData();
  CDICMessage(const CDICMessage&) = delete;
  CDICMessage& operator=(const CDICMessage&) = delete;

  CDICHeader* Header() const { return m_pHeader.get(); }
  CDICDataCfp* Data() const { return m_pData.get(); }
  uint32_t MsgId() const { return m_pHeader ? m_pHeader->MsgId() : 0; }
  // Traces the message: id and name, port, and the data record.
  void Dump() const;

 protected:
  void BuildViews(uint8_t* bytes, size_t size);

  std::unique_ptr<CDICHeader> m_pHeader;
  std::unique_ptr<CDICDataCfp> m_pData;
};

// A message that owns its bytes.
class CDICMessageAutoBuff : public CDICMessage {
 public:
  CDICMessageAutoBuff() = default;
  ~CDICMessageAutoBuff() override;
  void ReleaseHeader() override;
  void ReleaseData() override;

  // A zeroed message of the id's head, fixed record and `extra` bytes of
  // additional data, its head written.  0 (traced) for an unknown id or when
  // memory runs out.
  int InitForCfp(uint32_t msgId, std::string_view portName, size_t extra = 0);
  // Grows the additional data by `extra` zero bytes, keeping what is there.
  // On failure the message stays as it was.
  int Expand(size_t extra);

  const uint8_t* Bytes() const { return m_pbyBuff.get(); }
  uint8_t* Bytes() { return m_pbyBuff.get(); }
  size_t Length() const { return m_dwHeadSize + m_dwDataSize; }

 private:
  std::unique_ptr<uint8_t[]> m_pbyBuff;
  size_t m_dwHeadSize = 0;
  size_t m_dwDataSize = 0;
};

// ---- building the messages as the port manager and the executor do

int BuildPortOpenReq(CDICMessageAutoBuff& msg, std::string_view port);
int BuildPortOpenRes(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dicError);
int BuildPortCloseReq(CDICMessageAutoBuff& msg, std::string_view port);
int BuildPortCloseRes(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dicError);

struct DicSendRequest {
  uint32_t dwDataId = 0;
  uint32_t dwDummyReadInterval = 0;
  uint32_t dwCfpDataType = 0;
  std::string_view data;          // the bytes to send
  std::string_view faxStatusKey;  // empty when absent
  std::string_view psaveStatusKey;
};
// The additional data holds the bytes, the fax-status key and the
// power-save key, in that order and without terminators.  0 when a key is
// longer than its 16-bit size field.
int BuildPortSendReq(CDICMessageAutoBuff& msg, std::string_view port, const DicSendRequest& req);
// The answer to a send request: data id and data type copied, the reply as
// additional data.
int BuildPortSendRes(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dataId, uint32_t cfpDataType,
                     uint32_t dicError, std::string_view reply);
int BuildPortSendProgress(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dataId,
                          const DIC_SEND_PROGRESS_INFO_CFP& progress);
// The port manager's request: 4 more bytes of zero additional data.
int BuildPortOnOffLineReq(CDICMessageAutoBuff& msg, std::string_view port, uint32_t onOffReq);
int BuildPortOnOffLineRes(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dataId, uint32_t onOffRes,
                          uint32_t dicError);

// ---- reading a send request's parts back

struct DicSendRequestView {
  const DIC_MSG_DATA_SEND_REQ* record = nullptr;
  std::string_view data;
  std::string_view faxStatusKey;
  std::string_view psaveStatusKey;
};
// Whether `msg` is a whole send request whose three parts lie inside its
// additional data; `out` gets them.
bool ReadPortSendReq(const CDICMessage& msg, DicSendRequestView& out);
// The reply of a send answer, when its dwDataSize bytes are there.
bool ReadPortSendRes(const CDICMessage& msg, const DIC_SEND_RES_INFO_CFP*& info, std::string_view& reply);

}  // namespace datakeeper
