#pragma once
// The capture printer's wire records: the job record CCDRVHANDLE, which is
// copied byte for byte into the shared block that Converter reads, the
// shared block CONVERTER_SHM, and the head of a page data file (the page
// image information, pixels at 820).
//
// Every handle and pointer field holds a 32-bit id from the owning
// process's object table (capture/src/objects.h), never a cut pointer; a
// second process uses only the texts and numbers of its copy and opens
// files by path.
#include <scribe/records.h>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// A memory block as the record carries it: the native II_MEMBLK with its
// handles and view as 32-bit ids.
struct CcMemBlk {
  uint32_t dwSize;  // CC_MEMBLK_SIZE
  uint32_t dwKind;  // 1: temporary file mapped
  uint32_t hFile;
  uint32_t hMapping;
  uint32_t hGlobal;  // always 0
  uint32_t lpData;   // id of the mapped view
  char szPath[300];
};
static_assert(sizeof(CcMemBlk) == 324);
inline constexpr uint32_t CC_MEMBLK_SIZE = 324;

inline constexpr size_t CC_TEXT = 261;

struct CCDRVHANDLE {
  char szSignature[4];  // "GSRD"
  uint32_t hPrinter;
  uint32_t dwJobId;
  int32_t lStatus;  // CC_STATUS_
  int32_t lWritePrinterCount;
  int32_t lStartPageCount;
  int32_t lEndPageCount;
  char szIniPath[CC_TEXT];
  char szSystemName[64];
  char szFioName[CC_TEXT];
  char szFioConfig[CC_TEXT];
  char szCommName[CC_TEXT];
  char szCommConfig[CC_TEXT];
  char szIcName[CC_TEXT];
  char szOutputDir[CC_TEXT];
  char szOutputFile[CC_TEXT];
  char szDefaultDocName[CC_TEXT];
  uint8_t byReserved1[3];
  int32_t lOutputMode;
  int32_t lFormat;
  int32_t lLowFormat;
  int32_t lCompress;
  int32_t lMonoCompress;
  int32_t lLowCompress;
  int32_t lLowMonoCompress;
  int32_t lJpegQuality;
  int32_t lLowJpegQuality;
  int32_t lResolution;
  int32_t lLowResolution;
  char szObjectName[CC_TEXT];
  char szAbortObjectName[CC_TEXT];
  char szInitialApp[CC_TEXT];
  char szFinishApp[CC_TEXT];
  char szStatusPath[CC_TEXT];
  uint8_t byReserved2[3];
  int32_t lLogSw;
  int32_t lExeSw;
  char szPagePath[264];
  uint32_t dwPageNo;
  II_PGIMGINFO PgImgInfo;
  CcMemBlk PgImg;
  CcMemBlk LowImg;
  uint8_t byReserved3[16];
  uint32_t hAbortSemaphore;
  uint32_t dwInJob;
  uint32_t dwParserState;  // CC_PARSE_
  uint8_t byLetter;
  uint8_t byBlockFlag;
  uint8_t byRecordHead[8];  // the first data bytes of the record being parsed
  uint8_t byReserved5[2];
  uint32_t dwRecordLength;
  uint32_t dwRecordConsumed;
  int32_t lErrorCode;
  char szPrinterName[CC_TEXT];
  char szShmPath[CC_TEXT];
  char szModuleBase[14];
  uint32_t hShmFile;
  uint32_t hShmMapping;
  uint32_t hShmView;
  uint32_t hConverter;
  uint32_t hInstance;
};

#pragma pack(pop)

