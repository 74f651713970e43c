#pragma once
// The protocol system table: the settings and state of one process that
// drives the device, with the port block as its leading part, and the job
// block of the running output and receive job.  Both are packed in field
// order; pointers keep the native width.
//
// Mode 0 reads every device-stack setting into the table, in a fixed order
// (a failing step returns at once and leaves what was written); mode 1
// allocates the job block and the four command buffers.
#include <mfp/port_block.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace mfp {

#pragma pack(push, 1)

struct MfpJobBlock {
  uint16_t OutJobNumber;
  uint16_t Frn;
  int16_t OutJobKind;  // 3 fax send, 2 memory print, 1 direct print, 0 other
  int32_t OutRecId;
  uint8_t OutRow[418];
  uint16_t InJobNumber;
  uint16_t InFrn;
  int16_t InJobKind;  // 6 fax receive, 7 scan receive
  int32_t InRecId;
  uint8_t InRow[256];
};
static_assert(sizeof(MfpJobBlock) == 694);

struct MfpSystemTable {
  MfpPortBlock port;
  char MfpSubkey[260];
  char ProgramDirectory[260];
  uint8_t Work5[18];
  uint32_t Platform;  // 2: the NT line of Win32, the only one served
  uint32_t EnableWriteFileError;
  uint8_t Work6[68];
  uint32_t SendRowCount;
  MfpJobBlock* lpJobBlock;
  char InDataPath[260];
  char OutDataPath[260];
  char ScannerDataPath[260];
  uint8_t Work7[2];
  uint16_t EventTimer;
  char Ring3DllName[32];
  uint8_t* DcSendData;
  uint32_t DcSendLength;
  uint8_t* DcReplyBuffer;
  uint32_t DcReplyLength;
  uint16_t DCCloseWaitTimer;
  uint8_t Work8[24];
  uint32_t RecvCapacity;
  uint32_t RecvBufferSize;
  uint32_t RecvLength;
  uint16_t DcJobNumber;
  uint16_t RecvPollCount;
  uint16_t ReceiveRequest;
  int16_t DisplayIcon;
  int16_t CfpStartFlag;
  int16_t AtReadCount;
  int16_t StartPhase;
  int16_t WakeUpPending;
  int16_t ReceiveNotice;
  int16_t DataBaseReg;
  char SchedulerCaption[64];
  uint32_t ReceiveTick;
  int16_t EraseFileRequest;
  int16_t ScannerAppMode;
  int16_t ScannerFileFormat;
  int16_t ReceiveDataNotice;
  uint32_t GroupId;
  int32_t LeaseSecond;
  int32_t RecvFileMax;
  int32_t RecvListLock;
  int32_t RecvFileCount;
  char** RecvFileList;
};

#pragma pack(pop)

static_assert(offsetof(MfpSystemTable, MfpSubkey) == sizeof(MfpPortBlock));
static_assert(offsetof(MfpSystemTable, lpJobBlock) == sizeof(MfpPortBlock) + 618);
static_assert(offsetof(MfpSystemTable, SchedulerCaption) == sizeof(MfpPortBlock) + 1500 + 3 * sizeof(void*));
static_assert(sizeof(MfpSystemTable) == 4540 + 8 * sizeof(void*));

// Results of the table's operations.
inline constexpr int kTableOk = 0;
inline constexpr int kTableFailed = -1;
inline constexpr int kTableSettingMissing = -10;
inline constexpr int kTableNoMemory = -200;

// The platform id the table records: the NT line of Win32.
inline constexpr uint32_t kPlatformNt = 2;

// MfpGetSystemValue: mode (low 16 bits) 0 reads the settings, 1 allocates,
// any other does nothing.  0, -10, -200, -1 (mode 1 twice) or errno when the
// current folder cannot be read or PATH cannot be set.
int GetSystemValue(MfpSystemTable& table, int mode);
// MfpReleaseSystem: frees what mode 1 allocated (logged per buffer).
int ReleaseSystem(MfpSystemTable& table);

// The print mode of a "Fax Driver" or "Printer Driver" value: the first
// non-blank character after the first comma, "D"/"d" 0 (direct), any other
// 1 (memory); without a comma or with only blanks after it, `previous`.
uint8_t DriverModeOf(const char* value, uint8_t previous);
// "Miscellaneous Flags": four hexadecimal digits.
uint16_t MiscellaneousFlagsOf(const char* value);
// The COM port the redirector takes when "Redirect Port" is empty: one past
// the highest COM device in use ("COM1" when there is none).
std::string ChooseRedirectPort();

// The folder settings of mfp_subkey shared by the table and the port server:
// plain reads that fail (false) when the key does not open.
bool ReadMfpFolders(const char* mfpSubkey, char (&directory)[260], char (&inData)[260], char (&outData)[260],
                    char (&scannerData)[260]);

}  // namespace mfp
