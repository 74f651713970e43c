#pragma once
// Printing CUPS raster through a suite printer's graphics driver: the
// filter a suite queue runs for jobs of any program.  Each raster page
// goes to the driver as a source copy (halftoned by the driver with the
// job's colour adjustment) at the device's resolution; the device job
// stream goes to a sink.
#include <plat/export.h>
#include <plat/gfx/surface.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::spool {

// The type of the device job stream the filter writes; the backend sends
// a job of this type as rendered.
inline constexpr const char* kRasterJobMime = "application/vnd.norvalent-job";

// The job option in which a suite job carries its DEVMODE whole, as
// hexadecimal text (two upper-case digits a byte); empty when the text is
// not such.
inline constexpr const char* kDevmodeOption = "norvalent-devmode";
PLAT_EXPORT std::string devmodeOptionText(std::span<const uint8_t> devmode);
PLAT_EXPORT std::vector<uint8_t> devmodeFromOptionText(std::string_view text);

using CupsOptions = std::vector<std::pair<std::string, std::string>>;

// What the raster filter reads of a printer's PPD: the PageSize options
// (keyword, translation text, PaperDimension in points), the InputSlot
// options in order, the Resolution options (dots per inch across and down)
// and whether the PPD has a ManualFeed feature; also each page size's
// ImageableArea (left, bottom, right and top in points, all 0 when the PPD
// gives none) and the DefaultImageableArea's option.
struct PpdChoices {
  struct PageSize {
    std::string keyword, text;
    double width = 0, length = 0;
    double imageLeft = 0, imageBottom = 0, imageRight = 0, imageTop = 0;
  };
  std::vector<PageSize> pageSizes;
  std::string defaultImageableArea;
  std::vector<std::string> inputSlots;
  std::vector<std::pair<int, int>> resolutions;
  std::vector<std::string> resolutionKeywords;  // the options' keywords, as `resolutions`
  std::pair<int, int> defaultResolution{0, 0};
  bool manualFeed = false;
  // The options the PPD declares (*OpenUI, *JCLOpenUI), by keyword, in order.
  std::vector<std::string> options;
  // Of those, the ones no raster carries to the driver: each with a choice
  // that is a device record (the queue's PPD empties those), and each JCL
  // option; in order.
  std::vector<std::string> deviceOptions;
};
PLAT_EXPORT PpdChoices readPpdChoices(std::string_view ppdText);

// The printer a job's options are mapped for: its PPD's choices, its forms
// (as the spooler lists them, in order) and whether an earlier CUPS filter
// already imposed number-up and orientation on the pages (any job that did
// not arrive as raster).
struct RasterPrinter {
  PpdChoices ppd;
  std::vector<FormInfo> forms;
  bool imposed = false;
};

// The settings of a job from its CUPS options over the printer's own, as
// DEVMODE fields:
//   PageSize / PageRegion / media: a PageSize option of the PPD (by keyword,
//     or a PWG media name by its size) whose keyword or translation names a
//     form of the printer: that form's name and position (dmFormName,
//     dmPaperSize); a PPD paper no form has, or a custom size
//     ("Custom.100x150mm"), by its size alone (dmPaperWidth, dmPaperLength),
//     which the colour build prints as a size of its own and the other
//     build replaces by the driver's default paper; without a PPD the six common
//     papers by name;
//   InputSlot: option i of the PPD gives source 256 + i; ManualFeed True 4;
//   Resolution ("300dpi", "600x600dpi"): one of the PPD's, dmPrintQuality
//     and dmYResolution; without one, raster CUPS made comes at the PPD's
//     default resolution, which the device is then asked for too;
//   number-up 2 or 4 (dmNup) and orientation-requested 4 or 5 / landscape,
//     unless already imposed;
//   copies (a job without them prints the printer's stored copies),
//   collate / multiple-document-handling, Duplex / sides.
// A value that cannot be mapped keeps the printer's own setting and adds a
// line to `warnings`.
struct RasterSettings {
  DevSettings settings;
  int16_t duplex = 1;          // 1 simplex, 2 long edge, 3 short edge
  std::string formName;        // a form of the printer, or empty
  uint16_t formPosition = 0;   // its position in the printer's forms plus 1
  int16_t paperWidth = 0;      // without a form: the size, tenths of a millimetre
  int16_t paperLength = 0;
  int16_t defaultSource = 0;   // 0 the printer's
  int16_t printQuality = 0;    // 0 the printer's
  int16_t yResolution = 0;
  int16_t nup = 1;             // pages on a sheet: 1, 2 or 4
  bool copiesAsked = false;    // false: the printer's own copies (DM_COPIES left out)
  std::vector<std::string> warnings;
};
PLAT_EXPORT RasterSettings rasterSettingsFromOptions(const CupsOptions& options, const DevSettings& base,
                                                     const RasterPrinter& printer);
