#include "datakeeper/dic_message.h"

#include "datakeeper/trace.h"

#include <plat/bytes.h>
#include <plat/text.h>

#include <cstring>
#include <new>

namespace datakeeper {

namespace {

// The leading fields every record accessor needs: the info type alone for
// the open and close records, the data id and the info type for the others.
constexpr size_t kDicLeadShort = 4;
constexpr size_t kDicLeadLong = 8;

size_t DicSizeFor(const char* what, uint32_t infoType, uint32_t wanted, size_t size) {
  if (infoType == wanted) return size;
  DkTrace("%s: unknown info type %u\n", what, infoType);
  return 0;
}

}  // namespace

uint32_t DicOpenError(int32_t status) {
  // The finer code spells the status's digits in hex: -21 gives 0x40021.
  switch (status) {
    case -1: return 0x40001;
    case -2: return 0x40002;
    case -3: return 0x40003;
    case -4: return 0x40004;
    // The device was not reached: told apart from its own failures.
    case -19: return DIC_ERR_NOT_REACHED;
    case -21: return 0x40021;
    case -22: return 0x40022;
    case -23: return 0x40023;
    case -24: return 0x40024;
    default: return DIC_ERR_OPEN_FAILED;
  }
}

const char* DicMessageName(uint32_t msgId) {
  switch (msgId) {
    case L_DIC_MSG_PORT_OPEN_REQ: return "L_DIC_MSG_PORT_OPEN_REQ";
    case L_DIC_MSG_PORT_OPEN_RES: return "L_DIC_MSG_PORT_OPEN_RES";
    case L_DIC_MSG_PORT_CLOSE_REQ: return "L_DIC_MSG_PORT_CLOSE_REQ";
    case L_DIC_MSG_PORT_CLOSE_RES: return "L_DIC_MSG_PORT_CLOSE_RES";
    case L_DIC_MSG_PORT_SEND_REQ: return "L_DIC_MSG_PORT_SEND_REQ";
    case L_DIC_MSG_PORT_SEND_RES: return "L_DIC_MSG_PORT_SEND_RES";
    case L_DIC_MSG_PORT_SEND_PROGRESS: return "L_DIC_MSG_PORT_SEND_PROGRESS";
    case L_DIC_MSG_PORT_ONOFFLINE_REQ: return "L_DIC_MSG_PORT_ONOFFLINE_REQ";
    case L_DIC_MSG_PORT_ONOFFLINE_RES: return "L_DIC_MSG_PORT_ONOFFLINE_RES";
    default: return "Unknown";
  }
}

// ---- CDICHeader

CDICHeader::~CDICHeader() = default;

uint32_t CDICHeader::MsgId() const { return m_dwSize >= 8 ? plat::bytes::le32(m_pBuff) : 0; }

uint32_t CDICHeader::PortInfoType() const { return m_dwSize >= 8 ? plat::bytes::le32(m_pBuff + 4) : 0; }

std::string CDICHeader::PortName() const {
  if (!HasPortName()) return std::string();
  return std::string(plat::text::terminatedText(reinterpret_cast<const char*>(m_pBuff + 8), kDicPortNameSize));
}

int CDICHeader::Init(uint32_t msgId, std::string_view portName) {
  if (m_dwSize < kDicHeadSize) return 0;
  plat::bytes::putLe32(m_pBuff, msgId);
  plat::bytes::putLe32(m_pBuff + 4, L_DIC_MSG_PORT_INFO_CFP);
  plat::text::putField(reinterpret_cast<char*>(m_pBuff + 8), kDicPortNameSize, portName, '\0');
  return 1;
}

// ---- CDICData

CDICData::~CDICData() = default;

size_t CDICData::GetOpenReqSize(uint32_t t) { return DicSizeFor("GetOpenReqSize", t, 0, 4); }
size_t CDICData::GetOpenResSize(uint32_t t) { return DicSizeFor("GetOpenResSize", t, 1, 8); }
size_t CDICData::GetCloseResSize(uint32_t t) { return DicSizeFor("GetCloseResSize", t, 1, 8); }
size_t CDICData::GetSendReqSize(uint32_t t) { return DicSizeFor("GetSendReqSize", t, 1, 36); }
size_t CDICData::GetSendResSize(uint32_t t) { return DicSizeFor("GetSendResSize", t, 1, 20); }
size_t CDICData::GetProgressSize(uint32_t t) { return DicSizeFor("GetProgressSize", t, 1, 32); }

size_t CDICData::GetOnOffLineSize(uint32_t t) {
  if (t == 2) return sizeof(DIC_MSG_DATA_ONOFFLINE_REQ);
  return DicSizeFor("GetOnOffLineSize", t, 1, sizeof(DIC_MSG_DATA_ONOFFLINE_RES));
}

void* CDICData::RecordFor(uint32_t msgId, size_t leading) const {
  if (!m_pBuff || m_dwMsgId != msgId || m_MaxBuff < leading) return nullptr;
  return m_pBuff;
}

DIC_MSG_DATA_PORT_OPEN_REQ* CDICData::OpenReq() const {
  return static_cast<DIC_MSG_DATA_PORT_OPEN_REQ*>(RecordFor(L_DIC_MSG_PORT_OPEN_REQ, kDicLeadShort));
}
DIC_MSG_DATA_PORT_OPEN_RES* CDICData::OpenRes() const {
  return static_cast<DIC_MSG_DATA_PORT_OPEN_RES*>(RecordFor(L_DIC_MSG_PORT_OPEN_RES, kDicLeadShort));
}
DIC_MSG_DATA_PORT_CLOSE_RES* CDICData::CloseRes() const {
  return static_cast<DIC_MSG_DATA_PORT_CLOSE_RES*>(RecordFor(L_DIC_MSG_PORT_CLOSE_RES, kDicLeadShort));
}
DIC_MSG_DATA_SEND_REQ* CDICData::SendReq() const {
  return static_cast<DIC_MSG_DATA_SEND_REQ*>(RecordFor(L_DIC_MSG_PORT_SEND_REQ, kDicLeadLong));
}
DIC_MSG_DATA_SEND_RES* CDICData::SendRes() const {
  return static_cast<DIC_MSG_DATA_SEND_RES*>(RecordFor(L_DIC_MSG_PORT_SEND_RES, kDicLeadLong));
}
DIC_MSG_DATA_SEND_PROGRESS* CDICData::Progress() const {
  return static_cast<DIC_MSG_DATA_SEND_PROGRESS*>(RecordFor(L_DIC_MSG_PORT_SEND_PROGRESS, kDicLeadLong));
}
DIC_MSG_DATA_ONOFFLINE_REQ* CDICData::OnOffReq() const {
  return static_cast<DIC_MSG_DATA_ONOFFLINE_REQ*>(RecordFor(L_DIC_MSG_PORT_ONOFFLINE_REQ, kDicLeadLong));
}
DIC_MSG_DATA_ONOFFLINE_RES* CDICData::OnOffRes() const {
  return static_cast<DIC_MSG_DATA_ONOFFLINE_RES*>(RecordFor(L_DIC_MSG_PORT_ONOFFLINE_RES, kDicLeadLong));
}

size_t CDICData::AdditionalSize() const {
  size_t fixed = GetFixSize();
  return m_pBuff && m_MaxBuff >= fixed ? m_MaxBuff - fixed : 0;
}

bool CDICData::AdditionalRoom(size_t offset, size_t size, const char* who) const {
  size_t fixed = GetFixSize();
  if (!m_pBuff || m_MaxBuff < fixed) {
    DkTrace("%s: no room: m_pBuff = %p, fixed size = %zu, m_MaxBuff = %zu\n", who, static_cast<void*>(m_pBuff),
            fixed, m_MaxBuff);
    return false;
  }
  size_t room = m_MaxBuff - fixed;
  if (offset > room || size > room - offset) {
    DkTrace("%s: offset = %zu, size = %zu, room = %zu\n", who, offset, size, room);
    return false;
  }
  return true;
}

int CDICData::SetAdditionalData(size_t offset, const void* bytes, size_t size) {
  if (!AdditionalRoom(offset, size, "SetAdditionalData")) return 0;
  if (size && !bytes) return 0;
  if (size) std::memcpy(m_pBuff + GetFixSize() + offset, bytes, size);
  return 1;
}

uint8_t* CDICData::GetAdditionalData(size_t offset, size_t size) const {
  if (!AdditionalRoom(offset, size, "GetAdditionalData")) return nullptr;
  return m_pBuff + GetFixSize() + offset;
}

// ---- CDICDataCfp

CDICDataCfp::~CDICDataCfp() = default;

size_t CDICDataCfp::GetSize(uint32_t msgId) {
  switch (msgId) {
    case L_DIC_MSG_PORT_OPEN_REQ: return sizeof(DIC_MSG_DATA_PORT_OPEN_REQ);
    case L_DIC_MSG_PORT_OPEN_RES: return sizeof(DIC_MSG_DATA_PORT_OPEN_RES);
    case L_DIC_MSG_PORT_CLOSE_REQ: return 0;
    case L_DIC_MSG_PORT_CLOSE_RES: return sizeof(DIC_MSG_DATA_PORT_CLOSE_RES);
    case L_DIC_MSG_PORT_SEND_REQ: return sizeof(DIC_MSG_DATA_SEND_REQ);
    case L_DIC_MSG_PORT_SEND_RES: return sizeof(DIC_MSG_DATA_SEND_RES);
    case L_DIC_MSG_PORT_SEND_PROGRESS: return sizeof(DIC_MSG_DATA_SEND_PROGRESS);
    case L_DIC_MSG_PORT_ONOFFLINE_REQ: return sizeof(DIC_MSG_DATA_ONOFFLINE_REQ);
    case L_DIC_MSG_PORT_ONOFFLINE_RES: return sizeof(DIC_MSG_DATA_ONOFFLINE_RES);
    default: DkTrace("CDICDataCfp::GetSize: unknown message id %u\n", msgId); return 0;
  }
}

DIC_OPEN_RES_INFO_CFP* CDICDataCfp::OpenResInfo() const {
  auto* r = OpenRes();
  return r && Whole() && r->dwOpenResInfoType == 1 ? &r->info : nullptr;
}
DIC_CLOSE_RES_INFO_CFP* CDICDataCfp::CloseResInfo() const {
  auto* r = CloseRes();
  return r && Whole() && r->dwCloseResInfoType == 1 ? &r->info : nullptr;
}
DIC_SEND_REQ_INFO_CFP* CDICDataCfp::SendReqInfo() const {
  auto* r = SendReq();
  return r && Whole() && r->dwSendReqInfoType == 1 ? &r->info : nullptr;
}
DIC_SEND_RES_INFO_CFP* CDICDataCfp::SendResInfo() const {
  auto* r = SendRes();
  return r && Whole() && r->dwSendResInfoType == 1 ? &r->info : nullptr;
}
DIC_SEND_PROGRESS_INFO_CFP* CDICDataCfp::ProgressInfo() const {
  auto* r = Progress();
  return r && Whole() && r->dwProgressInfoType == 1 ? &r->info : nullptr;
}
DIC_ONOFFLINE_REQ_INFO_CFP* CDICDataCfp::OnOffReqInfo() const {
  auto* r = OnOffReq();
  return r && Whole() && r->dwOnOffInfoType == 2 ? &r->info : nullptr;
}
DIC_ONOFFLINE_RES_INFO_CFP* CDICDataCfp::OnOffResInfo() const {
  auto* r = OnOffRes();
  return r && Whole() && r->dwOnOffInfoType == 1 ? &r->info : nullptr;
}

void CDICDataCfp::DumpOpenResInfo() const {
  auto* r = OpenRes();
  if (!r) return;
  if (auto* info = OpenResInfo())
    DkTrace("  dwDicError = 0x%08x\n", info->dwDicError);
  else
    DkTrace("  Unknown open result info type %u\n", r->dwOpenResInfoType);
}

void CDICDataCfp::DumpCloseResInfo() const {
  auto* r = CloseRes();
  if (!r) return;
  if (auto* info = CloseResInfo())
    DkTrace("  dwDicError = 0x%08x\n", info->dwDicError);
  else
    DkTrace("  Unknown close result info type %u\n", r->dwCloseResInfoType);
}

void CDICDataCfp::DumpSendReqInfo() const {
  auto* r = SendReq();
  if (!r) return;
  DkTrace("  dwDataId = %u, dwSendReqInfoType = %u\n", r->dwDataId, r->dwSendReqInfoType);
  auto* info = SendReqInfo();
  if (!info) {
    DkTrace("  Unknown send request info type %u\n", r->dwSendReqInfoType);
    return;
  }
  DkTrace("  dwDummyReadInterval = %u, dwCfpDataType = 0x%x\n", info->dwDummyReadInterval, info->dwCfpDataType);
  size_t room = AdditionalSize();
  auto dumpPart = [&](const char* name, size_t offset, size_t size) {
    if (offset > room || size > room - offset) {
      DkTrace("  %s: offset %zu, size %zu outside the data (%zu bytes)\n", name, offset, size, room);
      return;
    }
    DkTrace("  %s (%zu bytes)\n", name, size);
  };
  dumpPart("Data", info->dwDataOffset, info->dwDataSize);
  dumpPart("Fax status key", info->dwFaxStatusOffset, info->wFaxStatusSize);
  dumpPart("Power save key", info->dwPSaveStatusOffset, info->wPSaveStatusSize);
}

void CDICDataCfp::DumpSendResInfo() const {
  auto* r = SendRes();
  if (!r) return;
  DkTrace("  dwDataId = %u, dwSendResInfoType = %u\n", r->dwDataId, r->dwSendResInfoType);
  auto* info = SendResInfo();
  if (!info) {
    DkTrace("  Unknown send result info type %u\n", r->dwSendResInfoType);
    return;
  }
  DkTrace("  dwDicError = 0x%08x, dwCfpDataType = 0x%x\n", info->dwDicError, info->dwCfpDataType);
  DkTrace("  Reply (%u bytes)\n", info->dwDataSize);
}

// ---- CDICMessage

CDICMessage::CDICMessage(uint8_t* bytes, size_t size) { BuildViews(bytes, size); }

CDICMessage::~CDICMessage() = default;

void CDICMessage::ReleaseHeader() { m_pHeader.reset(); }

void CDICMessage::ReleaseData() { m_pData.reset(); }

void CDICMessage::BuildViews(uint8_t* bytes, size_t size) {
  m_pHeader = std::make_unique<CDICHeader>(bytes, size);
  m_pData.reset();
  size_t headSize = m_pHeader->HeadSize();
  if (headSize != 0 && size >= headSize && m_pHeader->IsCfp())
    m_pData = std::make_unique<CDICDataCfp>(m_pHeader->MsgId(), bytes + headSize, size - headSize);
}

void CDICMessage::Dump() const {
  uint32_t id = MsgId();
  bool named = id >= L_DIC_MSG_PORT_OPEN_REQ && id <= L_DIC_MSG_PORT_SEND_RES;
  DkTrace("DIC Message ID = %u[%s]\n", id, named ? DicMessageName(id) : "Unknown");
  if (!m_pHeader) return;
  DkTrace("  Port Info Type = %u, Port Name = %s\n", m_pHeader->PortInfoType(), m_pHeader->PortName().c_str());
  if (!m_pData) return;
  switch (id) {
    case L_DIC_MSG_PORT_OPEN_RES: m_pData->DumpOpenResInfo(); break;
    case L_DIC_MSG_PORT_CLOSE_RES: m_pData->DumpCloseResInfo(); break;
    case L_DIC_MSG_PORT_SEND_REQ: m_pData->DumpSendReqInfo(); break;
    case L_DIC_MSG_PORT_SEND_RES: m_pData->DumpSendResInfo(); break;
    default: break;
  }
}

// ---- CDICMessageAutoBuff

CDICMessageAutoBuff::~CDICMessageAutoBuff() {
  ReleaseHeader();
  ReleaseData();
}

void CDICMessageAutoBuff::ReleaseHeader() {
  CDICMessage::ReleaseHeader();
  m_dwHeadSize = 0;
}

void CDICMessageAutoBuff::ReleaseData() {
  CDICMessage::ReleaseData();
  m_dwDataSize = 0;
}

int CDICMessageAutoBuff::InitForCfp(uint32_t msgId, std::string_view portName, size_t extra) {
  ReleaseHeader();
  ReleaseData();
  m_pbyBuff.reset();
  if (msgId < L_DIC_MSG_PORT_OPEN_REQ || msgId > L_DIC_MSG_PORT_ONOFFLINE_RES) {
    DkTrace("InitForCfp: unknown message id %u\n", msgId);
    return 0;
  }
  size_t dataSize = CDICDataCfp::GetSize(msgId) + extra;
  size_t length = kDicHeadSize + dataSize;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[length]());
  if (!block) {
    DkTrace("InitForCfp: %zu bytes not allocated for message %u\n", length, msgId);
    return 0;
  }
  CDICHeader head(block.get(), length);
  if (!head.Init(msgId, portName)) {
    DkTrace("InitForCfp: head not written: id %u, port %.*s\n", msgId, static_cast<int>(portName.size()),
            portName.data());
    return 0;
  }
  m_pbyBuff = std::move(block);
  m_dwHeadSize = kDicHeadSize;
  m_dwDataSize = dataSize;
  BuildViews(m_pbyBuff.get(), length);
  return 1;
}

