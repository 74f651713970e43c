#pragma once
// The graphics driver host: the interface between the printer DC and a
// printer's graphics driver, and the engine services a driver imports.
//
// A driver is a shared library exporting `DrvEnableDriver`; it answers a
// table of driver functions by index.  The host creates one device per
// printer DC (DrvEnablePDEV), which fills in GDIINFO and DEVINFO, enables a
// one-bit surface, and for each page draws into that surface and calls
// DrvStartPage / DrvNextBand.  The driver writes the job through
// EngWritePrinter into the job the host opened for the printer handle.
// Failures are reported through the host's last error (87 invalid
// parameter, 119 engine too old, 122 buffer too small).
#include <plat/export.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ddi {

inline constexpr uint32_t kEngineVersion = 0x20000;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorNotSupported = 119;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;

// Driver function indices (the order of the driver's table).
enum DrvIndex : uint32_t {
  INDEX_DrvEnablePDEV = 0,
  INDEX_DrvResetPDEV,
  INDEX_DrvCompletePDEV,
  INDEX_DrvDisablePDEV,
  INDEX_DrvEnableSurface,
  INDEX_DrvDisableSurface,
  INDEX_DrvBitBlt,
  INDEX_DrvStretchBlt,
  INDEX_DrvCopyBits,
  INDEX_DrvTextOut,
  INDEX_DrvSendPage,
  INDEX_DrvStrokePath,
  INDEX_DrvFillPath,
  INDEX_DrvStrokeAndFillPath,
  INDEX_DrvRealizeBrush,
  INDEX_DrvStartPage,
  INDEX_DrvStartDoc,
  INDEX_DrvEndDoc,
  INDEX_DrvStartBanding,
  INDEX_DrvNextBand,
  INDEX_DrvDitherColor,
  INDEX_DrvPaint,
  INDEX_DrvLineTo,
  kDrvFunctionCount
};

using PFN = void*;
struct DRVFN {
  uint32_t iFunc;
  PFN pfn;
};
struct DRVENABLEDATA {
  uint32_t iDriverVersion;
  uint32_t c;
  DRVFN* pdrvfn;
};

using DHPDEV = void*;
using HDEV = void*;
using HANDLE = void*;
using HSURF = void*;

struct POINTL {
  int32_t x, y;
};
struct RECTL {
  int32_t left, top, right, bottom;
};
struct SIZEL {
  int32_t cx, cy;
};

struct CIECHROMA {
  int32_t x, y, Y;
};
struct COLORINFO {
  CIECHROMA Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
  int32_t RedGamma, GreenGamma, BlueGamma;
  int32_t MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye, YellowInMagentaDye, CyanInYellowDye, MagentaInYellowDye;
};
static_assert(sizeof(COLORINFO) == 120);

struct GDIINFO {
  uint32_t ulVersion;
  uint32_t ulTechnology;
  uint32_t ulHorzSize;  // millimetres
  uint32_t ulVertSize;
  uint32_t ulHorzRes;  // pixels
  uint32_t ulVertRes;
  uint32_t cBitsPixel;
  uint32_t cPlanes;
  uint32_t ulNumColors;
  uint32_t flRaster;
  uint32_t ulLogPixelsX;
  uint32_t ulLogPixelsY;
  uint32_t flTextCaps;
  uint32_t ulDACRed, ulDACGreen, ulDACBlue;
  uint32_t ulAspectX, ulAspectY, ulAspectXY;
  int32_t xStyleStep, yStyleStep, denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  uint32_t ulNumPalReg;
  COLORINFO ciDevice;
  uint32_t ulDevicePelsDPI;
  uint32_t ulPrimaryOrder;
  uint32_t ulHTPatternSize;
  uint32_t ulHTOutputFormat;
  uint32_t flHTFlags;
  uint32_t ulVRefresh, ulBltAlignment, ulPanningHorzRes, ulPanningVertRes;
};
static_assert(sizeof(GDIINFO) == 264);

struct LOGFONTW {
  int32_t lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
  char16_t lfFaceName[32];
};
static_assert(sizeof(LOGFONTW) == 92);

using HPALETTE = void*;
struct DEVINFO {
  uint32_t flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  uint32_t cFonts;
  uint32_t iDitherFormat;
  uint16_t cxDither, cyDither;
  HPALETTE hpalDefault;
};
static_assert(offsetof(DEVINFO, hpalDefault) == 296);

inline constexpr uint32_t BMF_1BPP = 1, BMF_24BPP = 4;

// A surface the engine draws into: a top-down bitmap whose rows are padded
// to 4 bytes.
struct SURFOBJ {
  DHPDEV dhpdev = nullptr;
  HSURF hsurf = nullptr;
  SIZEL sizlBitmap{};
  uint32_t cjBits = 0;
  void* pvBits = nullptr;
  void* pvScan0 = nullptr;
  int32_t lDelta = 0;
  uint32_t iBitmapFormat = 0;
  uint32_t fjBitmap = 0;
  HDEV hdev = nullptr;
};

// The driver's entry points, as the host calls them.
using PFN_DrvEnableDriver = int (*)(uint32_t engineVersion, uint32_t size, DRVENABLEDATA* out);
using PFN_DrvEnablePDEV = DHPDEV (*)(const void* devmode, const char16_t* logAddress, uint32_t patterns,
                                     HSURF* patternHandles, uint32_t gdiInfoSize, GDIINFO* gdiInfo,
                                     uint32_t devInfoSize, DEVINFO* devInfo, HDEV hdev, const char16_t* deviceName,
                                     HANDLE printer);
