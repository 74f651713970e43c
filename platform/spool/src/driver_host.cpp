#include "driver_host.h"

#include "internal.h"

#include <plat/bytes.h>
#include <plat/spool_ddi_draw.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::spool {

namespace {

std::u16string hostWide(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out += char16_t(c);
  return out;
}

// The public DEVMODE of 220 bytes for the settings (fields at the record's
// own offsets, little-endian).
std::vector<uint8_t> hostDevmode(const DevSettings& s) {
  std::vector<uint8_t> dm(220, 0);
  const std::u16string name = hostWide(s.deviceName.substr(0, 31));
  std::memcpy(dm.data(), name.data(), name.size() * 2);
  bytes::putLe16(&dm[64], 0x0401);                 // spec version
  bytes::putLe16(&dm[68], 220);                    // size
  uint32_t fields = 0x1 | 0x100 | 0x800 | 0x8000;  // orientation, copies, colour, collate
  if (s.paperId != kPaperUser) fields |= 0x2;
  else fields |= 0x4 | 0x8;
  bytes::putLe32(&dm[72], fields);
  bytes::putLe16(&dm[76], uint16_t(s.orientation));
  bytes::putLe16(&dm[78], s.paperId == kPaperUser ? 0 : s.paperId);
  bytes::putLe16(&dm[80], uint16_t(s.paperLength));
  bytes::putLe16(&dm[82], uint16_t(s.paperWidth));
  bytes::putLe16(&dm[86], uint16_t(s.copies));
  bytes::putLe16(&dm[92], uint16_t(s.color));
  bytes::putLe16(&dm[100], uint16_t(s.collate));
  return dm;
}

}  // namespace

std::vector<uint8_t> DriverHost::devmodeFor(const DevSettings& settings) { return hostDevmode(settings); }

std::unique_ptr<DriverHost> DriverHost::open(const std::string& printer, const DevSettings& settings) {
  return open(printer, hostDevmode(settings));
}