int CDICMessageAutoBuff::Expand(size_t extra) {
  if (!m_pbyBuff) {
    DkTrace("Expand: no message\n");
    return 0;
  }
  size_t oldLength = Length();
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[oldLength + extra]());
  if (!block) {
    DkTrace("Expand: %zu bytes not allocated\n", oldLength + extra);
    return 0;
  }
  std::memcpy(block.get(), m_pbyBuff.get(), oldLength);
  size_t headSize = m_dwHeadSize;
  size_t dataSize = m_dwDataSize + extra;
  ReleaseHeader();
  ReleaseData();
  m_pbyBuff = std::move(block);
  m_dwHeadSize = headSize;
  m_dwDataSize = dataSize;
  BuildViews(m_pbyBuff.get(), Length());
  return 1;
}

// ---- building

namespace {
template <typename Record>
Record* DicRecordOf(CDICMessageAutoBuff& msg) {
  return msg.Data() ? reinterpret_cast<Record*>(msg.Data()->Buffer()) : nullptr;
}
}  // namespace

int BuildPortOpenReq(CDICMessageAutoBuff& msg, std::string_view port) {
  if (!msg.InitForCfp(L_DIC_MSG_PORT_OPEN_REQ, port)) return 0;
  DicRecordOf<DIC_MSG_DATA_PORT_OPEN_REQ>(msg)->dwOpenReqInfoType = 0;
  return 1;
}

