// Link frames and command blocks.
#include <mfp/command_block.h>
#include <plat/bytes.h>

#include <algorithm>
#include <cstring>

namespace mfp {

namespace {

struct ResolutionRow {
  int x;
  int y;
};
constexpr ResolutionRow kResolutionGroup1[] = {{200, 100}, {200, 200}, {300, 300}, {400, 400},
                                               {203, 98},  {203, 196}, {203, 391}, {407, 391}};
constexpr ResolutionRow kResolutionGroup2[] = {{50, 50},   {60, 60},   {75, 75},   {100, 100}, {120, 120},
                                               {150, 150}, {180, 180}, {200, 400}, {240, 240}, {250, 250},
                                               {300, 100}, {300, 200}, {360, 360}, {480, 480}};
constexpr ResolutionRow kResolutionGroup3[] = {{500, 500}, {600, 600}, {720, 720}};

int findResolutionRow(const ResolutionRow* rows, size_t count, int x, int y) {
  for (size_t i = 0; i < count; ++i)
    if (rows[i].x == x && rows[i].y == y) return static_cast<int>(i);
  return -1;
}

// Hides `count` bytes at `offset` of the parameters (clipped to the frame).
void maskParams(std::vector<uint8_t>& frame, size_t offset, size_t count) {
  const size_t start = kFrameHeaderSize + kCommandBlockHeader + offset;
  for (size_t i = start; i < start + count && i < frame.size(); ++i) frame[i] = '*';
}

}  // namespace

uint8_t FrameChecksum(const uint8_t* frame, size_t dataLength) {
  uint8_t sum = 0;
  for (size_t i = 1; i < kFrameHeaderSize + dataLength; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
  return static_cast<uint8_t>(0x100 - sum);
}

void SealFrame(uint8_t* frame, uint8_t sequence, uint16_t dataLength) {
  frame[0] = STX;
  frame[1] = sequence;
  plat::bytes::putLe16(frame + 2, dataLength);
  frame[kFrameHeaderSize + dataLength] = FrameChecksum(frame, dataLength);
}

bool FrameIsSound(const uint8_t* frame, size_t size) {
  if (size < kFrameOverhead || frame[0] != STX) return false;
  const size_t length = FrameDataLength(frame);
  if (size < length + kFrameOverhead) return false;
  uint8_t sum = 0;
  for (size_t i = 1; i < length + kFrameOverhead; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
  return sum == 0;
}

const char* CommandName(uint16_t code) {
  switch (code) {
    case OpenLink: return "OpenLink";
    case StartSession: return "StartSession";
    case EndSession: return "EndSession";
    case LocalCapabilitiesRequest: return "LocalCapabilitiesRequest";
    case SetSessionParameters: return "SetSessionParameters";
    case MemoryDownload: return "MemoryDownload";
    case MemoryUpload: return "Memory Upload";
    case MemorySend: return "MemorySend";
    case MemoryPrint: return "MemoryPrint";
    case MemoryScan: return "MemoryScan";
    case DirectScan: return "DirectScan";
    case DownloadPageSetup: return "DownloadPageSetup";
    case PageSetupRequest: return "PageSetupRequest";
    case DownloadPageTransfer: return "DownloadPageTransfer";
    case PageTransferRequest: return "PageTransferRequest";
    case JobStatus: return "JobStatus";
    case EnquiryStatus: return "EnquiryStatus";
    case CancelJob: return "CancelJob";
    case EraseFile: return "EraseFile";
    case ListJobs: return "ListJobs";
    case ListFiles: return "ListFiles";
    case LocalCopy: return "LocalCopy";
    case ExtendedCapabilitiesRequest: return "ExtendedCapabilitiesRequest";
    case DirectChOpen: return "DirectChOpen";
    case DirectChClose: return "DirectChClose";
    case DirectChTransfer: return "DirectChTransfer";
    default: return "";
  }
}

uint16_t PutCommandBlock(uint8_t* buffer, uint16_t code, uint16_t flags, uint16_t job, const uint8_t* params,
                         uint16_t paramLength) {
  uint8_t* b = buffer + kFrameHeaderSize;
  plat::bytes::putLe16(b + 0, code);
  plat::bytes::putLe16(b + 2, flags);
  plat::bytes::putLe16(b + 4, job);
  plat::bytes::putLe16(b + 6, paramLength);
  if (paramLength > 0 && params != nullptr) std::memcpy(b + kCommandBlockHeader, params, paramLength);
  return static_cast<uint16_t>(kCommandBlockHeader + paramLength);
}

std::vector<uint8_t> StartSessionParameters() {
  std::vector<uint8_t> p(16, 0);
  std::memcpy(p.data() + 2, kProtocolIdentification, 12);
  plat::bytes::putLe16(p.data() + 14, 2);
  return p;
}

bool ReadCommandBlock(const uint8_t* frame, size_t size, CommandView& out) {
  if (size < kFrameHeaderSize + kCommandBlockHeader) return false;
  const uint8_t* b = frame + kFrameHeaderSize;
  out.code = plat::bytes::le16(b);
  out.flags = plat::bytes::le16(b + 2);
  out.job = plat::bytes::le16(b + 4);
  out.paramLength = plat::bytes::le16(b + 6);
  out.params = b + kCommandBlockHeader;
  // Parameters beyond the frame's bytes are not there.
  const size_t room = size - kFrameHeaderSize - kCommandBlockHeader;
  if (out.paramLength > room) out.paramLength = static_cast<uint16_t>(room);
  return true;
}

bool ResponseError(const CommandView& block, bool& errorBit, uint16_t& code) {
  errorBit = (block.flags & kCfpErrorFlag) != 0;
  if (!errorBit || block.paramLength < 2) return false;
  code = plat::bytes::le16(block.params);
  return true;
}

void BuildBusyAnswer(const uint8_t* commandBuffer, uint16_t deviceError, uint8_t* answer) {
  const uint8_t* block = commandBuffer + kFrameHeaderSize;
  answer[0] = 0x01;
  answer[1] = static_cast<uint8_t>(commandBuffer[0] + 1);
  plat::bytes::putLe16(answer + 2, 10);
  plat::bytes::putLe16(answer + 4, plat::bytes::le16(block));      // code
  plat::bytes::putLe16(answer + 6, 3);                             // error bit and bit 0
  plat::bytes::putLe16(answer + 8, plat::bytes::le16(block + 4));  // job number
  plat::bytes::putLe16(answer + 10, 2);
  plat::bytes::putLe16(answer + 12, deviceError);
  answer[14] = 0;
}

uint16_t CfpResolutionCode(int x, int y, ResolutionSide side) {
  const size_t group1Rows = side == ResolutionSide::Scan ? 4 : std::size(kResolutionGroup1);
  int i = findResolutionRow(kResolutionGroup1, group1Rows, x, y);
  if (i >= 0) return static_cast<uint16_t>(1u << i);
  if (side == ResolutionSide::Scan && findResolutionRow(kResolutionGroup1, std::size(kResolutionGroup1), x, y) >= 0)
    return 0;
  i = findResolutionRow(kResolutionGroup2, std::size(kResolutionGroup2), x, y);
  if (i >= 0) return static_cast<uint16_t>(0x8000u | (1u << i));
  i = findResolutionRow(kResolutionGroup3, std::size(kResolutionGroup3), x, y);
  if (i >= 0) return static_cast<uint16_t>(0xC000u | (1u << i));
  return 0;
}

std::vector<uint8_t> MaskFrameForLog(const uint8_t* frame, size_t size) {
  std::vector<uint8_t> out(frame, frame + size);
  CommandView block;
  if (size == 0 || frame[0] != STX || !ReadCommandBlock(frame, size, block)) return out;
  const uint8_t* p = block.params;
  const size_t plen = block.paramLength;
  if (block.code == MemorySend && (block.flags & kCfpErrorFlag) == 0) {
    // Request: password at 22 (20 bytes), dial-string length at 42, the
    // number from 43.
    maskParams(out, 22, 20);
    if (plen > 42) maskParams(out, 43, p[42]);
  } else if (block.code == JobStatus && plen > 0) {
    // Answer: the password at 54 when flag 0x20, the number at 95 with its
    // length at 94 when flag 0x8000.
    if (block.flags & 0x0020) maskParams(out, 54, 20);
    if ((block.flags & 0x8000) && plen > 94) maskParams(out, 95, p[94]);
  }
  return out;
}

}  // namespace mfp