PLAT_EXPORT RasterSettings rasterSettingsFromOptions(const CupsOptions& options, const DevSettings& base);
// The public DEVMODE (220 bytes) the settings give the driver.  Public
// fields beyond DevSettings: dmPaperWidth and dmPaperLength (DM_PAPERWIDTH
// 0x8 and DM_PAPERLENGTH 0x4, without DM_PAPERSIZE), dmDefaultSource (DM_DEFAULTSOURCE 0x200),
// dmPrintQuality and dmYResolution (0x400, 0x2000), dmDuplex (0x1000),
// dmFormName (0x10000) and, at offset 180, dmNup (DM_NUP 0x40) holding the
// pages per sheet.
PLAT_EXPORT std::vector<uint8_t> rasterDevmode(const RasterSettings& settings);
// The PPD text CUPS's own filters read for a suite queue: the driver's PPD
// without its device records, which CUPS's filters would run as
// PostScript.  A Resolution option's record becomes the PostScript that
// makes the raster come at that resolution
// ("<</HWResolution[300 300]>>setpagedevice"), a PageSize or PageRegion
// record its PaperDimension ("<</PageSize[595 842]>>setpagedevice"), any
// other option's record an empty invocation; job patches are left out.
// The driver takes the records from its own PPD.
PLAT_EXPORT std::string rasterQueuePpdText(std::string_view driverPpd);

// The option ("Resolution=300dpi") that has CUPS's rasteriser make a job's
// raster at the resolution the printer's graphics driver prints it at when
// the job asks for none (the printer's stored default, under the DEVMODE a
// suite job carries whole): empty when the job
// names a resolution, when the driver tells none, and when that resolution
// is the queue PPD's default or none of its Resolution options.
PLAT_EXPORT std::string defaultResolutionOption(const std::string& printer, std::string_view queuePpd,
                                                const CupsOptions& options);

// Options out of the CUPS filter's argument ("name=value name2='x y' bool noflag").
PLAT_EXPORT CupsOptions parseCupsOptions(const std::string& text);

// The device a raster page is read for: its resolution, the printable
// area's offset on the sheet and its size, in device pixels.
// With `scaled` (the device draws reduced pages, N-up) raster of any
// resolution is scaled to the device's.
struct RasterDevice {
  int dpiX = 0, dpiY = 0, offX = 0, offY = 0, width = 0, height = 0;
  bool scaled = false;
};

// The pages of a CUPS raster stream, each read onto the device's page
// (one bit for one-bit raster at the device's resolution, grey, or
// blue-green-red for colour raster; white where the raster has nothing).
class PLAT_EXPORT RasterPages {
 public:
  RasterPages(ssize_t (*read)(void* ctx, unsigned char* buf, size_t n), void* ctx);
  ~RasterPages();
  RasterPages(const RasterPages&) = delete;
  RasterPages& operator=(const RasterPages&) = delete;
  bool opened() const { return raster_ != nullptr; }

  enum class Next { kPage, kEnd, kRefused, kNoMemory };
  // The next page.  kRefused with `message` for a depth, colour space,
  // resolution or size the device cannot take; a page cut short comes as
  // kPage with `truncated` set.
  Next next(const RasterDevice& device, gfx::Surface& page, std::string& message, bool& truncated);
  int pagesRead() const { return pages_; }

 private:
  void* raster_ = nullptr;
  int pages_ = 0;
  std::vector<uint8_t> line_;
};

struct RasterJob {
  std::string printer;           // the suite printer
  std::string title;
  RasterSettings settings;       // used when `devmode` is empty
  std::vector<uint8_t> devmode;  // the DEVMODE the suite attached to its own job, whole
  std::function<uint32_t(std::span<const uint8_t>)> sink;
};

struct RasterOutcome {
  uint32_t error = 0;   // 0, or the spooler error that stopped the job
  std::string message;  // for the job's state when something was refused or cut short
  int pages = 0;
  bool truncated = false;
  std::vector<std::string> notes;  // what the driver could not carry out of the job (engNoteJob)
  bool noRaster = false;           // the input held no CUPS raster at all (empty, or something else)
};

// NvRasterFilter's exit status when its input held no raster at all: its
// failure then follows from whatever was to write the raster, and a filter
// that started both tells that one's failure as the job's.
inline constexpr int kRasterFilterExitNoRaster = 2;

// Reads the raster through `read` (as cupsRasterOpenIO reads) and prints
// it.  A page whose depth, colour space or resolution the device cannot
// take stops the job with a message; raster that ends inside a page sends
// what arrived of it and ends the job.
PLAT_EXPORT RasterOutcome printRaster(const RasterJob& job, ssize_t (*read)(void* ctx, unsigned char* buf, size_t n),
                                      void* ctx);

}  // namespace plat::spool
