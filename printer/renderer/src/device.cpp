// Driver entry and device: the function table, device creation with GDIINFO
// and DEVINFO, the surface, banding and the document calls.
#include <plat/export.h>
#include <plat/text.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "compose.h"
#include "device.h"

namespace renderer {

namespace ddi = plat::ddi;

RendererDevice* validDevice(void* handle) {
  auto* dev = static_cast<RendererDevice*>(handle);
  if (!dev || dev->signature != kDeviceSignature || dev->signatureEnd != kDeviceSignature) {
    ddi::EngSetLastError(ddi::kErrorInvalidParameter);
    return nullptr;
  }
  return dev;
}

namespace {

uint32_t patternSizeFor(uint32_t r) {
  if (r >= 2400) return 15;
  if (r >= 1800) return 13;
  if (r >= 1200) return 11;
  if (r >= 900) return 9;
  if (r >= 400) return 7;
  if (r >= 180) return 5;
  return 3;
}

void freeDevice(RendererDevice* dev) {
  AllocList* mem = dev->mem;
  if (dev->module) ddi::EngUnloadImage(dev->module);
  dev->signature = dev->signatureEnd = 0;
  dev->~RendererDevice();
  mem->releaseAll();
}

void computeEffective(RendererDevice& dev) {
  const auto& priv = dev.devmode.priv;
  const uint32_t r = dev.resolution;
  const uint32_t zoom = priv.zoom ? priv.zoom : 100;
  dev.effective = r * zoom / 100;
  dev.nupPercent = 100;
  // A colour device sends every page on a sheet of its own, so it draws
  // them at full size whatever N-up asks.
  if ((priv.flags & rqtn::kPrivNUp) && priv.nUp && !dev.colourDevice) {
    const int64_t w = toPixels(dev.paper.width, r), h = toPixels(dev.paper.height, r);
    if (w <= 0 || h <= 0) return;
    int64_t p;
    if (priv.nUp == 2) {
      p = std::min((w - w / 30) * 100 / (2 * w), (h - h / 30) * 100 / (2 * h));
    } else {
      const int64_t s = std::min(w, h), l = std::max(w, h);
      p = std::min((l - l / 30) * 100 / (2 * s), s * 100 / l);
    }
    dev.nupPercent = uint32_t(p);
    dev.effective = r * dev.nupPercent / 100;
  }
}

void fillGdiInfo(const RendererDevice& dev, ddi::GDIINFO& gi, bool colourDevice) {
  const uint32_t g = dev.effective;
  const PaperRecord& p = dev.paper;
  gi = {};
  gi.ulVersion = 0x400;
  gi.ulTechnology = 2;
  gi.ulHorzSize = uint32_t(toMicrometres(p.urx - p.llx) / 1000);
  gi.ulVertSize = uint32_t(toMicrometres(p.ury - p.lly) / 1000);
  gi.ulHorzRes = uint32_t(toPixels(p.urx - p.llx, g));
  gi.ulVertRes = uint32_t(toPixels(p.ury - p.lly, g));
  gi.cBitsPixel = dev.colourPages ? 24 : 1;
  gi.cPlanes = 1;
  gi.ulNumColors = colourDevice ? 8 : 2;
  gi.ulLogPixelsX = gi.ulLogPixelsY = g;
  gi.flTextCaps = 0x19F7;
  gi.ulAspectX = gi.ulAspectY = g;
  gi.ulAspectXY = g * 1414 / 1000;
  gi.xStyleStep = gi.yStyleStep = 1;
  gi.denStyleStep = int32_t(g / 25);
  gi.ptlPhysOffset = {toPixels(p.llx, g), toPixels(int64_t(p.height) - p.ury, g)};
  gi.szlPhysSize = {toPixels(p.width, g), toPixels(p.height, g)};
  // The printer's halftone setup when stored at its exact size; else the
  // settings' default setup with the pattern size of the resolution.
  uint32_t pattern = patternSizeFor(dev.resolution);
  uint32_t type = 0, needed = 0;
  rqtn::DevHtInfo info{};
  if (plat::spool::getPrinterData(static_cast<plat::spool::Handle>(dev.printer), "CurDevHTInfo", &type, &info,
                                  sizeof info, &needed) == 0 &&
      needed == sizeof info) {
    pattern = info.htPatternSize;
  } else {
    info = rqtn::defaultDevHtInfo();
  }
  static_assert(sizeof gi.ciDevice == sizeof info.colorInfo);
  std::memcpy(&gi.ciDevice, &info.colorInfo, sizeof gi.ciDevice);
  gi.ulDevicePelsDPI = info.devPelsDpi;
  const uint32_t zoom = dev.devmode.priv.zoom ? dev.devmode.priv.zoom : 100;
  gi.ulDevicePelsDPI = gi.ulDevicePelsDPI * zoom / 100;
  gi.ulPrimaryOrder = 4;
  gi.ulHTPatternSize = pattern > 15 ? 5 : pattern;
  gi.ulHTOutputFormat = 0;
  gi.flHTFlags = 2;
}

void fillDevInfo(const RendererDevice& dev, ddi::DEVINFO& di) {
  di = {};
  di.flGraphicsCaps = (dev.devmode.priv.flags & 0x2000) ? 0x853F : 0xA53F;
  const int32_t height = (-36 - 10 * int32_t(dev.resolution)) / 72;
  auto font = [&](ddi::LOGFONTW& f, uint8_t charSet, uint8_t pitch, std::u16string_view face) {
    f = {};
    f.lfHeight = height;
    f.lfWeight = 400;
    f.lfCharSet = charSet;
    f.lfPitchAndFamily = pitch;
    copyZeroFill(f.lfFaceName, 32, face);
  };
  font(di.lfDefaultFont, uint8_t(plat::text::charSetOfCodePage(currentCodePage()).value_or(0)), 0x31, u"");
  font(di.lfAnsiVarFont, 0, 0x22, u"Helvetica");
  font(di.lfAnsiFixFont, 0, 0x31, u"Courier");
  di.cFonts = 0;
  di.iDitherFormat = dev.colourPages ? ddi::BMF_24BPP : ddi::BMF_1BPP;
  di.cxDither = di.cyDither = dev.colourPages ? 0 : 6;
  di.hpalDefault = dev.palette;
}

// Black and white.
const uint32_t kDefaultPalette[2] = {0x000000, 0xFFFFFF};

}  // namespace

}  // namespace renderer

