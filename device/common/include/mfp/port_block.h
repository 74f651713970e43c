#pragma once
// The port block: the leading part of every device-stack settings and state
// table, read by the port transport on every call.  One packed declaration
// shared by all modules; pointers keep the native width.
#include <cstddef>
#include <cstdint>

namespace mfp {

// Port kinds, from the first three letters of "Port Name".
enum PortKindCode : int32_t { kPortParallel = 0, kPortSerial = 1, kPortUsb = 2, kPortUnknown = -1 };

#pragma pack(push, 1)

// The five port time-outs in milliseconds.  For the serial port they are the
// read-interval, read-total multiplier, read-total constant, write-total
// multiplier and write-total constant; the parallel and USB drivers receive
// the record as it stands.
struct MfpTimeoutRecord {
  uint32_t ReceiveTimer1;
  uint32_t ReceiveTimer2;
  uint32_t ReceiveTimer3;
  uint32_t SendTimer1;
  uint32_t SendTimer2;
};
static_assert(sizeof(MfpTimeoutRecord) == 20);

struct MfpPortBlock {
  uint8_t JobActive;
  uint8_t ExitRequest;
  uint8_t CancelRequest;  // 1: the next exchange answers 4 and clears it
  uint8_t InputJobActive;
  uint16_t ReceiveTimer;
  uint32_t ReceiveStamp;
  uint8_t OutputJobActive;
  uint16_t OutputTimer;
  uint32_t SendStamp;
  uint8_t Work0;
  uint32_t CommandTimer;   // seconds: limit of one frame exchange
  uint32_t LinkSendStamp;  // seconds: last frame or BEL sent; 0 between exchanges
  uint8_t EnquiryActive;
  uint16_t EndTimer;
  uint32_t EndWaitStamp;
  uint32_t ResponseTimer;     // seconds: resend interval while nothing arrives
  uint32_t LinkReceiveStamp;  // seconds: start of the current wait; 0 between exchanges
  uint8_t Work1[2];
  uint32_t Sbuffsize;  // receive capacity of one frame
  uint16_t MachineSetUpFlags;
  uint8_t PrinterDriverMode;
  uint8_t FaxDriverMode;
  uint8_t ScanWork[10];
  uint16_t JobNumber;
  uint8_t CapabilityWork[112];
  char MfpDirectory[260];
  char PortName[16];
  MfpTimeoutRecord Timeouts;
  uint8_t* lpsSendBuf;
  uint8_t* lpsRecvBuf;
  uint8_t* lpsExtBuf;
  uint8_t* lpsLocBuf;
  uint32_t LogFileSize;
  uint32_t LogDataSize;
  uint8_t ScanHandles[44];
  uint32_t ObjectTimeout;
  uint8_t Work2[8];
  uint32_t EnquiryPollingTimer;
  uint8_t Work3[8];
  uint16_t ErrorCode;
  uint8_t SequenceWork[2088];
  uint32_t EraseFileSetting;
  char LogDirectory[260];
  uint32_t BaudRate;
  uint32_t Work4;
  uint32_t RtsFlow;
  uint8_t ByteSize;
  uint8_t Parity;
  uint8_t StopBits;
  uint32_t DsrFlow;
  uint32_t DtrControl;
  uint32_t DsrSensitivity;
  uint32_t InQueueSize;
  uint32_t OutQueueSize;
  int32_t PortKind;
  uint32_t FlowControl;
};

#pragma pack(pop)

// The layout with native pointers; 16 bytes less with 32-bit ones.
static_assert(offsetof(MfpPortBlock, CommandTimer) == 18);
static_assert(offsetof(MfpPortBlock, ResponseTimer) == 33);
static_assert(offsetof(MfpPortBlock, Sbuffsize) == 43);
static_assert(offsetof(MfpPortBlock, MfpDirectory) == 175);
static_assert(offsetof(MfpPortBlock, PortName) == 435);
static_assert(offsetof(MfpPortBlock, Timeouts) == 451);
static_assert(offsetof(MfpPortBlock, lpsSendBuf) == 471);
static_assert(offsetof(MfpPortBlock, LogFileSize) == 471 + 4 * sizeof(void*));
static_assert(offsetof(MfpPortBlock, ErrorCode) == 547 + 4 * sizeof(void*));
static_assert(offsetof(MfpPortBlock, LogDirectory) == 2641 + 4 * sizeof(void*));
static_assert(sizeof(MfpPortBlock) == 2944 + 4 * sizeof(void*));

// Receive capacity until the device's buffer size is known.
inline constexpr uint32_t kInitialSbuffsize = 2061;

// A port block with the built-in defaults of the port, link and log
// settings (what the settings lookup gives when nothing is configured).
void InitPortBlockDefaults(MfpPortBlock& port);

// Reads the port, link, serial and log settings of the `subkey` key into
// the block: "Directory Path" (plain read; false when the key is missing),
// "Port Name" and the rest with seeds from `cfgPath`.  PortKind is set from
// the port name (kPortUnknown for other letters).
bool ReadPortSettings(MfpPortBlock& port, const char* subkeyPath, const char* cfgPath);

// "LPT..." 0, "COM..." 1, "USB..." 2, anything else kPortUnknown.
int32_t PortKindOf(const char* portName);

}  // namespace mfp
