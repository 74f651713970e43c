#pragma once
// Printing CUPS raster through a suite printer's graphics driver: the
// filter a suite queue runs for jobs of any program.  Each raster page
// goes to the driver as a source copy (halftoned by the driver with the
// job's colour adjustment) at the device's resolution; the device job
// stream goes to a sink.
#include <plat/export.h>
#include <plat/gfx/surface.h>
#include <plat/spool_dc.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace plat::spool {

// The type of the device job stream the filter writes; the backend sends
// a job of this type as rendered.
inline constexpr const char* kRasterJobMime = "application/vnd.norvalent-job";

using CupsOptions = std::vector<std::pair<std::string, std::string>>;

// The settings of a job from its CUPS options over the printer's own:
// PageSize / media (A3, A4, A5, B5, Letter, Legal), orientation-requested
// (4 and 5 landscape), copies, collate / multiple-document-handling, and
// Duplex / sides, kept apart in `duplex` (1 simplex, 2 long edge, 3 short).
struct RasterSettings {
  DevSettings settings;
  int16_t duplex = 1;
};
PLAT_EXPORT RasterSettings rasterSettingsFromOptions(const CupsOptions& options, const DevSettings& base);
// Options out of the CUPS filter's argument ("name=value name2='x y' bool noflag").
PLAT_EXPORT CupsOptions parseCupsOptions(const std::string& text);

// The device a raster page is read for: its resolution, the printable
// area's offset on the sheet and its size, in device pixels.
struct RasterDevice {
  int dpiX = 0, dpiY = 0, offX = 0, offY = 0, width = 0, height = 0;
};

// The pages of a CUPS raster stream, each read onto the device's page
// (grey, or blue-green-red for colour raster; white where the raster has
// nothing).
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
};

// Reads the raster through `read` (as cupsRasterOpenIO reads) and prints
// it.  A page whose depth, colour space or resolution the device cannot
// take stops the job with a message; raster that ends inside a page sends
// what arrived of it and ends the job.
PLAT_EXPORT RasterOutcome printRaster(const RasterJob& job, ssize_t (*read)(void* ctx, unsigned char* buf, size_t n),
                                      void* ctx);

}  // namespace plat::spool
