// A graphics driver for the host's tests.  Its data file (a PPD) holds one
// line of settings, "*% band: bits width height band copy endless":
//   bits     1 or 24, the surface's pixels
//   width, height  the page in pixels (300 dpi, no margins)
//   band     the rows of the banding surface
//   copy     1: DrvCopyBits takes the source and inverts it (so that a
//            test can tell its pixels from the host's own copy); 0: refused
//   endless  1: DrvNextBand never ends the page
//   queue    1: devices open only inside the raster filter (so that a
//            program's DC on the printer prints through the queue), and
//            each document starts with the line "orientation copies
//            colour" of the DEVMODE the device was made with
// Each band's rows within the page go out as the job's bytes, as they lie in
// the surface (rows padded to 4 bytes; one-bit rows with 1 white).
#include <plat/export.h>
#include <plat/spool_ddi.h>
#include <plat/spool_ddi_draw.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace ddi = plat::ddi;

struct BandDevice {
  int bits = 1, width = 0, height = 0, band = 0;
  bool copy = false, endless = false, queue = false;
  int orientation = 0, copies = 0, colour = 0;
  ddi::HANDLE printer = nullptr;
  ddi::HDEV hdev = nullptr;
  std::vector<uint8_t> bitsBuffer;
  ddi::SURFOBJ surface{};
  int origin = 0;
};

BandDevice* bandDeviceOf(ddi::SURFOBJ* so) { return so ? static_cast<BandDevice*>(so->dhpdev) : nullptr; }

// True inside the raster filter program.
bool inRasterFilter() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  const std::string path(exe, size_t(n));
  return path.substr(path.rfind('/') + 1) == "NvRasterFilter";
}

ddi::DHPDEV bandEnablePdev(const void* devmode, const char16_t*, uint32_t, ddi::HSURF*, uint32_t gdiSize, ddi::GDIINFO* gdi,
                           uint32_t, ddi::DEVINFO*, ddi::HDEV hdev, const char16_t*, ddi::HANDLE printer) {
  if (!gdi || gdiSize < sizeof(ddi::GDIINFO)) return nullptr;
  const char16_t* wide = ddi::EngGetPrinterDataFileName(hdev);
  std::string path;
  for (const char16_t* c = wide; c && *c; ++c) path += char(*c);
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line) && line.rfind("*% band:", 0) != 0) {
  }
  auto* dev = new BandDevice;
  int copy = 0, endless = 0, queue = 0;
  const int got = std::sscanf(line.c_str(), "*%% band: %d %d %d %d %d %d %d", &dev->bits, &dev->width, &dev->height,
                              &dev->band, &copy, &endless, &queue);
  if (got != 7 || (queue && !inRasterFilter()) || !devmode || dev->width <= 0 || dev->height <= 0 || dev->band <= 0 || (dev->bits != 1 && dev->bits != 24)) {
    delete dev;
    return nullptr;
  }
  dev->copy = copy != 0;
  dev->endless = endless != 0;
  dev->queue = queue != 0;
  const auto* dm = static_cast<const uint8_t*>(devmode);
  dev->orientation = dm[76] | dm[77] << 8;
  dev->copies = dm[86] | dm[87] << 8;
  dev->colour = dm[92] | dm[93] << 8;
  dev->printer = printer;
  *gdi = {};
  gdi->ulHorzRes = uint32_t(dev->width);
  gdi->ulVertRes = uint32_t(dev->height);
  gdi->cBitsPixel = uint32_t(dev->bits);
  gdi->ulNumColors = dev->bits == 24 ? 8 : 2;
  gdi->ulLogPixelsX = gdi->ulLogPixelsY = 300;
  gdi->szlPhysSize = {dev->width, dev->height};
  return dev;
}

void bandCompletePdev(ddi::DHPDEV dev, ddi::HDEV hdev) { static_cast<BandDevice*>(dev)->hdev = hdev; }
void bandDisablePdev(ddi::DHPDEV dev) { delete static_cast<BandDevice*>(dev); }
int bandResetPdev(ddi::DHPDEV, ddi::DHPDEV) { return 1; }

ddi::HSURF bandEnableSurface(ddi::DHPDEV handle) {
  auto* dev = static_cast<BandDevice*>(handle);
  const int32_t stride = dev->bits == 24 ? (dev->width * 3 + 3) / 4 * 4 : (dev->width + 31) / 32 * 4;
  dev->bitsBuffer.assign(size_t(stride) * size_t(dev->band), 0xFF);
  auto& so = dev->surface;
  so = {};
  so.dhpdev = dev;
  so.hsurf = &so;
  so.sizlBitmap = {dev->width, dev->band};
  so.cjBits = uint32_t(dev->bitsBuffer.size());
  so.pvBits = so.pvScan0 = dev->bitsBuffer.data();
  so.lDelta = stride;
  so.iBitmapFormat = dev->bits == 24 ? ddi::BMF_24BPP : ddi::BMF_1BPP;
  so.hdev = dev->hdev;
  return so.hsurf;
}