std::unique_ptr<DriverHost> DriverHost::open(const std::string& printer, const std::vector<uint8_t>& dm) {
  if (dm.size() < 220) return nullptr;
  std::unique_ptr<DriverHost> host(new DriverHost);
  host->printer_ = printer;
  if (openPrinter(printer, host->handle_) != 0) return nullptr;
  DriverInfo info;
  if (getPrinterDriver(host->handle_, 2, info) != 0 || info.driverPath.empty()) return nullptr;
  host->module_ = dlopen(info.driverPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto enable =
      host->module_ ? reinterpret_cast<ddi::PFN_DrvEnableDriver>(dlsym(host->module_, "DrvEnableDriver")) : nullptr;
  if (!enable || !enable(ddi::kEngineVersion, sizeof host->table_, &host->table_) ||
      host->table_.c < ddi::kDrvFunctionCount)
    return nullptr;
  host->engine_.driverName = hostWide(info.driverPath);
  host->engine_.dataFile = hostWide(info.dataFile);
  ddi::DEVINFO devInfo{};
  auto& t = host->table_;
  host->dev_ = reinterpret_cast<ddi::PFN_DrvEnablePDEV>(t.pdrvfn[ddi::INDEX_DrvEnablePDEV].pfn)(
      dm.data(), nullptr, 0, nullptr, sizeof host->gdi_, &host->gdi_, sizeof devInfo, &devInfo, &host->engine_, nullptr,
      host->handle_);
  if (!host->dev_) return nullptr;
  reinterpret_cast<ddi::PFN_DrvCompletePDEV>(t.pdrvfn[ddi::INDEX_DrvCompletePDEV].pfn)(host->dev_, &host->engine_);
  host->surface_ = static_cast<ddi::SURFOBJ*>(
      reinterpret_cast<ddi::PFN_DrvEnableSurface>(t.pdrvfn[ddi::INDEX_DrvEnableSurface].pfn)(host->dev_));
  if (!host->surface_) return nullptr;
  return host;
}

DriverHost::~DriverHost() {
  if (inJob_) abortDoc();
  auto& t = table_;
  if (surface_) reinterpret_cast<ddi::PFN_DrvDisableSurface>(t.pdrvfn[ddi::INDEX_DrvDisableSurface].pfn)(dev_);
  if (dev_) reinterpret_cast<ddi::PFN_DrvDisablePDEV>(t.pdrvfn[ddi::INDEX_DrvDisablePDEV].pfn)(dev_);
  if (handle_) closePrinter(handle_);
  if (module_) dlclose(module_);
}

int DriverHost::deviceCaps(int index) const {
  const ddi::GDIINFO& g = gdi_;
  switch (index) {
    case caps::HorzSize: return int(g.ulHorzSize);
    case caps::VertSize: return int(g.ulVertSize);
    case caps::HorzRes: return int(g.ulHorzRes);
    case caps::VertRes: return int(g.ulVertRes);
    case caps::BitsPixel: return int(g.cBitsPixel);
    case caps::NumColors: return int(g.ulNumColors);
    case caps::RasterCaps: return int(kRcAll);
    case caps::LogPixelsX: return int(g.ulLogPixelsX);
    case caps::LogPixelsY: return int(g.ulLogPixelsY);
    case caps::PhysicalWidth: return g.szlPhysSize.cx;
    case caps::PhysicalHeight: return g.szlPhysSize.cy;
    case caps::PhysicalOffsetX: return g.ptlPhysOffset.x;
    case caps::PhysicalOffsetY: return g.ptlPhysOffset.y;
    default: return 0;
  }
}

uint32_t DriverHost::startDoc(const std::string& docName) {
  if (inJob_) return error::InvalidParameter;
  engine_.jobNotes.clear();
  uint32_t jobId = 0;
  if (uint32_t err = startDocPrinter(handle_, DocInfo{docName, "", kRenderedDatatype}, &jobId)) return err;
  if (uint32_t err = startPagePrinter(handle_)) {
    endDocPrinter(handle_);
    return err;
  }
  inJob_ = true;
  Handle h = handle_;
  ddi::engBindPrinter(handle_, [h](std::span<const uint8_t> bytes) -> uint32_t {
    uint32_t written = 0;
    return writePrinter(h, bytes.data(), uint32_t(bytes.size()), &written) == 0 ? written : 0;
  });
  docName_ = hostWide(docName);
  jobId_ = jobId;
  if (!reinterpret_cast<ddi::PFN_DrvStartDoc>(table_.pdrvfn[ddi::INDEX_DrvStartDoc].pfn)(surface_, docName_.c_str(),
                                                                                         jobId)) {
    abortDoc();
    return error::WriteFault;
  }
  return error::Ok;
}

uint32_t DriverHost::startDoc(const std::string& docName, std::function<uint32_t(std::span<const uint8_t>)> sink) {
  if (inJob_ || !sink) return error::InvalidParameter;
  engine_.jobNotes.clear();
  inJob_ = toSink_ = true;
  ddi::engBindPrinter(handle_, std::move(sink));
  docName_ = hostWide(docName);
  jobId_ = 1;
  if (!reinterpret_cast<ddi::PFN_DrvStartDoc>(table_.pdrvfn[ddi::INDEX_DrvStartDoc].pfn)(surface_, docName_.c_str(),
                                                                                         jobId_)) {
    abortDoc();
    return error::WriteFault;
  }
  return error::Ok;
}

uint32_t DriverHost::reset(const DevSettings& settings) {
  if (!inJob_) return error::NoStartDoc;
  auto& t = table_;
  const std::vector<uint8_t> dm = hostDevmode(settings);
  ddi::GDIINFO gdi{};
  ddi::DEVINFO devInfo{};
  ddi::DHPDEV dev = reinterpret_cast<ddi::PFN_DrvEnablePDEV>(t.pdrvfn[ddi::INDEX_DrvEnablePDEV].pfn)(
      dm.data(), nullptr, 0, nullptr, sizeof gdi, &gdi, sizeof devInfo, &devInfo, &engine_, nullptr, handle_);
  if (!dev) return error::InvalidParameter;
  reinterpret_cast<ddi::PFN_DrvCompletePDEV>(t.pdrvfn[ddi::INDEX_DrvCompletePDEV].pfn)(dev, &engine_);
  // The old device hands over the job and flushes what it holds.
  const bool flushed = reinterpret_cast<ddi::PFN_DrvResetPDEV>(t.pdrvfn[ddi::INDEX_DrvResetPDEV].pfn)(dev_, dev);
  reinterpret_cast<ddi::PFN_DrvDisableSurface>(t.pdrvfn[ddi::INDEX_DrvDisableSurface].pfn)(dev_);
  reinterpret_cast<ddi::PFN_DrvDisablePDEV>(t.pdrvfn[ddi::INDEX_DrvDisablePDEV].pfn)(dev_);
  dev_ = dev;
  gdi_ = gdi;
  surface_ = static_cast<ddi::SURFOBJ*>(
      reinterpret_cast<ddi::PFN_DrvEnableSurface>(t.pdrvfn[ddi::INDEX_DrvEnableSurface].pfn)(dev_));
  if (!surface_ || !reinterpret_cast<ddi::PFN_DrvStartDoc>(t.pdrvfn[ddi::INDEX_DrvStartDoc].pfn)(
                       surface_, docName_.c_str(), jobId_)) {
    abortDoc();
    return error::NotEnoughMemory;
  }
  return flushed ? error::Ok : error::WriteFault;
}

uint32_t DriverHost::sendPage(const gfx::Surface& page) {
  if (!inJob_) return error::NoStartDoc;
  if (page.format() != gfx::PixelFormat::Grey8 && page.format() != gfx::PixelFormat::Bgr24 &&
      page.format() != gfx::PixelFormat::Mono1)
    return error::InvalidParameter;
  auto& t = table_;
  if (!reinterpret_cast<ddi::PFN_DrvStartPage>(t.pdrvfn[ddi::INDEX_DrvStartPage].pfn)(surface_))
    return error::WriteFault;
  // The driver answers each band's origin on the page, and (-1, -1) once the
  // page is out.  Each band's part of the page goes in as a source copy from
  // the band origin; a driver whose bands never end is stopped after as many
  // bands as the page can hold.
  ddi::POINTL origin{};
  if (!reinterpret_cast<ddi::PFN_DrvStartBanding>(t.pdrvfn[ddi::INDEX_DrvStartBanding].pfn)(surface_, &origin))
    return error::WriteFault;
  auto nextBand = reinterpret_cast<ddi::PFN_DrvNextBand>(t.pdrvfn[ddi::INDEX_DrvNextBand].pfn);
  const int bandRows = std::max(1, surface_->sizlBitmap.cy);
  const int maxBands = std::max(page.height(), pageHeight()) / bandRows + 2;
  for (int band = 0; !(origin.x == -1 && origin.y == -1); ++band) {
    if (band == maxBands) return error::WriteFault;
    copyBand(page, origin);
    if (!nextBand(surface_, &origin)) return error::NotEnoughMemory;
  }
  return error::Ok;
}

void DriverHost::copyBand(const gfx::Surface& page, ddi::POINTL origin) {
  // The part of the page under the band, in band coordinates.
  const int x0 = std::max(0, -origin.x), y0 = std::max(0, -origin.y);
  const int x1 = std::min(surface_->sizlBitmap.cx, page.width() - origin.x);
  const int y1 = std::min(surface_->sizlBitmap.cy, page.height() - origin.y);
  if (x1 <= x0 || y1 <= y0) return;
  if (copySource(page, origin, ddi::RECTL{x0, y0, x1, y1})) return;
  // The driver refused the copy: the pixels go in as they are, onto the
  // band's white.  A one-bit band clears the bit of each dark pixel
  // (palette index 0 is black); a 24-bit band takes BGR pixels.
  const bool colourPage = page.format() == gfx::PixelFormat::Bgr24;
  const bool bitPage = page.format() == gfx::PixelFormat::Mono1;
  const bool colourBand = surface_->iBitmapFormat == ddi::BMF_24BPP;
  if (!colourBand && surface_->iBitmapFormat != ddi::BMF_1BPP) return;
  auto* bits = static_cast<uint8_t*>(surface_->pvScan0);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = page.row(y + origin.y);
    uint8_t* out = bits + ptrdiff_t(y) * surface_->lDelta;
    for (int x = x0; x < x1; ++x) {
      const int px = x + origin.x;
      const uint8_t b = colourPage ? row[3 * px]
                        : bitPage  ? ((row[px >> 3] >> (7 - (px & 7))) & 1 ? 0 : 255)
                                   : row[px];
      const uint8_t g = colourPage ? row[3 * px + 1] : b;
      const uint8_t r = colourPage ? row[3 * px + 2] : b;
      if (colourBand) {
        out[3 * x] = b, out[3 * x + 1] = g, out[3 * x + 2] = r;
      } else if ((r * 299 + g * 587 + b * 114) / 1000 < 128) {
        out[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
      }
    }
  }
}

bool DriverHost::copySource(const gfx::Surface& page, ddi::POINTL origin, ddi::RECTL rect) {
  const bool colour = page.format() == gfx::PixelFormat::Bgr24;
  const bool bits = page.format() == gfx::PixelFormat::Mono1;
  ddi::SURFOBJ src;
  src.sizlBitmap = {page.width(), page.height()};
  src.pvScan0 = src.pvBits = const_cast<uint8_t*>(page.row(0));
  src.lDelta = page.height() > 1 ? int32_t(page.row(1) - page.row(0)) : int32_t(page.stride());
  src.cjBits = uint32_t(src.lDelta) * uint32_t(page.height());
  src.iBitmapFormat = colour ? ddi::BMF_24BPP : bits ? ddi::BMF_1BPP : ddi::BMF_8BPP;
  // A one-bit page's 1 is black: its two colours for the driver.
  static constexpr uint32_t kInkColours[2] = {0xFFFFFF, 0x000000};
  ddi::XLATEOBJ ink{2, kInkColours};
  ddi::POINTL at{rect.left + origin.x, rect.top + origin.y};
  auto copy = reinterpret_cast<ddi::PFN_DrvCopyBits>(table_.pdrvfn[ddi::INDEX_DrvCopyBits].pfn);
  return copy && copy(surface_, &src, nullptr, bits ? &ink : nullptr, &rect, &at);
}

void DriverHost::closeJob() {
  ddi::engBindPrinter(handle_, {});
  inJob_ = toSink_ = false;
}

uint32_t DriverHost::endDoc() {
  if (!inJob_) return error::NoStartDoc;
  reinterpret_cast<ddi::PFN_DrvEndDoc>(table_.pdrvfn[ddi::INDEX_DrvEndDoc].pfn)(surface_, 0);
  const bool sink = toSink_;
  closeJob();
  if (sink) return error::Ok;
  // What the driver could not carry out (a tray or two sides the printer
  // lacks) goes with the job, where the job's message is read.
  detail::noteJobMessage(handle_, jobId_, engine_.jobNotes);
  endPagePrinter(handle_);
  return endDocPrinter(handle_);
}

void DriverHost::abortDoc() {
  if (!inJob_) return;
  const bool sink = toSink_;
  closeJob();
  if (!sink) abortPrinter(handle_);
}

}  // namespace plat::spool