static_assert(sizeof(CCDRVHANDLE) == 6152);
static_assert(offsetof(CCDRVHANDLE, hPrinter) == 4);
static_assert(offsetof(CCDRVHANDLE, dwJobId) == 8);
static_assert(offsetof(CCDRVHANDLE, lStatus) == 12);
static_assert(offsetof(CCDRVHANDLE, lWritePrinterCount) == 16);
static_assert(offsetof(CCDRVHANDLE, lStartPageCount) == 20);
static_assert(offsetof(CCDRVHANDLE, lEndPageCount) == 24);
static_assert(offsetof(CCDRVHANDLE, szIniPath) == 28);
static_assert(offsetof(CCDRVHANDLE, szSystemName) == 289);
static_assert(offsetof(CCDRVHANDLE, szFioName) == 353);
static_assert(offsetof(CCDRVHANDLE, szFioConfig) == 614);
static_assert(offsetof(CCDRVHANDLE, szCommName) == 875);
static_assert(offsetof(CCDRVHANDLE, szCommConfig) == 1136);
static_assert(offsetof(CCDRVHANDLE, szIcName) == 1397);
static_assert(offsetof(CCDRVHANDLE, szOutputDir) == 1658);
static_assert(offsetof(CCDRVHANDLE, szOutputFile) == 1919);
static_assert(offsetof(CCDRVHANDLE, szDefaultDocName) == 2180);
static_assert(offsetof(CCDRVHANDLE, byReserved1) == 2441);
static_assert(offsetof(CCDRVHANDLE, lOutputMode) == 2444);
static_assert(offsetof(CCDRVHANDLE, lFormat) == 2448);
static_assert(offsetof(CCDRVHANDLE, lLowFormat) == 2452);
static_assert(offsetof(CCDRVHANDLE, lCompress) == 2456);
static_assert(offsetof(CCDRVHANDLE, lMonoCompress) == 2460);
static_assert(offsetof(CCDRVHANDLE, lLowCompress) == 2464);
static_assert(offsetof(CCDRVHANDLE, lLowMonoCompress) == 2468);
static_assert(offsetof(CCDRVHANDLE, lJpegQuality) == 2472);
static_assert(offsetof(CCDRVHANDLE, lLowJpegQuality) == 2476);
static_assert(offsetof(CCDRVHANDLE, lResolution) == 2480);
static_assert(offsetof(CCDRVHANDLE, lLowResolution) == 2484);
static_assert(offsetof(CCDRVHANDLE, szObjectName) == 2488);
static_assert(offsetof(CCDRVHANDLE, szAbortObjectName) == 2749);
static_assert(offsetof(CCDRVHANDLE, szInitialApp) == 3010);
static_assert(offsetof(CCDRVHANDLE, szFinishApp) == 3271);
static_assert(offsetof(CCDRVHANDLE, szStatusPath) == 3532);
static_assert(offsetof(CCDRVHANDLE, byReserved2) == 3793);
static_assert(offsetof(CCDRVHANDLE, lLogSw) == 3796);
static_assert(offsetof(CCDRVHANDLE, lExeSw) == 3800);
static_assert(offsetof(CCDRVHANDLE, szPagePath) == 3804);
static_assert(offsetof(CCDRVHANDLE, dwPageNo) == 4068);
static_assert(offsetof(CCDRVHANDLE, PgImgInfo) == 4072);
static_assert(offsetof(CCDRVHANDLE, PgImgInfo) + offsetof(II_PGIMGINFO, wNumColors) == 4100);
static_assert(offsetof(CCDRVHANDLE, PgImgInfo) + offsetof(II_PGIMGINFO, dwChannelOrder) == 4872);
static_assert(offsetof(CCDRVHANDLE, PgImgInfo) + offsetof(II_PGIMGINFO, dwNumLines) == 4888);
static_assert(offsetof(CCDRVHANDLE, PgImg) == 4896);
static_assert(offsetof(CCDRVHANDLE, LowImg) == 5220);
static_assert(offsetof(CCDRVHANDLE, byReserved3) == 5544);
static_assert(offsetof(CCDRVHANDLE, hAbortSemaphore) == 5560);
static_assert(offsetof(CCDRVHANDLE, dwInJob) == 5564);
static_assert(offsetof(CCDRVHANDLE, dwParserState) == 5568);
static_assert(offsetof(CCDRVHANDLE, byLetter) == 5572);
static_assert(offsetof(CCDRVHANDLE, byBlockFlag) == 5573);
static_assert(offsetof(CCDRVHANDLE, byRecordHead) == 5574);
static_assert(offsetof(CCDRVHANDLE, byReserved5) == 5582);
static_assert(offsetof(CCDRVHANDLE, dwRecordLength) == 5584);
static_assert(offsetof(CCDRVHANDLE, dwRecordConsumed) == 5588);
static_assert(offsetof(CCDRVHANDLE, lErrorCode) == 5592);
static_assert(offsetof(CCDRVHANDLE, szPrinterName) == 5596);
static_assert(offsetof(CCDRVHANDLE, szShmPath) == 5857);
static_assert(offsetof(CCDRVHANDLE, szModuleBase) == 6118);
static_assert(offsetof(CCDRVHANDLE, hShmFile) == 6132);
static_assert(offsetof(CCDRVHANDLE, hShmMapping) == 6136);
static_assert(offsetof(CCDRVHANDLE, hShmView) == 6140);
static_assert(offsetof(CCDRVHANDLE, hConverter) == 6144);
static_assert(offsetof(CCDRVHANDLE, hInstance) == 6148);
static_assert(offsetof(CcMemBlk, szPath) == 24);

