#pragma once
// The device's command protocol: the command block carried in a link frame,
// its codes, the busy answer given in the device's place, the resolution
// code, and the link frame itself (STX, sequence, 16-bit length, data,
// checksum) with its control bytes.
#include <plat/bytes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mfp {

// ---- link frames

inline constexpr uint8_t STX = 0x02;
inline constexpr uint8_t ENQ = 0x05;
inline constexpr uint8_t ACK = 0x06;
inline constexpr uint8_t BEL = 0x07;
inline constexpr uint8_t NAK = 0x15;
inline constexpr uint8_t CAN = 0x18;

inline constexpr size_t kFrameHeaderSize = 4;  // STX, sequence, length
inline constexpr size_t kFrameOverhead = 5;    // header and checksum

#pragma pack(push, 1)
struct MfpLinkFrameHeader {
  uint8_t Stx;
  uint8_t Sequence;
  uint16_t Length;  // little-endian
};
#pragma pack(pop)
static_assert(sizeof(MfpLinkFrameHeader) == kFrameHeaderSize);

// The two's complement of the 8-bit sum of bytes 1 .. 3 + L of a frame.
uint8_t FrameChecksum(const uint8_t* frame, size_t dataLength);

// Writes the header and the checksum around the `dataLength` bytes that
// stand at frame[4]; the frame buffer holds dataLength + 5 bytes.
void SealFrame(uint8_t* frame, uint8_t sequence, uint16_t dataLength);

// The data length of a frame whose first four bytes are present.
inline uint16_t FrameDataLength(const uint8_t* frame) { return plat::bytes::le16(frame + 2); }

// True when `frame` (of `size` bytes) starts with STX, is complete and its
// bytes 1 .. 4 + L add up to 0.
bool FrameIsSound(const uint8_t* frame, size_t size);

// ---- command blocks

#pragma pack(push, 1)
struct CfpCommandBlock {
  uint16_t Code;
  uint16_t CfpFlags;
  uint16_t JobNumber;
  uint16_t ParameterLength;
  // the parameters follow
};
#pragma pack(pop)
static_assert(sizeof(CfpCommandBlock) == 8);
inline constexpr size_t kCommandBlockHeader = 8;

// Response flag: the device reports an error.
inline constexpr uint16_t kCfpErrorFlag = 0x0002;

enum CfpCommandCode : uint16_t {
  OpenLink = 1,
  StartSession = 2,
  EndSession = 3,
  LocalCapabilitiesRequest = 4,
  SetSessionParameters = 5,
  MemoryDownload = 7,
  MemoryUpload = 8,
  MemorySend = 9,
  MemoryPrint = 11,
  MemoryScan = 13,
  DirectScan = 14,
  DownloadPageSetup = 15,
  PageSetupRequest = 16,
  DownloadPageTransfer = 17,
  PageTransferRequest = 18,
  JobStatus = 19,
  EnquiryStatus = 20,
  CancelJob = 21,
  EraseFile = 22,
  ListJobs = 26,
  ListFiles = 27,
  LocalCopy = 34,
  ExtendedCapabilitiesRequest = 37,
  DirectChOpen = 38,
  DirectChClose = 39,
  DirectChTransfer = 40,
};

// The name of a command code ("" for codes the system does not use).
const char* CommandName(uint16_t code);

// Device error codes produced inside the system.
inline constexpr uint16_t kSessionAlreadyOpen = 128;
inline constexpr uint16_t kJobKindBusyBase = 129;  // + job kind 0..12
// Whether a device error code is a busy answer of the PC side (the port
// server or the command client) rather than the device's own.
inline constexpr bool IsSystemBusyCode(uint16_t code) {
  return code >= kSessionAlreadyOpen && code <= kJobKindBusyBase + 12;
}

// The protocol identification sent with StartSession.
inline constexpr char kProtocolIdentification[] = "CFP1.54-RQTN";

// Writes a command block at buffer[4]: code, flags, job, P and the
// parameters.  Returns the frame's data length 8 + P.
uint16_t PutCommandBlock(uint8_t* buffer, uint16_t code, uint16_t flags, uint16_t job, const uint8_t* params,
                         uint16_t paramLength);

// The session commands' parameters.
std::vector<uint8_t> StartSessionParameters();

// Reads the block of a response frame (at byte 4); false when the frame is
// shorter than its block.
struct CommandView {
  uint16_t code = 0;
  uint16_t flags = 0;
  uint16_t job = 0;
  uint16_t paramLength = 0;
  const uint8_t* params = nullptr;
};
bool ReadCommandBlock(const uint8_t* frame, size_t size, CommandView& out);

// The device error code of a response: true with the code when the error
// bit is set and a parameter word is present; `errorBit` tells whether the
// bit was set at all.
bool ResponseError(const CommandView& block, bool& errorBit, uint16_t& code);

// The 15-byte busy answer that stands for the device's answer to the
// command in `commandBuffer` (its block at byte 4).
inline constexpr size_t kBusyAnswerSize = 15;
void BuildBusyAnswer(const uint8_t* commandBuffer, uint16_t deviceError, uint8_t* answer);

// The 16-bit resolution code of a pair in dots per inch.  Of the first
// group the scan side knows only the first four rows (the others give 0
// there); it knows the other groups whole.
enum class ResolutionSide { Fax, Scan };
uint16_t CfpResolutionCode(int x, int y, ResolutionSide side = ResolutionSide::Fax);

// A copy of a frame for the log with secrets hidden: the password and the
// dial string of a MemorySend request and of a JobStatus answer show as '*'.
std::vector<uint8_t> MaskFrameForLog(const uint8_t* frame, size_t size);

}  // namespace mfp
