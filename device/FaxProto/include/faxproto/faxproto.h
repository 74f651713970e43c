#pragma once
// FaxProto: the fax protocol control.  Every program that drives the device
// for fax, print, status or the direct channel loads "FaxProto.dll" by name
// and binds its MfpCtl entries; the library keeps the process's one system
// table, binds the command sequences of "FaxSteps.dll" when it is loaded,
// and guards every device call with the table's job flag.
//
// The types below are what callers bind and hand over.
#include <mfp/system_table.h>

#include <cstdint>

namespace faxproto {

// The device status that MfpCtlGetDevStatus makes of the table's ErrorCode.
enum MfpDevStatus : int32_t {
  RMCDS_SUCCESS = 0,
  RMCDS_PRBUSY = -1,
  RMCDS_SCBUSY = -2,
  RMCDS_FXBUSY = -3,
  RMCDS_BUSY = -4,
  RMCDS_PRNOPAPER = -5,
  RMCDS_PRNOTONER = -6,
  RMCDS_PRJAM = -7,
  RMCDS_PRNOCARTRIDGE = -8,
  RMCDS_PRNOCASET = -9,
  RMCDS_PRERROR = -10,
  RMCDS_SCNOPAPER = -11,
  RMCDS_SCJAM = -12,
  RMCDS_SCERROR = -13,
  RMCDS_FXLINEBUSY = -14,
  RMCDS_FXERROR = -15,
  RMCDS_CANCEL = -16,
  RMCDS_DOOROPEN = -17,
  RMCDS_MEMORYFULL = -18,
  RMCDS_CNCTERR = -19,
  RMCDS_ERROR = -20,
  RMCDS_STATUSBUSY = -21,
  RMCDS_SETUPINBUSY = -22,
  RMCDS_SETUPOUTBUSY = -23,
  RMCDS_NOTSUPPORT = -24,
};

// True for the statuses after which a caller tries again later.
inline bool IsBusyStatus(int32_t status) {
  return (status <= RMCDS_PRBUSY && status >= RMCDS_BUSY) ||
         (status <= RMCDS_STATUSBUSY && status >= RMCDS_SETUPOUTBUSY);
}

// One block over a direct channel (MfpCtlDCTransfer).  A block of zero
// bytes is a pure poll for data from the device.
struct MfpDcTransfer {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  uint32_t taken = 0;  // out: bytes the device took
  uint8_t* reply = nullptr;
  uint32_t capacity = 0;
  uint32_t replyLength = 0;  // out
};

// The three capability texts of MfpCtlGetDevCap.
inline constexpr uint32_t kDevCapTextSize = 32;
inline constexpr uint32_t kDevCapSize = 3 * kDevCapTextSize;

// Window commands to the port controller (WM_COMMAND wParam).
inline constexpr uint32_t kNoticeFaxWaiting = 1280;
inline constexpr uint32_t kNoticePowerSave = 1281;
inline constexpr uint32_t kNoticeStartScanner = 1282;
inline constexpr const char* kPorterWindowClass = "cPorter";

using MfpCtlStartFn = int32_t (*)();
using MfpCtlEndFn = int32_t (*)();
using MfpCtlGetDevCapFn = int32_t (*)(uint8_t* buffer96);
using MfpCtlDCOpenFn = int32_t (*)(uint16_t* job, uint32_t type, uint32_t* blockSize);
using MfpCtlDCTransferFn = int32_t (*)(uint32_t job, MfpDcTransfer* record);
using MfpCtlDCCloseFn = int32_t (*)(uint32_t job);
using MfpCtlReqCancelJobFn = int32_t (*)(uint32_t job);
using MfpCtlGetDevStatusFn = int32_t (*)();
// Why the last MfpCtlStart failed, 0 when it did not: among others the
// session start's results for a port the user may not open (-406) and one
// another program holds (-407).
using MfpCtlGetStartFailureFn = int32_t (*)();
using MfpCtlFaxRcvReqFn = int32_t (*)();
using MfpCtlPowerSaveFn = int32_t (*)(uint32_t on);
using MfpCtlGetPowerSaveFn = int32_t (*)();
using MfpCtlReadPortDataFn = int32_t (*)(uint8_t* buffer, uint32_t length, uint32_t* count);
using MfpCtlWritePortDataFn = int32_t (*)(const uint8_t* data, uint32_t length, uint32_t* written);
using MfpCtlStartScannerReqFn = int32_t (*)();
using MfpCtlRecvDataFn = int32_t (*)(uint16_t* job, uint32_t* blockSize, uint32_t capacity, uint32_t* length,
                                     uint8_t* buffer);
using MfpCtlLogFn = int32_t (*)(int32_t code, const void* data, int32_t length);
using MfpCtlRecvProcFn = int32_t (*)(uint32_t job, const char* folder, char* buffer, int32_t value, int32_t* out);
using MfpCtlSendProcFn = int32_t (*)(uint32_t job, const char* tiffPath, const char* faxNumber, const char* subAddress,
                                     const char* password);
using MfpCtlEndWaitProcFn = int32_t (*)(uint32_t ignored, int32_t* pages);
using MfpCtlCancelProcFn = int32_t (*)(uint32_t job);
using MfpCtlGetAddressFn = void* (*)(const char* name, uint32_t* out);
using MfpGetTableAddressFn = mfp::MfpSystemTable* (*)();
using MfpGetSystemValueFn = int32_t (*)(mfp::MfpSystemTable* table, uint32_t mode);
using MfpReleaseSystemFn = int32_t (*)(mfp::MfpSystemTable* table);

}  // namespace faxproto
