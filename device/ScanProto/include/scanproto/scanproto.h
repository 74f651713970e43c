#pragma once
// ScanProto: the scanner protocol control.  The scanner device interface
// drives the device through these operations: start and end, the device's
// capabilities, a scan job, its pages and their image lines, cancel, a
// status, and a copy on the device.  One status table per process; every
// command goes through ScanSteps, fax-coded data through Pack32C's
// DECOMPRESS, JPEG data through PackJpg, all three bound by name from the
// device stack's program folder when the library is loaded.
//
// The records are packed and little-endian; PtlScanData holds a native
// pointer and keeps its natural alignment.
#include <plat/export.h>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct PtlDpiRes {
  uint32_t XRes;
  uint32_t YRes;
};
struct PtlMmRes {
  float XRes;
  float YRes;
};

struct PtlTypeCap {
  uint32_t ImageType;  // ImgCvType code
  uint32_t Halftone;   // 0 none, 1..7
  struct {
    uint32_t Cnt;
    PtlDpiRes DpiRes[15];
  } InchResList;
  struct {
    uint32_t Cntl, XMax, XMin, XStep, YMax, YMin, YStep;
  } InchResRange;
  struct {
    uint32_t Cnt;
    PtlMmRes MmRes[15];
  } MmResList;
  // Range block A (threshold): present, default, lowest, highest, step.
  struct {
    uint32_t Cntl, Default, Min, Max, Step;
  } ThresholdRange;
  uint32_t ToneCntl;   // gamma mode: 0 none, 1 one table, 2 three, 3 both
  uint32_t ColorCntl;  // 1: a colour matrix can be given
  // Range block B (edge enhancement): present, default, lowest, highest.
  uint32_t EdgeCntl, EdgeDefault, EdgeMin, EdgeMax;
  uint32_t EdgeCoefCntl;
  uint32_t Reserved[64];
};
static_assert(sizeof(PtlTypeCap) == 588);

struct PtlDevCap {
  uint32_t TypeCnt;
  PtlTypeCap TypeCap[15];
  char DeviceText1[32];
  char DeviceText2[32];
  uint32_t MaxXScan;  // millimetres
  uint32_t MaxYScan;
  uint32_t PaperCnt;
  uint32_t DefaultPaper;
  uint32_t PaperList[64];
  uint32_t ScanCmdCnt;
  uint32_t ScanCmdList[5];  // 1 memory scan, 0 direct scan
  char DeviceText3[32];
};
static_assert(sizeof(PtlDevCap) == 9216);
static_assert(offsetof(PtlDevCap, DeviceText1) == 8824);
static_assert(offsetof(PtlDevCap, PaperList) == 8904);
static_assert(offsetof(PtlDevCap, ScanCmdCnt) == 9160);
static_assert(offsetof(PtlDevCap, DeviceText3) == 9184);

struct ScnAreaInfo {
  uint32_t X;
  uint32_t Y;
  uint32_t Width;
  uint32_t Length;
};

struct PtlScanPara {
  uint32_t ImgType;
  uint32_t HalftoneCode;
  uint32_t ResUnit;  // 0 dots per inch, other dots per millimetre
  uint32_t XDpi;
  uint32_t YDpi;
  float XDpm;
  float YDpm;
  uint32_t PaperCode;
  ScnAreaInfo Area;
  uint32_t GammaKind;  // 0 none, 1 one 256-byte table, 2 768 bytes
  uint8_t GammaTable[768];
  uint32_t MatrixOn;
  double ColorMatrix[9];
  uint32_t ThresholdOn;  // value A
  uint32_t ThresholdValue;
  uint32_t EdgeMode;  // value B
  uint32_t EdgeLevel;
  uint32_t FinalPass;   // word 13 of the scan job
  uint32_t MemoryScan;  // non-zero: memory scan
};
static_assert(sizeof(PtlScanPara) == 920);

struct PtlPageInfo {
  uint32_t Reserved;  // not written
  uint32_t Unit;      // 1: the resolution is in dots per millimetre
  uint32_t XDpi;
  uint32_t YDpi;
  float XDpm;
  float YDpm;
  uint32_t Width;
  uint32_t Length;
  uint32_t Turn;  // 0 none, 1 90 degrees clockwise, 2 180, 3 270
};
static_assert(sizeof(PtlPageInfo) == 36);

#pragma pack(pop)

struct PtlStrMemInfo {
  uint8_t* pMem;
  uint32_t ByteOfLine;
  uint32_t Lines;
};
struct PtlScanData {
  uint32_t ReqLines;
  uint32_t StrLines;
  PtlStrMemInfo StrMemInfo;
  uint32_t NextPage;
};

// PtlCtlGetDevStatus: 0 and -1 to -7 as the device's error code gives them
// (-7 also before any start), and beyond them why the last failure
// happened: the port server not running or gone, no device at the
// configured port (also a port that never gave a byte), the device's own
// error without a status of its own (a code of no other status, or the
// exchange broken off), the port held by another program, a port the user
// has no right to open.  A device that
// answered before and gives no answer in the command time is -6, not
// connected.  After a failed PtlCtlStart the status is that of its failure.
inline constexpr int kPtlStatusStackDown = -8;
inline constexpr int kPtlStatusNoDevice = -9;
inline constexpr int kPtlStatusDeviceError = -10;
inline constexpr int kPtlStatusPortInUse = -11;
inline constexpr int kPtlStatusPortDenied = -12;

NV_ENTRY int PtlCtlStart();
NV_ENTRY int PtlCtlEnd();
NV_ENTRY int PtlCtlGetDevCap(PtlDevCap* cap);
NV_ENTRY int PtlCtlSetScanPara(PtlScanPara* para);
NV_ENTRY int PtlCtlReqPgScan(PtlPageInfo* page);
NV_ENTRY int PtlCtlGetScanData(PtlScanPara* para, PtlScanData* data);
NV_ENTRY int PtlCtlReqCancelJob();
NV_ENTRY int PtlCtlGetDevStatus();
NV_ENTRY int PtlCtlReqRmtCopy(int32_t* value);
NV_ENTRY int PtlCtlGetCopyStatus();
