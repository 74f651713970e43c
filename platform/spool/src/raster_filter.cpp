// CUPS raster into a suite printer's graphics driver.
#include <cups/raster.h>
#include <plat/gfx/surface.h>
#include <plat/spool_raster.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver_host.h"

namespace plat::spool {

namespace {

std::string rasterLower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The raster cannot be printed (ERROR_INVALID_DATA).
constexpr uint32_t kRasterInvalidData = 13;

// What the page gives the driver: grey (0 black) or blue-green-red.
enum class RasterKind { kGrey, kInkGrey, kInkBit, kRgb, kRefused };

RasterKind kindOf(const cups_page_header2_t& h) {
  if (h.cupsColorOrder != CUPS_ORDER_CHUNKED) return RasterKind::kRefused;
  switch (h.cupsColorSpace) {
    case CUPS_CSPACE_W:
    case CUPS_CSPACE_SW:
      return h.cupsBitsPerColor == 8 && h.cupsBitsPerPixel == 8 ? RasterKind::kGrey : RasterKind::kRefused;
    case CUPS_CSPACE_K:
      if (h.cupsBitsPerPixel == 1) return RasterKind::kInkBit;
      return h.cupsBitsPerColor == 8 && h.cupsBitsPerPixel == 8 ? RasterKind::kInkGrey : RasterKind::kRefused;
    case CUPS_CSPACE_RGB:
    case CUPS_CSPACE_SRGB:
      return h.cupsBitsPerColor == 8 && h.cupsBitsPerPixel == 24 ? RasterKind::kRgb : RasterKind::kRefused;
    default: return RasterKind::kRefused;
  }
}

}  // namespace

CupsOptions parseCupsOptions(const std::string& text) {
  CupsOptions out;
  cups_option_t* opts = nullptr;
  const int n = cupsParseOptions(text.c_str(), 0, &opts);
  for (int i = 0; i < n; ++i) out.emplace_back(opts[i].name, opts[i].value ? opts[i].value : "");
  cupsFreeOptions(n, opts);
  return out;
}

RasterSettings rasterSettingsFromOptions(const CupsOptions& options, const DevSettings& base) {
  RasterSettings r;
  r.settings = base;
  for (const auto& [name, raw] : options) {
    const std::string n = rasterLower(name), v = rasterLower(raw);
    if (n == "pagesize" || n == "media" || n == "pageregion") {
      static const std::pair<const char*, uint16_t> kPapers[] = {{"a4", kPaperA4},       {"a3", kPaperA3},
                                                                  {"a5", kPaperA5},       {"b5", kPaperB5},
                                                                  {"letter", kPaperLetter}, {"legal", kPaperLegal}};
      for (const auto& [key, id] : kPapers)
        if (v == key || v.rfind(std::string("iso_") + key + "_", 0) == 0 || v.rfind(std::string("na_") + key + "_", 0) == 0)
          r.settings.paperId = id;
    } else if (n == "orientation-requested") {
      r.settings.orientation = (v == "4" || v == "5") ? kLandscape : kPortrait;
    } else if (n == "landscape") {
      r.settings.orientation = kLandscape;
    } else if (n == "copies") {
      const int c = std::atoi(v.c_str());
      if (c >= 1 && c <= 999) r.settings.copies = int16_t(c);
    } else if (n == "collate") {
      r.settings.collate = v == "true" || v == "on" || v == "yes" || v.empty();
    } else if (n == "multiple-document-handling") {
      r.settings.collate = v == "separate-documents-collated-copies";
    } else if (n == "duplex") {
      r.duplex = v == "duplexnotumble" ? 2 : v == "duplextumble" ? 3 : 1;
    } else if (n == "sides") {
      r.duplex = v == "two-sided-long-edge" ? 2 : v == "two-sided-short-edge" ? 3 : 1;
    }
  }
  return r;
}

RasterPages::RasterPages(ssize_t (*read)(void* ctx, unsigned char* buf, size_t n), void* ctx)
    : raster_(cupsRasterOpenIO(read, ctx, CUPS_RASTER_READ)) {}

RasterPages::~RasterPages() {
  if (raster_) cupsRasterClose(static_cast<cups_raster_t*>(raster_));
}

RasterPages::Next RasterPages::next(const RasterDevice& dev, gfx::Surface& page, std::string& message,
                                    bool& truncated) {
  truncated = false;
  auto* raster = static_cast<cups_raster_t*>(raster_);
  cups_page_header2_t h;
  if (!raster || !cupsRasterReadHeader2(raster, &h)) return Next::kEnd;
  const std::string which = "page " + std::to_string(pages_ + 1) + ": ";
  const RasterKind kind = kindOf(h);
  if (kind == RasterKind::kRefused) {
    message = which + "raster of " + std::to_string(h.cupsBitsPerPixel) + " bits per pixel in colour space " +
              std::to_string(h.cupsColorSpace) + " cannot be printed on this device";
    return Next::kRefused;
  }
  if (int(h.HWResolution[0]) != dev.dpiX || int(h.HWResolution[1]) != dev.dpiY) {
    message = which + "raster at " + std::to_string(h.HWResolution[0]) + "x" + std::to_string(h.HWResolution[1]) +
              " dpi, the device prints at " + std::to_string(dev.dpiX) + "x" + std::to_string(dev.dpiY) + " dpi";
    return Next::kRefused;
  }
  if (h.cupsWidth == 0 || h.cupsHeight == 0 || h.cupsWidth > 0xFFFF || h.cupsHeight > 0xFFFF ||
      h.cupsBytesPerLine < (uint64_t(h.cupsWidth) * h.cupsBitsPerPixel + 7) / 8 || h.cupsBytesPerLine > (1u << 20)) {
    message = which + "raster page size " + std::to_string(h.cupsWidth) + "x" + std::to_string(h.cupsHeight) +
              " cannot be printed";
    return Next::kRefused;
  }
  const int W = dev.width, H = dev.height;
  const bool rgb = kind == RasterKind::kRgb;
  page = gfx::Surface::create(W, H, rgb ? gfx::PixelFormat::Bgr24 : gfx::PixelFormat::Grey8);
  if (page.width() != W || W <= 0 || H <= 0) {
    message = "no memory for a page";
    return Next::kNoMemory;
  }
  for (int y = 0; y < H; ++y) std::memset(page.row(y), 0xFF, size_t(W) * (rgb ? 3 : 1));
  line_.resize(h.cupsBytesPerLine);
  // The raster covers the whole sheet or only its imaging box; the device
  // page starts at the printable area's offset on the sheet.
  int boxLeft = 0, boxTop = 0;
  const unsigned* box = h.ImagingBoundingBox;
  if (box[2] > box[0] && box[3] > box[1] && box[3] <= h.PageSize[1] &&
      std::abs(int64_t(h.cupsWidth) - int64_t(box[2] - box[0]) * dev.dpiX / 72) <= 2) {
    boxLeft = int(int64_t(box[0]) * dev.dpiX / 72);
    boxTop = int(int64_t(h.PageSize[1] - box[3]) * dev.dpiY / 72);
  }
  for (unsigned y = 0; y < h.cupsHeight; ++y) {
    if (cupsRasterReadPixels(raster, line_.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine) {
      truncated = true;
      break;
    }
    const int dy = int(y) + boxTop - dev.offY;
    if (dy < 0 || dy >= H) continue;
    uint8_t* dst = page.row(dy);
    const uint8_t* line = line_.data();
    for (int dx = 0; dx < W; ++dx) {
      const int sx = dx + dev.offX - boxLeft;
      if (sx < 0 || unsigned(sx) >= h.cupsWidth) continue;
      switch (kind) {
        case RasterKind::kGrey: dst[dx] = line[size_t(sx)]; break;
        case RasterKind::kInkGrey: dst[dx] = uint8_t(255 - line[size_t(sx)]); break;
        case RasterKind::kInkBit: dst[dx] = (line[size_t(sx) >> 3] >> (7 - (sx & 7))) & 1 ? 0 : 255; break;
        case RasterKind::kRgb:
          dst[3 * dx] = line[3 * size_t(sx) + 2], dst[3 * dx + 1] = line[3 * size_t(sx) + 1];
          dst[3 * dx + 2] = line[3 * size_t(sx)];
          break;
        case RasterKind::kRefused: break;
      }
    }
  }
  ++pages_;
  return Next::kPage;
}

RasterOutcome printRaster(const RasterJob& job, ssize_t (*read)(void* ctx, unsigned char* buf, size_t n), void* ctx) {
  RasterOutcome out;
  RasterPages pages(read, ctx);
  if (!pages.opened()) {
    out.error = kRasterInvalidData;
    out.message = "the job holds no CUPS raster";
    return out;
  }
  std::vector<uint8_t> dm = job.devmode;
  if (dm.empty()) {
    dm = DriverHost::devmodeFor(job.settings.settings);
    if (job.settings.duplex != 1 && dm.size() >= 96) {
      dm[72 + 1] |= 0x10;  // the duplex field is present
      dm[94] = uint8_t(job.settings.duplex);
      dm[95] = 0;
    }
  }
  std::unique_ptr<DriverHost> host = DriverHost::open(job.printer, dm);
  if (!host) {
    out.error = error::UnknownPrinterDriver;
    out.message = "the printer's graphics driver could not be loaded for \"" + job.printer + "\"";
    return out;
  }
  RasterDevice dev;
  dev.dpiX = host->deviceCaps(caps::LogPixelsX), dev.dpiY = host->deviceCaps(caps::LogPixelsY);
  dev.offX = host->deviceCaps(caps::PhysicalOffsetX), dev.offY = host->deviceCaps(caps::PhysicalOffsetY);
  dev.width = host->pageWidth(), dev.height = host->pageHeight();
  if ((out.error = host->startDoc(job.title.empty() ? "raster job" : job.title, job.sink)) != 0) {
    out.message = "the driver refused the document";
    return out;
  }
  gfx::Surface page;
  for (;;) {
    const RasterPages::Next next = pages.next(dev, page, out.message, out.truncated);
    if (next == RasterPages::Next::kEnd) break;
    if (next != RasterPages::Next::kPage) {
      out.error = next == RasterPages::Next::kNoMemory ? error::NotEnoughMemory : kRasterInvalidData;
      break;
    }
    if ((out.error = host->sendPage(page)) != 0) {
      out.message = "the driver could not send page " + std::to_string(out.pages + 1);
      break;
    }
    ++out.pages;
    if (out.truncated) {
      out.message = "the raster ended inside page " + std::to_string(out.pages) + "; the job ends there";
      break;
    }
  }
  if (out.error) {
    host->abortDoc();
    return out;
  }
  if (out.pages == 0 && out.message.empty()) out.message = "the job holds no pages";
  out.error = host->endDoc();
  return out;
}

}  // namespace plat::spool
