#pragma once
// Printing through a device context: printer settings, paper lists, and a
// printer drawing context whose pages are raster surfaces at the device's
// resolution.
//
// Printers.  Every printer the spooler lists can be printed on: CUPS queues
// (and the suite printers on them) and file printers.  A file printer is a
// record in the suite root (HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Print\File Printers\<name>") that names
// a PDF file, a resolution, raster caps, colour and a paper list; it serves
// tests and "print to file".  A CUPS printer prints at 300 dpi in colour with
// every raster cap and the common papers.
//
// Settings.  `DevSettings` stands in for the device mode record: the paper
// from the numbered paper table (sizes in tenths of a millimetre),
// orientation, colour, copies and collation.
//
// The printer DC.  `PrinterDC::create` makes a context for a printer and
// its settings; `deviceCaps` answers the device-capability numbers, with
// the printable area (HORZRES x VERTRES pixels) placed at PHYSICALOFFSET on
// the sheet (PHYSICALWIDTH x PHYSICALHEIGHT).  Between `startPage` and
// `endPage` the page is a `plat::gfx` surface of the printable area (24-bit
// colour, or 8-bit grey on a monochrome printer), drawn through `gfx()` or
// the DIB transfers, which honour the colour table of 1, 4, 8 and 24-bit
// device-independent bitmaps, top-down or bottom-up.  `reset` changes paper
// and orientation between pages.  A document becomes a PDF of its raster
// pages: written to the file printer's file (or to the document's output
// file), or handed to CUPS as application/pdf with the settings' copies and
// collation; an aborted document leaves nothing behind.
//
// A context belongs to one thread at a time.  Calls return the spooler's
// error codes of plat/spool.h; the transfers return lines set, or kGdiError.
#include <plat/export.h>
#include <plat/gfx/dc.h>
#include <plat/gfx/surface.h>
#include <plat/spool.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::spool {

// --- Papers ------------------------------------------------------------------

// One entry of the numbered paper table; sizes in tenths of a millimetre,
// portrait (width <= length).
struct Paper {
  uint16_t id;
  const char* name;
  int32_t width;
  int32_t length;
};
inline constexpr uint16_t kPaperLetter = 1;
inline constexpr uint16_t kPaperLegal = 5;
inline constexpr uint16_t kPaperA3 = 8;
inline constexpr uint16_t kPaperA4 = 9;
inline constexpr uint16_t kPaperA5 = 11;
inline constexpr uint16_t kPaperB5 = 13;
// A size of the settings' own (paperWidth, paperLength).
inline constexpr uint16_t kPaperUser = 256;

PLAT_EXPORT std::span<const Paper> paperTable();
// The table's entry, or null.
PLAT_EXPORT const Paper* paperById(uint16_t id);

// --- Settings ----------------------------------------------------------------

inline constexpr int16_t kPortrait = 1;
inline constexpr int16_t kLandscape = 2;
inline constexpr int16_t kMonochrome = 1;
inline constexpr int16_t kColour = 2;

struct DevSettings {
  std::string deviceName;
  uint16_t paperId = kPaperA4;
  // Used for kPaperUser; for table papers filled in from the table.
  int32_t paperWidth = 0;
  int32_t paperLength = 0;
  int16_t orientation = kPortrait;
  int16_t color = kColour;
  int16_t copies = 1;
  int16_t collate = 0;
};

// The printer's current settings (its default paper, colour, portrait).
PLAT_EXPORT uint32_t documentProperties(std::string_view printer, DevSettings& out);

// The papers a printer takes: ids and sizes (tenths of a millimetre,
// portrait), in the same order.
struct PaperSize {
  int32_t width;
  int32_t length;
};
PLAT_EXPORT uint32_t devicePapers(std::string_view printer, std::vector<uint16_t>& ids, std::vector<PaperSize>& sizes);

// --- File printers -----------------------------------------------------------

// Raster caps.
inline constexpr uint32_t kRcBitBlt = 0x1;
inline constexpr uint32_t kRcBitmap64 = 0x8;
inline constexpr uint32_t kRcDibToDev = 0x200;
inline constexpr uint32_t kRcStretchDib = 0x2000;
inline constexpr uint32_t kRcAll = kRcBitBlt | kRcBitmap64 | kRcDibToDev | kRcStretchDib;

struct FilePrinter {
  std::string name;
  std::string output;  // the PDF each document is written to (replaced whole)
  uint32_t xDpi = 200;
  uint32_t yDpi = 200;
  uint32_t rasterCaps = kRcAll;
  bool colour = true;
  std::vector<uint16_t> papers{kPaperA4, kPaperLetter};  // the first is the default
  // The sheet's unprintable margin on the left and top (and right and
  // bottom), in device pixels.
  uint32_t offsetX = 0;
  uint32_t offsetY = 0;
};

// The driver name file printers list with.
inline constexpr const char* kFilePrinterDriver = "Norvalent PDF File";

