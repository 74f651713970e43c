#pragma once
// The renderer's device: one per printer DC, with its settings, paper,
// surface, job output and document state.
#include <plat/spool_ddi.h>
#include <plat/spool_ddi_draw.h>
#include <ppd/bpd.h>
#include <rqtnsettings/driver_settings.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output.h"
#include "support.h"

namespace renderer {

inline constexpr uint32_t kDeviceSignature = 0x50534444;

// The colour build (QTXNTIPM) is this source compiled with
// RENDERER_COLOUR_BUILD=1: colour bands on colour devices, custom forms by
// size and the version 3 BPD with its 89-keyword parser.
#ifndef RENDERER_COLOUR_BUILD
#define RENDERER_COLOUR_BUILD 0
#endif
inline constexpr bool kColourBuild = RENDERER_COLOUR_BUILD != 0;
inline constexpr ppd::PpdVariant kPpdVariant = kColourBuild ? ppd::PpdVariant::kSecondReader : ppd::PpdVariant::kFirst;

// A colour band surface holds at most this many bytes.
inline constexpr uint32_t kMaxBandBytes = 16777216;
// Raw rows go out in image records of at most this many bytes.
inline constexpr uint32_t kBandBlockBytes = 65533;

// The band state of a page on a colour device.
struct ColourBands {
  uint64_t imageBytes = 0;  // stride x page height
  uint64_t written = 0;
  uint32_t pageHeight = 0;
  uint32_t bandHeight = 0;
  uint32_t origin = 0;
  bool firstWritten = false;
};

// PPD lengths (PaperDimension, ImageableArea, the custom page size) are
// PostScript points with 8 fraction bits; ten of the renderer's 1/720-inch
// units make a point.
inline constexpr int32_t kPpdLengthScale = 10;

// The paper being printed; lengths in the renderer unit.
struct PaperRecord {
  char16_t formName[32];
  char pageSizeKeyword[32];
  int32_t llx, lly, urx, ury;
  int32_t width, height;
  uint32_t swapped;
  uint16_t pageSizeOption;
};

// A device font's metrics (em units of 1/1000), kept for every font the
// printer holds; the engine draws all text itself, so nothing reads them.
struct DeviceFontMetrics {
  char16_t face[32];
  uint16_t id;  // the BPD font's id; 0 for an installed Type 1 font
  uint16_t weight;
  uint8_t italic, charSet, pitchAndFamily, remote;
  int16_t ascent, descent, avgWidth, maxWidth;
  uint8_t firstChar, lastChar;
};

// The device's halftone scratch record: the busy bit of a stretch under
// way, the halftone mode bytes, the DEVMODE's colour adjustment and, while
// the device prints in colour, a colour work buffer of kHalftoneColourBytes
// from the device's allocation list.  44 bytes with 32-bit pointers.
inline constexpr size_t kHalftoneColourBytes = 1024;
struct HalftoneScratch {
  uint8_t busy;
  uint8_t mode[3];
  plat::ddi::COLORADJUSTMENT colorAdjustment;
  uint8_t reserved[12];
  uint8_t* colourBuffer;
};
static_assert(offsetof(HalftoneScratch, colourBuffer) == 40);

struct Composition;
struct CompositionFree {
  void operator()(Composition* c) const;
};

// Compression codes of the job.
enum : uint8_t { kCodeMh = 1, kCodeMr = 2, kCodeMmr = 3, kCodeJbig = 4 };

struct RendererDevice {
  uint32_t signature = kDeviceSignature;
  rqtn::RQTN_DevMode devmode{};
  AllocList* mem = nullptr;
  plat::ddi::HANDLE printer = nullptr;
  plat::ddi::HDEV hdev = nullptr;
  plat::ddi::HIMAGE module = nullptr;
  std::u16string driverPath;
  rqtn::PrinterData printerData{};
  std::unique_ptr<ppd::BpdImage> bpd;
  uint8_t compression = kCodeMh;
  uint16_t copies = 1;
  PaperRecord paper{};
  // The paper is a size of its own (a custom form), not a PPD PageSize.
  bool customPaper = false;
  uint32_t resolution = 300;  // the DEVMODE's
  uint32_t effective = 300;   // drawn at
  uint32_t nupPercent = 100;
  uint32_t pageCounter = 0;
  // Colour build: the BPD marks a colour device (pages go out raw through
  // the band writer) and the DEVMODE asks for colour (24-bit bands).
  bool colourDevice = false, colourPages = false;
  ColourBands bands;
  bool docStarted = false, pageStarted = false, headerWritten = false, resetInDoc = false, samePaper = false,
       manualFeed = false;
  JobOutput out;
  HalftoneScratch* halftone = nullptr;
  // N-up slots, the stored duplex side and the slot counter of the document;
  // moved to the new device when the DEVMODE is reset in mid-document.
  std::unique_ptr<Composition, CompositionFree> comp;
  plat::ddi::SURFOBJ surface{};
  void* bits = nullptr;
  void* palette = nullptr;
  // The BPD's fonts and the engine's remote Type 1 fonts; the machine's own
  // Type 1 fonts, shared by every device; TrueType faces and their device
  // fonts (a leading "!" when the printer lacks that font).
  std::vector<DeviceFontMetrics> deviceFonts;
  std::shared_ptr<const std::vector<DeviceFontMetrics>> type1Fonts;
  std::vector<std::pair<std::u16string, std::u16string>> fontSubstitutions;
  uint32_t signatureEnd = kDeviceSignature;
};

// The device behind a handle, or null (error 87) when a signature is wrong.
RendererDevice* validDevice(void* handle);

// Driver-wide semaphores.
struct DriverLocks {
  plat::ddi::HSEMAPHORE fontTable = nullptr, bpd = nullptr, type1 = nullptr, spare = nullptr;
};
DriverLocks& driverLocks();

// --- BPD access ------------------------------------------------------------------

// The printer's BPD beside its PPD, or the PPD compiled in memory.
std::unique_ptr<ppd::BpdImage> loadRendererBpd(const std::u16string& ppdPath, unsigned fontOrderMode);
uint16_t defaultResolution(const ppd::BpdImage& bpd);
// The first Resolution option whose keyword begins with that number, or 0.
uint32_t resolutionOption(const ppd::BpdImage& bpd, uint32_t dpi);
// The first option of a predefined feature whose keyword or translation is
// `name`; its position in `position`.  0 when none.
uint32_t optionByName(const ppd::BpdImage& bpd, unsigned predefined, std::string_view name, int* position = nullptr);
// The option at a position of the feature at a position (ordinary first,
// then installable); 0 when out of range.
uint32_t featureAt(const ppd::BpdImage& bpd, int feature);
uint32_t optionAt(const ppd::BpdImage& bpd, uint32_t feature, int option);
int positionOf(const ppd::BpdImage& bpd, uint32_t feature);

// The option keyword is "None" or "False".
bool optionIsOff(const ppd::BpdImage& bpd, int feature, int option);
// The first OrderDependency entry of the feature for that option or any
// option: its offset in the image, or 0.
uint32_t orderDependency(const ppd::BpdImage& bpd, int feature, int option);
// A UIConstraints entry (A, a, B, b) holds the two choices; an entry's 255
// matches any option that is not off.
bool constraintHit(const ppd::BpdImage& bpd, int featureA, int optionA, int featureB, int optionB);
// The installable features' default options, each moved off a default that
// another installable default blocks (or the blocking one moved); up to
// `room` bytes into `out`.  Answers the number of installable features.
size_t installableDefaults(const ppd::BpdImage& bpd, uint8_t* out, size_t room);

// --- Settings and paper -----------------------------------------------------------

// Printer data, the DEVMODE and the paper; false when no paper can be had.
bool settleSettings(RendererDevice& dev, const void* callerDevmode);

// --- Device fonts -----------------------------------------------------------------

// The driver's record of a BPD font, or nullopt when its table has none.
std::optional<DeviceFontMetrics> fontResource(uint16_t id, std::string_view name, uint8_t charSet);
// The record of a Type 1 metrics file made for the device "POSTSCRIPT".
std::optional<DeviceFontMetrics> type1Metrics(const uint8_t* file, size_t size);
// False when a BPD font has no record in the driver's table.
bool buildDeviceFonts(RendererDevice& dev);
// The printer data's table, or the driver's own list.
void readFontSubstitutions(RendererDevice& dev);

// --- Drawing calls ----------------------------------------------------------------

int drvBitBlt(plat::ddi::SURFOBJ* dst, plat::ddi::SURFOBJ* src, plat::ddi::SURFOBJ* mask, plat::ddi::CLIPOBJ* clip,
              plat::ddi::XLATEOBJ* xlate, plat::ddi::RECTL* dstRect, plat::ddi::POINTL* srcPt,
              plat::ddi::POINTL* maskPt, plat::ddi::BRUSHOBJ* brush, plat::ddi::POINTL* brushOrg, uint32_t rop4);
int drvCopyBits(plat::ddi::SURFOBJ* dst, plat::ddi::SURFOBJ* src, plat::ddi::CLIPOBJ* clip,
                plat::ddi::XLATEOBJ* xlate, plat::ddi::RECTL* dstRect, plat::ddi::POINTL* srcPt);
int drvStretchBlt(plat::ddi::SURFOBJ* dst, plat::ddi::SURFOBJ* src, plat::ddi::SURFOBJ* mask,
                  plat::ddi::CLIPOBJ* clip, plat::ddi::XLATEOBJ* xlate, plat::ddi::COLORADJUSTMENT* ca,
                  plat::ddi::POINTL* htOrg, plat::ddi::RECTL* dstRect, plat::ddi::RECTL* srcRect,
                  plat::ddi::POINTL* maskPt, uint32_t mode);
int drvRealizeBrush(plat::ddi::BRUSHOBJ* brush, plat::ddi::SURFOBJ* target, plat::ddi::SURFOBJ* pattern,
                    plat::ddi::SURFOBJ* mask, plat::ddi::XLATEOBJ* xlate, uint32_t hatch);

// --- Job output -------------------------------------------------------------------

bool writeJobHeader(RendererDevice& dev);
void writePageSizeRecords(RendererDevice& dev);
// The feed direction m and the sheet orientation M.
void writeFeedAndSheetRecords(RendererDevice& dev);
void writeJobControlEnd(RendererDevice& dev);
// Sends the drawn page.  False only when a temporary bitmap cannot be had.
bool sendPage(RendererDevice& dev);
// Colour devices: writes the drawn band raw; answers false when the block
// buffer cannot be had.
bool writeBand(RendererDevice& dev);
// The composition's part of DrvStartPage (settings change, counter) before
// the page start record; answers whether the p record is written.
bool composeStartPage(RendererDevice& dev);
// Whether DrvSendPage ends the page with q.
bool composeEndsPage(const RendererDevice& dev);
// The composition's part of DrvEndDoc: the partial sheet and the blank or
// stored sides still owed; then everything is freed.
void composeEndDoc(RendererDevice& dev);

}  // namespace renderer