int BuildPortOpenRes(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dicError) {
  if (!msg.InitForCfp(L_DIC_MSG_PORT_OPEN_RES, port)) return 0;
  auto* r = DicRecordOf<DIC_MSG_DATA_PORT_OPEN_RES>(msg);
  r->dwOpenResInfoType = 1;
  r->info.dwDicError = dicError;
  return 1;
}

int BuildPortCloseReq(CDICMessageAutoBuff& msg, std::string_view port) {
  return msg.InitForCfp(L_DIC_MSG_PORT_CLOSE_REQ, port);
}

int BuildPortCloseRes(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dicError) {
  if (!msg.InitForCfp(L_DIC_MSG_PORT_CLOSE_RES, port)) return 0;
  auto* r = DicRecordOf<DIC_MSG_DATA_PORT_CLOSE_RES>(msg);
  r->dwCloseResInfoType = 1;
  r->info.dwDicError = dicError;
  return 1;
}

int BuildPortSendReq(CDICMessageAutoBuff& msg, std::string_view port, const DicSendRequest& req) {
  if (req.faxStatusKey.size() > 0xFFFF || req.psaveStatusKey.size() > 0xFFFF || req.data.size() > 0xFFFFFFFFu) {
    DkTrace("BuildPortSendReq: a part is too long (data %zu, keys %zu and %zu)\n", req.data.size(),
            req.faxStatusKey.size(), req.psaveStatusKey.size());
    return 0;
  }
  size_t extra = req.data.size() + req.faxStatusKey.size() + req.psaveStatusKey.size();
  if (!msg.InitForCfp(L_DIC_MSG_PORT_SEND_REQ, port, extra)) return 0;
  auto* r = DicRecordOf<DIC_MSG_DATA_SEND_REQ>(msg);
  r->dwDataId = req.dwDataId;
  r->dwSendReqInfoType = 1;
  r->info.dwDummyReadInterval = req.dwDummyReadInterval;
  r->info.dwCfpDataType = req.dwCfpDataType;
  r->info.dwDataSize = static_cast<uint32_t>(req.data.size());
  r->info.dwDataOffset = 0;
  r->info.wFaxStatusSize = static_cast<uint16_t>(req.faxStatusKey.size());
  r->info.dwFaxStatusOffset = static_cast<uint32_t>(req.data.size());
  r->info.wPSaveStatusSize = static_cast<uint16_t>(req.psaveStatusKey.size());
  r->info.dwPSaveStatusOffset = static_cast<uint32_t>(req.data.size() + req.faxStatusKey.size());
  CDICDataCfp* data = msg.Data();
  return data->SetAdditionalData(0, req.data.data(), req.data.size()) &&
         data->SetAdditionalData(r->info.dwFaxStatusOffset, req.faxStatusKey.data(), req.faxStatusKey.size()) &&
         data->SetAdditionalData(r->info.dwPSaveStatusOffset, req.psaveStatusKey.data(), req.psaveStatusKey.size());
}

