#pragma once
// The status table of the scanner side: the protocol system table, whose
// leading port block the command client and the port transport read, and
// behind it the fields of the scan sequences and of the scan decoding.
// The scanner fields stand behind the table rather than in its work fields,
// because their handles, threads and pointers are native and do not fit
// the 32-bit room the table keeps for them.
//
// ScanProto allocates one zero-filled table per process; ScanSteps reads
// and writes it on its worker threads.  Fields that the EnquiryStatus
// polling thread and the caller both touch (JobState, CancelRequest) are
// read and written through std::atomic_ref; the scanner fields keep their
// natural alignment for that.
#include <mfp/command_client.h>
#include <mfp/system_table.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mfp {

#pragma pack(push, 1)

// The scan-job parameter block: thirty words, the table, the memory-scan
// flag.
struct ScanJobBlock {
  uint16_t Words[30];  // 0 resolution, 1 length | 0x8000, 2 width | 0x8000, 3 coding, ..., 29 table kind
  uint8_t Table[768];
  uint32_t MemoryScan;  // 0 direct scan, 1 memory scan
};
static_assert(sizeof(ScanJobBlock) == 832);

// The page record that the page set-up fills.
struct PageSetupInfo {
  uint32_t Unit;  // 0 dots per inch, 1 dots per millimetre
  uint32_t XDpi;
  uint32_t YDpi;
  float XDpm;
  float YDpm;
  uint32_t Width;
  uint32_t Length;
  uint32_t Rotation;  // 0 none, 1 90 degrees clockwise, 2 180, 3 270
};
static_assert(sizeof(PageSetupInfo) == 32);

#pragma pack(pop)

inline constexpr size_t kSupportedCommandsSize = 2061;

struct ScanTable {
  MfpSystemTable sys;

  // ---- scan sequences
  int32_t ScanSize;  // page bytes of the last transfer answer not yet used
  uint16_t ScanWidth;
  uint8_t LocalCapaFields[40];
  uint8_t ExtCapaItem2[34];
  uint8_t ExtCapaItem3[34];
  uint16_t ExtCapaItem81[2];
  void* SeqEvent;   // plat::ipc::Event* of the running request
  void* SeqThread;  // std::thread* of the recorded worker
  uint32_t SeqThreadId;
  int32_t RemoteCopyValue;
  int32_t JobState;  // 2 running, 0 ended, -1 command error, -2 device error, 4 cancelled
  uint16_t FileRefNumber;
  uint16_t CancelJobNumber;
  uint16_t JobDetail;
  uint16_t ListFilesWord;
  ScanJobBlock* lpScanJob;
  uint32_t ScanType;  // 1 direct, 2 memory
  uint32_t PageDataLength;
  uint8_t SupportedCommands[kSupportedCommandsSize];  // u16 count, then the codes
  uint8_t isEndOfPage;
  uint8_t isLastPage;
  uint8_t* lpPageSetup;  // the last page set-up answer from its block header on, Sbuffsize bytes
  int32_t LinkFailure;   // a LinkFailure, of the last command or port open

  // ---- scanner protocol control and decoding
  uint8_t MonitorPhase;
  uint8_t FirstPage;
  uint32_t ScanAreaWidth;
  uint32_t ScanAreaLength;
  int32_t ScanStatus;
  int32_t ScanPend;
  uint8_t* lpTemp;
  uint32_t ReqLinesTotal;
  uint32_t StrLinesTotal;
  uint32_t DecodedLines;
};

inline MfpPortBlock& portOf(ScanTable& t) { return t.sys.port; }

// What a failed step left in the table: why the link did not carry it, and
// its ErrorCode.
struct StepFailure {
  int32_t link;
  uint16_t code;
};
inline StepFailure stepFailureOf(const ScanTable& t) { return {t.LinkFailure, t.sys.port.ErrorCode}; }

// Puts a failed step's link failure back after the JobStatus that follows
// it, whose answer would clear it.  Only a step the link failed has one to
// keep (a step that failed inside this process leaves the status's own
// failure standing), and only while the status tells no error code of its
// own (none, or 0xFFFF when it could not be asked).
inline void keepStepFailure(ScanTable& t, StepFailure step) {
  const uint16_t code = t.sys.port.ErrorCode;
  if (step.link == kLinkCarried || (code != 0 && code != 0xFFFF)) return;
  t.LinkFailure = step.link;
  if (step.code != 0) t.sys.port.ErrorCode = step.code;
}

inline std::atomic_ref<int32_t> jobStateOf(ScanTable& t) { return std::atomic_ref<int32_t>(t.JobState); }
inline std::atomic_ref<uint8_t> cancelRequestOf(ScanTable& t) {
  return std::atomic_ref<uint8_t>(t.sys.port.CancelRequest);
}

}  // namespace mfp
