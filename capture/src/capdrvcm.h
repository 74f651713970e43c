#pragma once
// capdrvcm's insides: the job, the INI and status file, the parser and
// page writers, the out-of-process hand-off and the spooler entries.
#include "common.h"

#include <capture/records.h>
#include <capture/status_file.h>
#include <plat/spool.h>

#include <cstdint>
#include <string>

namespace capture {

// The job as this module keeps it: the wire record first (the spooler's
// driver handle is its address), then what never travels.
struct CaptureJob {
  CCDRVHANDLE rec;
  // The period of the waits for Converter, in milliseconds ([Option]
  // "Wait Period", 10 seconds unless set).
  uint32_t periodMs = 10000;
};
static_assert(offsetof(CaptureJob, rec) == 0);
inline CaptureJob* jobOf(CCDRVHANDLE* rec) { return reinterpret_cast<CaptureJob*>(rec); }

// A new job record, zero-filled; null when out of memory.
CCDRVHANDLE* newJobRecord();
void freeJobRecord(CCDRVHANDLE* rec);

// Periods without an answer after which Converter counts as hung: at the
// start and for a page, and at the end.
inline constexpr uint32_t kAnswerPeriods = 61;
inline constexpr uint32_t kEndPeriods = 62;

// The largest page data file (image bytes and head): the head's fields
// are 32-bit.  Lowered by the fuzz target.
void setMaxPageBytes(uint64_t bytes);
uint64_t maxPageBytes();

// The INI and the status file.
uint32_t ccReadIniInfo(CCDRVHANDLE* rec);
uint32_t ccWriteStatusInfo(CCDRVHANDLE* rec);
// The output name with the listed characters removed (double-byte
// characters kept whole).
std::string cleanDocumentName(std::string_view name);
// `name` cut at a whole letter so that its page files' names and paths in
// `outputDir` fit their fields and the file system, with `reserve` bytes
// left over for a suffix.
std::string fittingOutputName(std::string name, std::string_view outputDir, size_t reserve = 0);
// A name from the job's title that files of an earlier job in `outputDir`
// bear (the same document printed again), in any ASCII case, as " (2)",
// " (3)", ... after it, the first that none bears, still fitting; `name`
// when none bears it.
std::string unusedOutputName(const std::string& name, std::string_view outputDir);

// The spooler, through the printer handle's id.
bool ccGetPrinter(uint32_t printer, uint32_t level, plat::spool::PrinterInfo& out);
bool ccGetJob(uint32_t printer, uint32_t jobId, plat::spool::JobInfo& out);
bool ccAbortPrinter(uint32_t printer);
uint32_t ccGetPrinterDrvDir(std::string& out);

// The image libraries of the process.
uint32_t ccInitLibrary(CCDRVHANDLE* rec);
uint32_t ccExitLibrary();
FioTable& fioTable();
IcTable& icTable();

// Parsing and pages.
uint32_t ccConvertPrintData(CCDRVHANDLE* rec, uint32_t count, const uint8_t* bytes);
uint32_t ccCreateImageFile(CCDRVHANDLE* rec, const uint8_t* run, uint32_t length, uint32_t flags);
uint32_t ccConvertResolution(uint8_t* source, uint8_t* destination);
bool ccCheckDiskSpace(CCDRVHANDLE* rec);
uint32_t ccWriteImageFile(CCDRVHANDLE* rec);
uint32_t ccWriteBmpFile(CCDRVHANDLE* rec);
// Closes and deletes the page files of the record.
void closePageFiles(CCDRVHANDLE* rec);

// Converter.
uint32_t ccInitSpConvert(CCDRVHANDLE* rec);
uint32_t ccWriteImageFileByExe(CCDRVHANDLE* rec);
uint32_t ccExitSpConvert(CCDRVHANDLE* rec);

// The spooler entries.
CCDRVHANDLE* ccDrvSplStartDoc(void* printer, uint32_t jobId, const void* instance);
int ccDrvSplWritePrinter(CCDRVHANDLE* rec, const void* buffer, uint32_t count, uint32_t* written);
void ccDrvSplEndDoc(CCDRVHANDLE* rec);
// Closes the job and frees its record; the job's last status (2, 3 or 4;
// 0 without a record), with its error code in `errorCode` when given.
int32_t ccDrvSplClose(CCDRVHANDLE* rec, int32_t* errorCode = nullptr);
int ccDrvSplStartPage(CCDRVHANDLE* rec);
int ccDrvSplEndPage(CCDRVHANDLE* rec);
void ccDrvSplAbort(CCDRVHANDLE* rec);

// The start and finish programs' command line: the program, " /S" and the
// quoted status file path.
std::string appCommandLine(const CCDRVHANDLE& rec, std::string_view program);

}  // namespace capture