int BuildPortSendRes(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dataId, uint32_t cfpDataType,
                     uint32_t dicError, std::string_view reply) {
  if (reply.size() > 0xFFFFFFFFu || !msg.InitForCfp(L_DIC_MSG_PORT_SEND_RES, port, reply.size())) return 0;
  auto* r = DicRecordOf<DIC_MSG_DATA_SEND_RES>(msg);
  r->dwDataId = dataId;
  r->dwSendResInfoType = 1;
  r->info.dwDicError = dicError;
  r->info.dwCfpDataType = cfpDataType;
  r->info.dwDataSize = static_cast<uint32_t>(reply.size());
  return msg.Data()->SetAdditionalData(0, reply.data(), reply.size());
}

int BuildPortSendProgress(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dataId,
                          const DIC_SEND_PROGRESS_INFO_CFP& progress) {
  if (!msg.InitForCfp(L_DIC_MSG_PORT_SEND_PROGRESS, port)) return 0;
  auto* r = DicRecordOf<DIC_MSG_DATA_SEND_PROGRESS>(msg);
  r->dwDataId = dataId;
  r->dwProgressInfoType = 1;
  r->info = progress;
  return 1;
}

int BuildPortOnOffLineReq(CDICMessageAutoBuff& msg, std::string_view port, uint32_t onOffReq) {
  if (!msg.InitForCfp(L_DIC_MSG_PORT_ONOFFLINE_REQ, port, 4)) return 0;
  auto* r = DicRecordOf<DIC_MSG_DATA_ONOFFLINE_REQ>(msg);
  r->dwDataId = 0;
  r->dwOnOffInfoType = 2;
  r->info.dwOnOffReq = onOffReq;
  return 1;
}

