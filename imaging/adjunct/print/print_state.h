#pragma once
// The print job state of the process: the eight print settings, the entry
// table of the job, the printer chosen, the worker's status and requests,
// and the print page image of the page being printed.
//
// The submitting thread and the worker meet only here, without a lock: the
// status, the request and the counters that cross threads are atomics,
// written with release and read with acquire, so that an entry (and the
// printer context) is complete before the count (or request) that shows
// it.  The entry table and the printer context belong to the worker once
// it has been started; only the worker frees them (a submitter frees the
// table only when no worker could be started).
#include <adjunct/print.h>
#include <plat/file.h>
#include <plat/spool_dc.h>
#include <scribe/records.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "spooler.h"

namespace adjunct::print {

using ::PrnSetInfo;

// Page places in a job or document.
inline constexpr uint8_t kPageFirst = 1;
inline constexpr uint8_t kPageMiddle = 2;
inline constexpr uint8_t kPageLast = 4;

struct PrnPageEntry {
  uint16_t wCopyNo;
  uint8_t bDocFlags;
  uint32_t dwDocPgIndex;
  II_PGINFO* pPgInfo;
};

// Worker status and requests.
inline constexpr uint8_t kThreadWaiting = 0;
inline constexpr uint8_t kThreadRunning = 1;
inline constexpr uint8_t kThreadIdle = 3;
inline constexpr uint8_t kRequestNone = 0;
inline constexpr uint8_t kRequestStart = 1;
inline constexpr uint8_t kRequestEnd = 2;
inline constexpr uint8_t kRequestAbort = 3;

// The printer chosen in a dialog or the default one: driver, device and
// output names in place of the device-names block.
struct DevNames {
  std::string driver;
  std::string device;
  std::string output;
};

struct PrnJobInfo {
  uint8_t bDefPrnGot = 0;
  PrnSetInfo JobSet{0, 0, 0, 1, 1, 0, 0, 0};
  uint16_t wCopies = 1;
  uint8_t bCollate = 0;
  std::string strDocName;
  uint8_t bDesignated = 0;
  std::unique_ptr<plat::spool::DevSettings> hDevMode;
  std::unique_ptr<DevNames> hDevNames;
  uint32_t dwPluginIndex = 0;
  std::string strPrnName;
  std::string strDrvName;
  adjunct::spooler::Dc hPrnDC;
  // The device settings of the running job, copied at its start: the
  // worker reads these, so that a dialog choosing another printer meanwhile
  // never changes what the worker is reading.
  plat::spool::DevSettings jobDevMode;
  std::thread hThread;
  int32_t bFullColorStretch = 1;
  int32_t bColorToMono = 0;
  std::atomic<uint8_t> bThreadStatus{kThreadIdle};
  std::atomic<uint8_t> bRequest{kRequestNone};
  uint32_t dwCollateBase = 0;
  std::atomic<uint32_t> dwPrnIndex{0};
  uint32_t dwDocPgIndex = 0;
  std::atomic<uint32_t> dwNumReqPgs{0};
  uint32_t dwEntryTotal = 0;
  PrnPageEntry* pEntries = nullptr;
  // The print page image (worker only).
  std::string strImgFile;
  plat::file::File imgFile;
  plat::file::Mapping hImgMap;
  uint8_t* pImgBits = nullptr;
  uint32_t dwImgType = 0;
  uint32_t dwBitCount = 0;
  uint16_t wPalCount = 0;
  uint8_t byPalette[768] = {};
  uint32_t dwPrnPgW = 0;
  uint32_t dwPrnPgH = 0;
  uint32_t dwXRes = 0;
  uint32_t dwYRes = 0;
  uint32_t dwLineBytes = 0;
  uint32_t dwLines = 0;
  int32_t bAnnDraw = 0;
  uint8_t bPrnPosition = 0;
  std::string strSelPageName;
  PrnSetInfo SavedSet{};
  std::string strDevName;
  uint8_t bLandscape = 0;
};

PrnJobInfo& prPgPrnInfo();

// Pages a sheet for an N-up setting: 1, 2 or 4.
inline uint32_t pagesPerSheet(uint8_t nUp) { return nUp == 1 ? 2 : nUp == 2 ? 4 : 1; }

// --- Job state (print_state.cpp) ---------------------------------------------

int32_t PrintRtnInit();
int32_t PrintRtnExit();
int32_t PrintRtnGetDefaultPrinter();
int32_t PrintRtnGetPrinterDriverName(const std::string& printer, std::string& driver);
int32_t PrintRtnReadPrintSetup();
int32_t PrintRtnWritePrintSetup();
// The library's registry key path and hive (HKEY_CURRENT_USER when the
// configuration says so).
bool printKeyIsUser();
std::string printKeyPath();
// Releases a page the library owns: thumbnail, annotation items and block,
// page image, then the page record.
void releasePage(II_PGINFO* page);
// Frees the entry table of an ended job with any page still in it (the
// worker has released the pages it was given).
void collectTable();
// The printer's current settings: the designated printer's, else a copy of
// hDevMode; false when there are none.
bool currentDevMode(plat::spool::DevSettings& out);
// The print icon: on the designated plug-in application or on the bar.
void setPrintIcon(uint8_t status);
// One trace line.
void trace(const std::string& line);

// --- Page image (print_image.cpp) --------------------------------------------

int32_t PrintRtnPageImagePrintStart(uint32_t entry);
int32_t PrintRtnPageImagePrintEnd(uint32_t entry);
int32_t PrintRtnCreatePrintPageImage(const II_PGIMGINFO* page);
int32_t PrintRtnDeletePrintPageImage();
int32_t PrintRtnDrawPageImageToPrintPageImage(const II_PGIMGINFO* page);
int32_t PrintRtnDrawAnnotationToPrintPageImage(uint32_t pageNo, const II_ANNOINFO* annotations);
// The white value of a palette image (repeated in every pixel of a byte).
uint8_t whiteFillByte(uint32_t bitsPerPixel, uint16_t paletteCount, const uint8_t* palette);
// The page image of a block when its header and bytes fit the block and
// describe a page that can be printed; null otherwise.
const II_PGIMGINFO* checkedPageImage(II_MEMBLK* block);

// --- Layout and device output (print_layout.cpp) -----------------------------

struct PageArea {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t hRes = 0, vRes = 0;
};
struct DeviceGeometry {
  int32_t width = 0, height = 0, offsetX = 0, offsetY = 0, logX = 0, logY = 0;
};
// The page area of a slot on a sheet.
PageArea pageAreaOf(const DeviceGeometry& device, uint8_t nUp, uint32_t slot);
struct Placement {
  int32_t dx = 0, dy = 0, dw = 0, dh = 0;  // relative to the area
  int32_t sx = 0, sy = 0, sw = 0, sh = 0;
};
// Where an image of w x h pixels at xr x yr dpi lands in an area.
Placement placeImage(const PageArea& area, uint32_t w, uint32_t h, uint32_t xr, uint32_t yr, uint8_t position,
                     uint8_t size, uint8_t nUp);
uint8_t quarterTurnPosition(uint8_t p);
uint8_t halfTurnPosition(uint8_t p);

int32_t PrintRtnGetPrintPageArea(uint32_t entry, PageArea& area);
int32_t PrintRtnCopyPrintPageImageToDevice(uint32_t entry);
int32_t PrintRtnStretchDIBCopyToDevice(plat::spool::PrinterDC* dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                       int32_t sx, int32_t sy, int32_t sw, int32_t sh, const uint8_t* bits,
                                       size_t bitsSize, const plat::spool::BitmapInfoHeader& header,
                                       std::span<const plat::spool::RgbQuad> colours);
int32_t PrintRtnDrawPageFrame(uint32_t entry);
int32_t PrintRtnGetPaperOfPage(uint32_t entry, uint16_t& paperId, int16_t& orientation);
// The paper check on an entry that is being handed over.
int32_t PrintRtnGetPaperOfPageFor(const PrnPageEntry& entry, uint16_t& paperId, int16_t& orientation);
int32_t PrintRtnMapPrintPageImage();
void PrintRtnUnmapPrintPageImage();

// --- Worker (print_thread.cpp) -----------------------------------------------

void PrintRtnPageImagePrintThread();

}  // namespace adjunct::print