void bandDisableSurface(ddi::DHPDEV) {}
int bandStartDoc(ddi::SURFOBJ* so, const char16_t*, uint32_t) {
  auto* dev = bandDeviceOf(so);
  if (!dev) return 0;
  if (!dev->queue) return 1;
  const std::string line =
      std::to_string(dev->orientation) + " " + std::to_string(dev->copies) + " " + std::to_string(dev->colour) + "\n";
  uint32_t written = 0;
  return ddi::EngWritePrinter(dev->printer, line.data(), uint32_t(line.size()), &written);
}
int bandEndDoc(ddi::SURFOBJ* so, uint32_t) { return bandDeviceOf(so) ? 1 : 0; }

int bandStartPage(ddi::SURFOBJ* so) {
  auto* dev = bandDeviceOf(so);
  if (!dev) return 0;
  std::memset(dev->bitsBuffer.data(), 0xFF, dev->bitsBuffer.size());
  dev->origin = 0;
  return 1;
}

int bandStartBanding(ddi::SURFOBJ* so, ddi::POINTL* origin) {
  if (!bandDeviceOf(so)) return 0;
  *origin = {0, 0};
  return 1;
}

int bandNextBand(ddi::SURFOBJ* so, ddi::POINTL* origin) {
  auto* dev = bandDeviceOf(so);
  if (!dev) return 0;
  if (dev->endless) {
    *origin = {0, 0};
    return 1;
  }
  const int rows = std::min(dev->band, dev->height - dev->origin);
  uint32_t written = 0;
  if (!ddi::EngWritePrinter(dev->printer, dev->bitsBuffer.data(), uint32_t(rows * so->lDelta), &written)) return 0;
  dev->origin += dev->band;
  std::memset(dev->bitsBuffer.data(), 0xFF, dev->bitsBuffer.size());
  *origin = dev->origin < dev->height ? ddi::POINTL{0, dev->origin} : ddi::POINTL{-1, -1};
  return 1;
}

// The source, inverted, into the band; grey sources give grey pixels.
int bandCopyBits(ddi::SURFOBJ* dst, ddi::SURFOBJ* src, ddi::CLIPOBJ*, ddi::XLATEOBJ*, ddi::RECTL* rect,
                 ddi::POINTL* at) {
  auto* dev = bandDeviceOf(dst);
  if (!dev || !dev->copy || !src || !rect || !at) return 0;
  const bool colourSource = src->iBitmapFormat == ddi::BMF_24BPP;
  for (int y = rect->top; y < rect->bottom; ++y) {
    const auto* in = static_cast<const uint8_t*>(src->pvScan0) + ptrdiff_t(at->y + y - rect->top) * src->lDelta;
    auto* out = static_cast<uint8_t*>(dst->pvScan0) + ptrdiff_t(y) * dst->lDelta;
    for (int x = rect->left; x < rect->right; ++x) {
      const int sx = at->x + x - rect->left;
      uint8_t bgr[3];
      for (int c = 0; c < 3; ++c) bgr[c] = uint8_t(255 - (colourSource ? in[3 * sx + c] : in[sx]));
      if (dev->bits == 24) {
        std::memcpy(out + 3 * x, bgr, 3);
      } else if (bgr[1] < 128) {
        out[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
      }
    }
  }
  return 1;
}

int bandPassThrough(ddi::SURFOBJ* so) { return bandDeviceOf(so) ? 1 : 0; }

template <class F>
ddi::PFN bandPfn(F f) {
  return reinterpret_cast<ddi::PFN>(f);
}

ddi::DRVFN bandTable[ddi::kDrvFunctionCount] = {
    {ddi::INDEX_DrvEnablePDEV, bandPfn(&bandEnablePdev)},
    {ddi::INDEX_DrvResetPDEV, bandPfn(&bandResetPdev)},
    {ddi::INDEX_DrvCompletePDEV, bandPfn(&bandCompletePdev)},
    {ddi::INDEX_DrvDisablePDEV, bandPfn(&bandDisablePdev)},
    {ddi::INDEX_DrvEnableSurface, bandPfn(&bandEnableSurface)},
    {ddi::INDEX_DrvDisableSurface, bandPfn(&bandDisableSurface)},
    {ddi::INDEX_DrvBitBlt, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvStretchBlt, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvCopyBits, bandPfn(&bandCopyBits)},
    {ddi::INDEX_DrvTextOut, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvSendPage, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvStrokePath, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvFillPath, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvStrokeAndFillPath, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvRealizeBrush, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvStartPage, bandPfn(&bandStartPage)},
    {ddi::INDEX_DrvStartDoc, bandPfn(&bandStartDoc)},
    {ddi::INDEX_DrvEndDoc, bandPfn(&bandEndDoc)},
    {ddi::INDEX_DrvStartBanding, bandPfn(&bandStartBanding)},
    {ddi::INDEX_DrvNextBand, bandPfn(&bandNextBand)},
    {ddi::INDEX_DrvDitherColor, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvPaint, bandPfn(&bandPassThrough)},
    {ddi::INDEX_DrvLineTo, bandPfn(&bandPassThrough)},
};

}  // namespace

NV_ENTRY int DrvEnableDriver(uint32_t engineVersion, uint32_t size, ddi::DRVENABLEDATA* out) {
  return plat::guardedEntry(0, [&]() -> int {
    if (engineVersion < ddi::kEngineVersion || size < sizeof(ddi::DRVENABLEDATA) || !out) return 0;
    out->iDriverVersion = ddi::kEngineVersion;
    out->c = ddi::kDrvFunctionCount;
    out->pdrvfn = bandTable;
    return 1;
  });
}