int BuildPortOnOffLineRes(CDICMessageAutoBuff& msg, std::string_view port, uint32_t dataId, uint32_t onOffRes,
                          uint32_t dicError) {
  if (!msg.InitForCfp(L_DIC_MSG_PORT_ONOFFLINE_RES, port)) return 0;
  auto* r = DicRecordOf<DIC_MSG_DATA_ONOFFLINE_RES>(msg);
  r->dwDataId = dataId;
  r->dwOnOffInfoType = 1;
  r->info.dwOnOffRes = onOffRes;
  r->info.dwDicError = dicError;
  return 1;
}

// ---- reading

bool ReadPortSendReq(const CDICMessage& msg, DicSendRequestView& out) {
  out = DicSendRequestView{};
  CDICDataCfp* data = msg.Data();
  const DIC_SEND_REQ_INFO_CFP* info = data ? data->SendReqInfo() : nullptr;
  if (!info) return false;
  auto part = [&](size_t offset, size_t size, std::string_view& view) {
    const uint8_t* p = data->GetAdditionalData(offset, size);
    if (!p) return false;
    view = std::string_view(reinterpret_cast<const char*>(p), size);
    return true;
  };
  if (!part(info->dwDataOffset, info->dwDataSize, out.data) ||
      !part(info->dwFaxStatusOffset, info->wFaxStatusSize, out.faxStatusKey) ||
      !part(info->dwPSaveStatusOffset, info->wPSaveStatusSize, out.psaveStatusKey)) {
    out = DicSendRequestView{};
    return false;
  }
  out.record = data->SendReq();
  return true;
}

bool ReadPortSendRes(const CDICMessage& msg, const DIC_SEND_RES_INFO_CFP*& info, std::string_view& reply) {
  info = nullptr;
  reply = std::string_view();
  CDICDataCfp* data = msg.Data();
  const DIC_SEND_RES_INFO_CFP* i = data ? data->SendResInfo() : nullptr;
  if (!i) return false;
  const uint8_t* p = data->GetAdditionalData(0, i->dwDataSize);
  if (!p) return false;
  info = i;
  reply = std::string_view(reinterpret_cast<const char*>(p), i->dwDataSize);
  return true;
}

}  // namespace datakeeper