namespace rd = renderer;
namespace ddi = plat::ddi;

namespace {

ddi::DHPDEV rendererEnablePDEV(const void* devmode, const char16_t*, uint32_t patterns, ddi::HSURF* patternHandles,
                               uint32_t gdiInfoSize, ddi::GDIINFO* gdiInfo, uint32_t devInfoSize, ddi::DEVINFO* devInfo,
                               ddi::HDEV hdev, const char16_t*, ddi::HANDLE printer) {
  return plat::guardedEntry<ddi::DHPDEV>(nullptr, [&]() -> ddi::DHPDEV {
    rd::AllocList* mem = rd::AllocList::create();
    if (!mem) return nullptr;
    void* block = mem->alloc(sizeof(rd::RendererDevice), true);
    if (!block) {
      mem->releaseAll();
      return nullptr;
    }
    auto* dev = new (block) rd::RendererDevice;
    dev->mem = mem;
    dev->printer = printer;
    dev->hdev = hdev;
    dev->out.setPrinter(printer);
    auto fail = [&]() -> ddi::DHPDEV {
      rd::freeDevice(dev);
      return nullptr;
    };
    const char16_t* driver = ddi::EngGetDriverName(hdev);
    const char16_t* dataFile = ddi::EngGetPrinterDataFileName(hdev);
    if (!driver || !dataFile) return fail();
    dev->driverPath = driver;
    dev->module = ddi::EngLoadImage(driver);
    if (!dev->module) return fail();
    {
      auto& locks = rd::driverLocks();
      ddi::EngAcquireSemaphore(locks.bpd);
      const uint16_t word = rqtn::readOptionWord(static_cast<plat::spool::Handle>(printer));
      dev->bpd = rd::loadRendererBpd(dataFile, word);
      ddi::EngReleaseSemaphore(locks.bpd);
    }
    if (!dev->bpd) return fail();
    if (!rd::settleSettings(*dev, devmode)) return fail();
    if (!rd::buildDeviceFonts(*dev)) return fail();
    rd::readFontSubstitutions(*dev);
    const auto& dm = dev->devmode.dm;
    if ((dm.dmFields & rqtn::DM_ORIENTATION) && dm.dmOrientation == 2) {
      auto& p = dev->paper;
      const int32_t w = p.width, h = p.height;
      const int32_t llx = p.llx, lly = p.lly, urx = p.urx, ury = p.ury;
      if (dev->devmode.priv.flags & rqtn::kPrivLandscapeMinus90) {
        p.llx = h - ury, p.urx = h - lly, p.lly = llx, p.ury = urx;
      } else {
        p.llx = lly, p.urx = ury, p.lly = w - urx, p.ury = w - llx;
      }
      p.width = h;
      p.height = w;
      p.swapped = 1;
    }
    dev->copies = uint16_t(std::max<int16_t>(1, dm.dmCopies));
    dev->resolution = dev->devmode.priv.resolution ? dev->devmode.priv.resolution : rd::defaultResolution(*dev->bpd);
    dev->colourDevice = rd::kColourBuild && dev->bpd->u32(ppd::hdr::kColorDevice) != 0;
    rd::computeEffective(*dev);
    dev->halftone = static_cast<rd::HalftoneScratch*>(mem->alloc(sizeof(rd::HalftoneScratch), true));
    if (!dev->halftone) return fail();
    static_assert(sizeof(ddi::COLORADJUSTMENT) == sizeof dev->devmode.priv.colorAdjustment);
    if (dev->devmode.priv.colorAdjustment.caSize == sizeof(ddi::COLORADJUSTMENT))
      std::memcpy(static_cast<void*>(&dev->halftone->colorAdjustment), &dev->devmode.priv.colorAdjustment,
                  sizeof(ddi::COLORADJUSTMENT));
    else
      dev->halftone->colorAdjustment = ddi::COLORADJUSTMENT{};
    dev->palette = mem->alloc(sizeof rd::kDefaultPalette);
    if (!dev->palette) return fail();
    std::memcpy(dev->palette, rd::kDefaultPalette, sizeof rd::kDefaultPalette);
    dev->colourPages = dev->colourDevice && dev->devmode.dm.dmColor == 2;
    ddi::GDIINFO gi;
    ddi::DEVINFO di;
    rd::fillGdiInfo(*dev, gi, dev->bpd->u32(ppd::hdr::kColorDevice) != 0);
    rd::fillDevInfo(*dev, di);
    if (gdiInfo) std::memcpy(gdiInfo, &gi, std::min<size_t>(gdiInfoSize, sizeof gi));
    if (devInfo) std::memcpy(devInfo, &di, std::min<size_t>(devInfoSize, sizeof di));
    if (patternHandles) std::fill_n(patternHandles, patterns, nullptr);
    return dev;
  });
}

void rendererCompletePDEV(ddi::DHPDEV handle, ddi::HDEV hdev) {
  if (auto* dev = rd::validDevice(handle)) dev->hdev = hdev;
}

int rendererResetPDEV(ddi::DHPDEV oldHandle, ddi::DHPDEV newHandle) {
  auto* from = rd::validDevice(oldHandle);
  auto* to = rd::validDevice(newHandle);
  if (!from || !to) return 0;
  if (from->docStarted) {
    to->pageCounter = from->pageCounter;
    to->resetInDoc = true;
    to->docStarted = from->docStarted;
    to->headerWritten = from->headerWritten;
    to->manualFeed = from->manualFeed;
    const auto& a = from->devmode.dm;
    const auto& b = to->devmode.dm;
    bool same = false;
    if ((a.dmFields & rqtn::DM_FORMNAME) && (b.dmFields & rqtn::DM_FORMNAME))
      same = std::memcmp(a.dmFormName, b.dmFormName, sizeof a.dmFormName) == 0;
    else if ((a.dmFields & rqtn::DM_PAPERSIZE) && (b.dmFields & rqtn::DM_PAPERSIZE))
      same = a.dmPaperSize == b.dmPaperSize;
    else same = a.dmPaperLength == b.dmPaperLength && a.dmPaperWidth == b.dmPaperWidth;
    to->samePaper = same;
    to->compression = from->compression;
    to->comp = std::move(from->comp);
  }
  return from->out.flush() ? 1 : 0;
}

void rendererDisablePDEV(ddi::DHPDEV handle) {
  if (auto* dev = rd::validDevice(handle)) rd::freeDevice(dev);
}

ddi::HSURF rendererEnableSurface(ddi::DHPDEV handle) {
  auto* dev = rd::validDevice(handle);
  if (!dev) return nullptr;
  const auto& p = dev->paper;
  const int64_t w = rd::toPixels(p.urx - p.llx, dev->resolution);
  const int64_t h = rd::toPixels(p.ury - p.lly, dev->resolution);
  const int64_t stride = dev->colourPages ? (w * 3 + 3) / 4 * 4 : (w + 31) / 32 * 4;
  // A page beyond what the codecs and records can carry (u16 sizes) is refused
  // before anything is allocated.
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return nullptr;
  // Colour pages are drawn in bands of at most kMaxBandBytes.
  const int64_t band = dev->colourPages ? std::min<int64_t>(rd::kMaxBandBytes / stride, h) : h;
  dev->bands = {};
  dev->bands.imageBytes = uint64_t(stride * h);
  dev->bands.pageHeight = uint32_t(h);
  dev->bands.bandHeight = uint32_t(band);
  // The scratch record's colour buffer while the device prints in colour.
  rd::HalftoneScratch& ht = *dev->halftone;
  if (dev->colourPages && !ht.colourBuffer) {
    ht.colourBuffer = static_cast<uint8_t*>(dev->mem->alloc(rd::kHalftoneColourBytes, true));
    if (!ht.colourBuffer) return nullptr;
  } else if (!dev->colourPages && ht.colourBuffer) {
    dev->mem->release(ht.colourBuffer);
    ht.colourBuffer = nullptr;
  }
  void* bits = dev->mem->alloc(size_t(stride * band));
  if (!bits) return nullptr;
  dev->bits = bits;
  auto& so = dev->surface;
  so = {};
  so.dhpdev = dev;
  so.hsurf = &so;
  so.sizlBitmap = {int32_t(w), int32_t(band)};
  so.cjBits = uint32_t(stride * band);
  so.pvBits = so.pvScan0 = bits;
  so.lDelta = int32_t(stride);
  so.iBitmapFormat = dev->colourPages ? ddi::BMF_24BPP : ddi::BMF_1BPP;
  so.hdev = dev->hdev;
  return so.hsurf;
}

void rendererDisableSurface(ddi::DHPDEV handle) {
  auto* dev = rd::validDevice(handle);
  if (!dev) return;
  if (dev->halftone && dev->halftone->colourBuffer) {
    dev->mem->release(dev->halftone->colourBuffer);
    dev->halftone->colourBuffer = nullptr;
  }
  if (!dev->bits) return;
  dev->mem->release(dev->bits);
  dev->bits = nullptr;
  dev->surface = {};
}

int rendererStartDoc(ddi::SURFOBJ* so, const char16_t*, uint32_t) {
  auto* dev = so ? rd::validDevice(so->dhpdev) : nullptr;
  if (!dev) return 0;
  dev->docStarted = true;
  if (dev->resetInDoc) return 1;
  dev->pageCounter = 0;
  dev->headerWritten = dev->pageStarted = false;
  dev->comp.reset();
  return 1;
}

int rendererStartPage(ddi::SURFOBJ* so) {
  auto* dev = so ? rd::validDevice(so->dhpdev) : nullptr;
  if (!dev) return 0;
  if (dev->bits) std::memset(dev->bits, 0xFF, dev->surface.cjBits);
  if (dev->out.failed()) return 0;
  if (dev->pageStarted) return 1;
  if (!dev->headerWritten && dev->pageCounter == 0) {
    if (!rd::writeJobHeader(*dev)) return 0;
    dev->headerWritten = true;
  }
  dev->pageStarted = true;
  if (++dev->pageCounter == 1) dev->out.writeHex("1B010043");
  // A page that shares a sheet, or a front side held for its back, opens no
  // page.  A colour device composes nothing: each of its pages goes out on
  // its own through the band writer, never reduced onto a sheet or held for
  // a duplex pair.
  const bool opens = dev->colourDevice || rd::composeStartPage(*dev);
  if (dev->resetInDoc) {
    if (rd::kColourBuild) dev->out.writeHex(dev->colourPages ? "1B02006A04" : "1B02006A10");
    if (uint32_t o = rd::resolutionOption(*dev->bpd, dev->resolution))
      if (const char* inv = dev->bpd->string(o + ppd::opt::kInvocation)) dev->out.writeHex(inv);
    if (!dev->samePaper) rd::writePageSizeRecords(*dev);
    rd::writeFeedAndSheetRecords(*dev);
    dev->resetInDoc = dev->samePaper = false;
  }
  if (!opens) return dev->out.failed() ? 0 : 1;
  return dev->out.writeHex("1B010070") ? 1 : 0;
}

// Colour devices: the drawn band goes out raw through the band writer.  While
// a colour page goes on (and `more` allows), answers the next band's origin
// with the surface white again; otherwise the page ends with q.
int colourBand(rd::RendererDevice& dev, ddi::POINTL* origin, bool more) {
  const bool ok = rd::writeBand(dev);
  auto& b = dev.bands;
  b.origin += b.bandHeight;
  if (ok && more && dev.colourPages && b.origin < b.pageHeight) {
    std::memset(dev.bits, 0xFF, dev.surface.cjBits);
    if (origin) *origin = {0, int32_t(b.origin)};
    return 1;
  }
  dev.out.writeHex("1B010071");
  b.origin = b.written = 0;
  b.firstWritten = false;
  dev.pageStarted = false;
  if (origin) *origin = {-1, -1};
  return ok ? 1 : 0;
}

int rendererSendPage(ddi::SURFOBJ* so) {
  auto* dev = so ? rd::validDevice(so->dhpdev) : nullptr;
  if (!dev || !dev->bits) return 0;
  // Rows of a colour device are never inverted or compressed: a page sent
  // without banding ends with the band drawn.
  if (dev->colourDevice) return colourBand(*dev, nullptr, false);
  if (!dev->pageStarted) {
    ++dev->pageCounter;
    rd::composeStartPage(*dev);
  }
  const bool ok = rd::sendPage(*dev);
  if (rd::composeEndsPage(*dev)) dev->out.writeHex("1B010071");
  dev->pageStarted = false;
  return ok ? 1 : 0;
}

int rendererEndDoc(ddi::SURFOBJ* so, uint32_t) {
  auto* dev = so ? rd::validDevice(so->dhpdev) : nullptr;
  if (!dev) return 0;
  if (dev->headerWritten) {
    rd::composeEndDoc(*dev);
    dev->out.writeHex("1B010044");
    dev->out.writeHex("1B0000");
  }
  dev->comp.reset();
  rd::writeJobControlEnd(*dev);
  dev->out.flush();
  dev->docStarted = dev->headerWritten = dev->resetInDoc = dev->samePaper = false;
  return 1;
}

int rendererStartBanding(ddi::SURFOBJ* so, ddi::POINTL* origin) {
  if (!so || !rd::validDevice(so->dhpdev)) return 0;
  if (origin) *origin = {0, 0};
  return 1;
}

int rendererNextBand(ddi::SURFOBJ* so, ddi::POINTL* origin) {
  auto* dev = so ? rd::validDevice(so->dhpdev) : nullptr;
  if (!dev) return 0;
  if (dev->colourDevice) return dev->bits ? colourBand(*dev, origin, true) : 0;
  const int ok = rendererSendPage(so);
  if (origin) *origin = {-1, -1};
  return ok;
}

uint32_t rendererDitherColor(ddi::DHPDEV, uint32_t, uint32_t, uint32_t*) { return 2; }

// Text and paths are the engine's: the host draws them into the surface
// itself, so these entries only check the device.
int rendererDrawPassThrough(ddi::SURFOBJ* so) { return so && rd::validDevice(so->dhpdev) ? 1 : 0; }

template <class F>
ddi::PFN asPfn(F f) {
  return reinterpret_cast<ddi::PFN>(f);
}

ddi::DRVFN rendererTable[ddi::kDrvFunctionCount] = {
    {ddi::INDEX_DrvEnablePDEV, asPfn(&rendererEnablePDEV)},
    {ddi::INDEX_DrvResetPDEV, asPfn(&rendererResetPDEV)},
    {ddi::INDEX_DrvCompletePDEV, asPfn(&rendererCompletePDEV)},
    {ddi::INDEX_DrvDisablePDEV, asPfn(&rendererDisablePDEV)},
    {ddi::INDEX_DrvEnableSurface, asPfn(&rendererEnableSurface)},
    {ddi::INDEX_DrvDisableSurface, asPfn(&rendererDisableSurface)},
    {ddi::INDEX_DrvBitBlt, asPfn(&rd::drvBitBlt)},
    {ddi::INDEX_DrvStretchBlt, asPfn(&rd::drvStretchBlt)},
    {ddi::INDEX_DrvCopyBits, asPfn(&rd::drvCopyBits)},
    {ddi::INDEX_DrvTextOut, asPfn(&rendererDrawPassThrough)},
    {ddi::INDEX_DrvSendPage, asPfn(&rendererSendPage)},
    {ddi::INDEX_DrvStrokePath, asPfn(&rendererDrawPassThrough)},
    {ddi::INDEX_DrvFillPath, asPfn(&rendererDrawPassThrough)},
    {ddi::INDEX_DrvStrokeAndFillPath, asPfn(&rendererDrawPassThrough)},
    {ddi::INDEX_DrvRealizeBrush, asPfn(&rd::drvRealizeBrush)},
    {ddi::INDEX_DrvStartPage, asPfn(&rendererStartPage)},
    {ddi::INDEX_DrvStartDoc, asPfn(&rendererStartDoc)},
    {ddi::INDEX_DrvEndDoc, asPfn(&rendererEndDoc)},
    {ddi::INDEX_DrvStartBanding, asPfn(&rendererStartBanding)},
    {ddi::INDEX_DrvNextBand, asPfn(&rendererNextBand)},
    {ddi::INDEX_DrvDitherColor, asPfn(&rendererDitherColor)},
    {ddi::INDEX_DrvPaint, asPfn(&rendererDrawPassThrough)},
    {ddi::INDEX_DrvLineTo, asPfn(&rendererDrawPassThrough)},
};

}  // namespace

NV_ENTRY int DrvEnableDriver(uint32_t engineVersion, uint32_t size, ddi::DRVENABLEDATA* out) {
  return plat::guardedEntry(0, [&]() -> int {
    if (engineVersion < ddi::kEngineVersion || size < 12 || !out) {
      ddi::EngSetLastError(ddi::kErrorNotSupported);
      return 0;
    }
    out->iDriverVersion = ddi::kEngineVersion;
    out->c = ddi::kDrvFunctionCount;
    out->pdrvfn = rendererTable;
    auto& locks = rd::driverLocks();
    if (!locks.bpd) {
      locks.fontTable = ddi::EngCreateSemaphore();
      locks.bpd = ddi::EngCreateSemaphore();
      locks.type1 = ddi::EngCreateSemaphore();
      locks.spare = ddi::EngCreateSemaphore();
    }
    return 1;
  });
}