PLAT_EXPORT uint32_t addFilePrinter(const FilePrinter& printer);
PLAT_EXPORT uint32_t getFilePrinter(std::string_view name, FilePrinter& out);
PLAT_EXPORT uint32_t deleteFilePrinter(std::string_view name);
PLAT_EXPORT std::vector<std::string> filePrinterNames();

// Every printer name: suite printers, CUPS queues and file printers.
PLAT_EXPORT std::vector<std::string> printerNames();

// --- Device-independent bitmaps ---------------------------------------------

#pragma pack(push, 1)
struct BitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // positive: bottom-up
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;  // only 0 (BI_RGB)
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
struct RgbQuad {
  uint8_t blue, green, red, reserved;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40 && sizeof(RgbQuad) == 4);

// A bitmap as handed to a transfer: the header, its colour entries (1, 4 and
// 8 bits; missing entries are black) and its bits (rows padded to 4 bytes).
// Nothing is read outside the two spans.
struct Dib {
  BitmapInfoHeader header;
  std::span<const RgbQuad> colours;
  std::span<const uint8_t> bits;
};

inline constexpr int kGdiError = -1;

// --- The printer DC ----------------------------------------------------------

namespace caps {
inline constexpr int HorzSize = 4;  // millimetres
inline constexpr int VertSize = 6;
inline constexpr int HorzRes = 8;  // pixels
inline constexpr int VertRes = 10;
inline constexpr int BitsPixel = 12;
inline constexpr int NumColors = 24;
inline constexpr int RasterCaps = 38;
inline constexpr int LogPixelsX = 88;
inline constexpr int LogPixelsY = 90;
inline constexpr int PhysicalWidth = 110;
inline constexpr int PhysicalHeight = 111;
inline constexpr int PhysicalOffsetX = 112;
inline constexpr int PhysicalOffsetY = 113;
}  // namespace caps

class MemoryDC;

class PLAT_EXPORT PrinterDC {
 public:
  // A context for `printer` with `settings` (its current ones when null).
  static uint32_t create(std::string_view printer, const DevSettings* settings, std::unique_ptr<PrinterDC>& out);
  ~PrinterDC();
  PrinterDC(const PrinterDC&) = delete;
  PrinterDC& operator=(const PrinterDC&) = delete;

  const std::string& printer() const;
  const DevSettings& settings() const;
  // The value of a caps:: index (0 for others).
  int deviceCaps(int index) const;
  // New paper and orientation for the following pages; refused inside a page.
  uint32_t reset(const DevSettings& settings);

  // A document named `doc.docName`; `doc.outputFile` when set takes the PDF
  // in place of the printer.
  uint32_t startDoc(const DocInfo& doc);
  uint32_t startPage();
  uint32_t endPage();
  // Finishes the PDF and hands it over.
  uint32_t endDoc();
  // Discards the document.
  uint32_t abortDoc();
  bool inDocument() const;
  bool inPage() const;
  // Pages ended in the current document.
  int pagesDone() const;

  // The page and its drawing context; null outside a page.
  gfx::Surface* page();
  gfx::DeviceContext* gfx();

  // StretchDIBits: the source rectangle (x, y from the bitmap's lower left
  // for bottom-up bitmaps, upper left for top-down ones, as the Win32
  // call counts) onto the destination rectangle, nearest pixel.  Lines set
  // (the destination height), or kGdiError for bad arguments or outside a
  // page.
  int stretchDIBits(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const Dib& dib,
                    gfx::Rop rop = gfx::Rop::SrcCopy);
  // SetDIBitsToDevice: the bits hold `scans` lines of the bitmap from line
  // `startScan` (counted from the bottom for bottom-up bitmaps); copies the
  // w x h source rectangle at (sx, sy) unscaled.  Lines set, or kGdiError.
  int setDIBitsToDevice(int dx, int dy, int w, int h, int sx, int sy, uint32_t startScan, uint32_t scans,
                        const Dib& dib);
  // A device bitmap (CreateDIBitmap with its bits): a surface in the page's
  // format; invalid for a bad bitmap.
  gfx::Surface createDIBitmap(const Dib& dib) const;
  // A memory context compatible with this one.
  std::unique_ptr<MemoryDC> createCompatibleDC() const;
  bool bitBlt(int dx, int dy, int w, int h, const MemoryDC& src, int sx, int sy, gfx::Rop rop = gfx::Rop::SrcCopy);

  struct State;

 private:
  explicit PrinterDC(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// A memory context: holds the one bitmap selected into it.
class PLAT_EXPORT MemoryDC {
 public:
  MemoryDC() = default;
  // Selects `bitmap` and hands back the one selected before.
  gfx::Surface select(gfx::Surface bitmap);
  const gfx::Surface& bitmap() const { return bitmap_; }

 private:
  gfx::Surface bitmap_;
};

}  // namespace plat::spool