using PFN_DrvCompletePDEV = void (*)(DHPDEV dev, HDEV hdev);
using PFN_DrvResetPDEV = int (*)(DHPDEV oldDev, DHPDEV newDev);
using PFN_DrvDisablePDEV = void (*)(DHPDEV dev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV dev);
using PFN_DrvDisableSurface = void (*)(DHPDEV dev);
using PFN_DrvStartDoc = int (*)(SURFOBJ* so, const char16_t* docName, uint32_t jobId);
using PFN_DrvStartPage = int (*)(SURFOBJ* so);
using PFN_DrvSendPage = int (*)(SURFOBJ* so);
using PFN_DrvEndDoc = int (*)(SURFOBJ* so, uint32_t flags);
using PFN_DrvStartBanding = int (*)(SURFOBJ* so, POINTL* origin);
using PFN_DrvNextBand = int (*)(SURFOBJ* so, POINTL* origin);
using PFN_DrvDitherColor = uint32_t (*)(DHPDEV dev, uint32_t mode, uint32_t rgb, uint32_t* dither);

// --- Engine services ------------------------------------------------------------

// The last error of the calling thread.
PLAT_EXPORT void EngSetLastError(uint32_t error);
PLAT_EXPORT uint32_t EngGetLastError();

// Tagged pool memory.  FL_ZERO_MEMORY clears the block.
inline constexpr uint32_t FL_ZERO_MEMORY = 1;
PLAT_EXPORT void* EngAllocMem(uint32_t flags, size_t size, uint32_t tag);
PLAT_EXPORT void EngFreeMem(void* block);
// Blocks of a tag still allocated (for tests and leak checks).
PLAT_EXPORT size_t engPoolBlocks(uint32_t tag);
// When set, the allocation after `n` more fails (n = 0: the next one);
// negative turns it off.  For tests.
PLAT_EXPORT void engFailAllocAfter(long n);

// Semaphores (recursive locks).
using HSEMAPHORE = void*;
PLAT_EXPORT HSEMAPHORE EngCreateSemaphore();
PLAT_EXPORT void EngAcquireSemaphore(HSEMAPHORE sem);
PLAT_EXPORT void EngReleaseSemaphore(HSEMAPHORE sem);
PLAT_EXPORT void EngDeleteSemaphore(HSEMAPHORE sem);

// Job output: the bytes go to the sink the host bound to the printer
// handle.  False with fewer bytes written when the sink refuses.
PLAT_EXPORT int EngWritePrinter(HANDLE printer, const void* data, uint32_t size, uint32_t* written);
// A sink answers the bytes it took.
using PrinterSink = std::function<uint32_t(std::span<const uint8_t>)>;
// Binds (or with an empty sink, unbinds) a printer handle's output.
PLAT_EXPORT void engBindPrinter(HANDLE printer, PrinterSink sink);

// The engine's record of a device: the driver file and the printer's data
// file (the PPD).  HDEV points at one.
struct ENGDEVICE {
  std::u16string driverName;
  std::u16string dataFile;
  std::vector<std::string> jobNotes;  // what engNoteJob was told, each once
};
// A word from the driver for the user about the job it prints (a choice the
// printer cannot carry out, and what it does instead), which the host passes
// on: the raster filter as a warning in the job's state.
PLAT_EXPORT void engNoteJob(HDEV hdev, const char* text);
PLAT_EXPORT const char16_t* EngGetDriverName(HDEV hdev);
PLAT_EXPORT const char16_t* EngGetPrinterDataFileName(HDEV hdev);

// Printer data of the printer handle (a plat::spool printer): the spooler
// code (0 success, 2 missing, 234 more data); `needed` the size.
PLAT_EXPORT uint32_t EngGetPrinterData(HANDLE printer, const char16_t* value, uint32_t* type, void* data, uint32_t size,
                                       uint32_t* needed);
// Forms of the printer at level 1, names behind the records: true when they
// fit (error 122 and the size in `needed` otherwise).
struct FORM_INFO_1 {
  uint32_t Flags;
  const char16_t* pName;
  SIZEL Size;  // micrometres
  RECTL ImageableArea;
};
PLAT_EXPORT int EngEnumForms(HANDLE printer, uint32_t level, void* data, uint32_t size, uint32_t* needed,
                             uint32_t* returned);

// Run-time images: a library file loaded by path; entries by name.
using HIMAGE = void*;
PLAT_EXPORT HIMAGE EngLoadImage(const char16_t* path);
PLAT_EXPORT void* EngFindImageProcAddress(HIMAGE image, const char* name);
PLAT_EXPORT void EngUnloadImage(HIMAGE image);

// A file mapped read-only: its bytes and size, or null.
PLAT_EXPORT void* EngMapFile(const char16_t* path, size_t* size);
PLAT_EXPORT void EngUnmapFile(void* view);

// The engine's ANSI code page.
PLAT_EXPORT uint32_t EngGetCurrentCodePage();

// The engine's Type 1 fonts: each a metrics file (".pfm") and its outline
// file, the machine's own first, then those the engine lists as remote.
// None unless the host lists some; `lastModified` changes with the list.
struct TYPE1_FONT {
  const char16_t* metricsFile;
  const char16_t* outlineFile;
  uint32_t identifier;
};
// Fills up to `size` bytes of `list` (it may be null to learn the counts)
// and answers true; the strings stay valid until the host lists again.
PLAT_EXPORT int EngGetType1FontList(HDEV hdev, TYPE1_FONT* list, uint32_t size, uint32_t* localFonts,
                                    uint32_t* remoteFonts, int64_t* lastModified);
struct Type1FontFile {
  std::u16string metricsFile, outlineFile;
  bool remote = false;
};
// The host's list of Type 1 fonts (empty: none).
PLAT_EXPORT void engSetType1Fonts(std::vector<Type1FontFile> fonts);

// Sorting with a comparison.
PLAT_EXPORT void EngSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*));

}  // namespace plat::ddi