inline constexpr uint32_t CCDRVHANDLE_SIZE = 6152;

// Job states.
inline constexpr int32_t CC_STATUS_RUNNING = 1;
inline constexpr int32_t CC_STATUS_DONE = 2;
inline constexpr int32_t CC_STATUS_ERROR = 3;
inline constexpr int32_t CC_STATUS_ABORTED = 4;

// Error codes of a job whose data was not a whole job: no page began
// (an empty stream, or a filter before the spooler that failed), or the
// stream ended inside a page or before the job's end (a filter that failed
// part of the way).
inline constexpr int32_t CC_ERROR_NO_PAGE = 61;
inline constexpr int32_t CC_ERROR_CUT_OFF = 62;
// Not enough free disk space for a page (also a page write that found its
// disk full).
inline constexpr int32_t CC_ERROR_NO_SPACE = 59;

// The "Output Mode" that drops every page (none is begun or written).
inline constexpr int32_t CC_OUTPUT_MODE_DISCARD = 999;

// Parser states.
inline constexpr uint32_t CC_PARSE_SEEK = 0;
inline constexpr uint32_t CC_PARSE_LENGTH = 1;
inline constexpr uint32_t CC_PARSE_LETTER = 2;
inline constexpr uint32_t CC_PARSE_DATA = 3;

// CONVERTER_SHM: the shared block of a job, the whole content of its file.
inline constexpr uint32_t SHM_SEQUENCE = 0;  // i32: 0 new, page number, -1 end
inline constexpr uint32_t SHM_SIZE = 4;      // u32: 6152 write, 10 end
inline constexpr uint32_t SHM_COMMAND = 8;   // u32: 0 write, 1 end (2 ends too)
inline constexpr uint32_t SHM_RECORD = 12;   // the job record copy
inline constexpr uint32_t SHM_VALID = 300020;
inline constexpr uint32_t CONVERTER_SHM_SIZE = 300040;
static_assert(SHM_RECORD + CCDRVHANDLE_SIZE + 293856 == SHM_VALID);
static_assert(SHM_VALID + 4 + 16 == CONVERTER_SHM_SIZE);
inline constexpr uint32_t SHM_END_SIZE = 10;
inline constexpr uint32_t SHM_CMD_WRITE = 0;
inline constexpr uint32_t SHM_CMD_END = 1;

// A page data file: the page image information head (824 bytes, of which
// the last four are unused), then the bottom-up pixel lines from 820.
inline constexpr uint32_t PAGE_HEAD = 824;
inline constexpr uint32_t PAGE_BITS = 820;
static_assert(offsetof(II_PGIMGINFO, byBits) == PAGE_BITS);
static_assert(offsetof(II_PGIMGINFO, dwImgSize) == 808);
static_assert(offsetof(II_PGIMGINFO, dwLineBytes) == 812);
static_assert(offsetof(II_PGIMGINFO, dwNumLines) == 816);
static_assert(offsetof(II_PGIMGINFO, dwBottomUp) == 804);
