// Where each page lands on the sheet, and its transfer to the printer in
// bands by the best method the printer offers.
#include <algorithm>
#include <cstring>
#include <vector>

#include "../src/state.h"
#include "print_state.h"

namespace adjunct::print {

namespace {

using plat::spool::BitmapInfoHeader;
using plat::spool::RgbQuad;

int32_t rnd(double v) { return static_cast<int32_t>(v + 0.5); }

// (a - b) / 2 for centring; a placed size above its room starts at 0.
int32_t half(int32_t a, int32_t b) { return b > a ? 0 : (a - b) / 2; }

void layoutLog(const std::string& text) { trace("\t\t\t" + text); }
void deviceLog(const std::string& text) { trace("\t\t\t\tPrintRtnStretchDIBCopyToDevice() : " + text); }
void bandLog(const std::string& text) { trace("\t\t\t\t\tPrintRtnStretchDIBCopyToDevice() : " + text); }

constexpr uint8_t kQuarterTurn[9] = {2, 5, 8, 1, 4, 7, 0, 3, 6};

uint32_t lineBytes(uint32_t imgType, uint32_t width) {
  const CommSubState& st = commSubState();
  uint32_t n = st.rt.bytesOf1Line ? st.rt.bytesOf1Line(imgType, width) : 0;
  return (n + 3) / 4 * 4;
}

bool landscapePage(const II_PGINFO* page) {
  if (!page) return false;
  const II_PGIMGINFO* img = checkedPageImage(const_cast<II_MEMBLK*>(&page->PgImg));
  if (!img) return false;
  return double(img->dwNumHPxl) / img->dwXRes > double(img->dwNumVPxl) / img->dwYRes;
}

bool landscapePaper() {
  plat::spool::DevSettings mode;
  return currentDevMode(mode) && mode.orientation == plat::spool::kLandscape;
}

// One band: (M destination lines, N source lines).
struct Bander {
  int32_t sd, ss, k = 0, o = 0;
  bool reduction;
  double ratio;
  int32_t m0, n0 = 1;
  Bander(int32_t dstLines, int32_t srcLines, uint32_t budget, uint32_t dstBpl)
      : sd(dstLines), ss(srcLines), reduction(dstLines < srcLines) {
    const int32_t fit = int32_t(std::max<uint32_t>(1, budget / std::max<uint32_t>(1, dstBpl)));
    if (reduction) {
      ratio = double(ss) / sd;
      m0 = fit;
    } else {
      ratio = double(sd) / ss;
      m0 = std::max(fit, rnd(ratio));
      n0 = std::max(1, m0 / std::max(1, rnd(ratio)));
    }
  }
  bool more() const { return o < ss && k < sd; }
  void next(int32_t& m, int32_t& n) const {
    if (reduction) {
      m = m0;
      if (k + m > sd) {
        m = sd - k;
        n = ss - o;
      } else {
        n = rnd(m * ratio);
        if (o + n > ss) {
          n = ss - o;
          m = rnd(n / ratio);
          if (k + m > sd) m = sd - k;
        }
      }
    } else {
      n = n0;
      if (o + n > ss) n = ss - o;
      m = rnd(n * ratio);
      if (k + m > sd) m = sd - k;
    }
  }
  void done(int32_t m, int32_t n) {
    k += m;
    o += n;
  }
};

}  // namespace

uint8_t quarterTurnPosition(uint8_t p) { return p < 9 ? kQuarterTurn[p] : p; }
uint8_t halfTurnPosition(uint8_t p) { return p < 9 ? uint8_t(8 - p) : p; }

PageArea pageAreaOf(const DeviceGeometry& d, uint8_t nUp, uint32_t slot) {
  PageArea a;
  const int32_t W = d.width, H = d.height;
  if (W <= 2 || H <= 2) return a;
  if (nUp == 1 && W > H) {
    const int32_t halfW = rnd((W - d.offsetX) / 2.0);
    const int32_t h2 = std::min(H, rnd(double(W) * halfW / H));
    a.left = slot == 1 ? W - halfW : 1;
    a.right = a.left + halfW - 2;
    a.top = rnd((H - h2) / 2.0);
    a.bottom = a.top + h2 - 2;
    a.hRes = rnd(double(d.logX) * halfW / H);
    a.vRes = rnd(double(d.logY) * h2 / W);
  } else if (nUp == 1) {
    const int32_t halfH = rnd((H - d.offsetY) / 2.0);
    const int32_t w2 = std::min(W, rnd(double(H) * halfH / W));
    a.left = rnd((W - w2) / 2.0);
    a.right = a.left + w2 - 2;
    a.top = slot == 1 ? 1 : H - halfH;
    a.bottom = a.top + halfH - 2;
    a.hRes = rnd(double(d.logX) * w2 / H);
    a.vRes = rnd(double(d.logY) * halfH / W);
  } else if (nUp == 2) {
    const int32_t halfW = rnd((W - d.offsetX) / 2.0);
    const int32_t q = std::min(rnd(double(H) * halfW / W), rnd((H - d.offsetY) / 2.0));
    a.left = (slot == 1 || slot == 3) ? W - halfW : 1;
    a.top = slot >= 2 ? H - q : 1;
    a.right = a.left + halfW - 2;
    a.bottom = a.top + q - 2;
    a.hRes = rnd(double(d.logX) * halfW / W);
    a.vRes = rnd(double(d.logY) * q / H);
  } else {
    a = PageArea{1, 1, W - 1, H - 1, d.logX, d.logY};
  }
  return a;
}

Placement placeImage(const PageArea& area, uint32_t wi, uint32_t hi, uint32_t xr, uint32_t yr, uint8_t p,
                     uint8_t size, uint8_t nUp) {
  Placement pl;
  const int32_t aw = area.right - area.left, ah = area.bottom - area.top;
  const int32_t hr = area.hRes, vr = area.vRes;
  if (aw <= 0 || ah <= 0 || hr <= 0 || vr <= 0 || wi == 0 || hi == 0 || xr == 0 || yr == 0) return pl;
  const int32_t Wi = int32_t(wi), Hi = int32_t(hi);
  const int column = p < 9 ? p / 3 : 0, row = p < 9 ? p % 3 : 0;
  if (size == 1) {
    const int32_t AWi = rnd(double(aw) * xr / hr), AHi = rnd(double(ah) * yr / vr);
    const int32_t IWd = nUp == 1 ? rnd(double(Wi) * vr / xr) : rnd(double(Wi) * hr / xr);
    const int32_t IHd = nUp == 1 ? rnd(double(Hi) * hr / yr) : rnd(double(Hi) * vr / yr);
    if (Wi < AWi) {
      pl.sx = 0, pl.sw = Wi, pl.dw = IWd;
      pl.dx = column == 0 ? 0 : column == 1 ? half(aw, IWd) : std::max(0, aw - IWd);
    } else {
      pl.sw = AWi, pl.dx = 0, pl.dw = aw;
      pl.sx = column == 0 ? 0 : column == 1 ? half(Wi, AWi) : Wi - AWi;
    }
    if (Hi < AHi) {
      pl.sy = 0, pl.sh = Hi, pl.dh = IHd;
      pl.dy = row == 0 ? 0 : row == 1 ? half(ah, IHd) : std::max(0, ah - IHd);
    } else {
      pl.sh = AHi, pl.dy = 0, pl.dh = ah;
      pl.sy = row == 0 ? 0 : row == 1 ? half(Hi, AHi) : Hi - AHi;
    }
    return pl;
  }
  pl.sx = 0, pl.sy = 0, pl.sw = Wi, pl.sh = Hi;
  const double r = double(hr) / vr;
  const int32_t AHx = rnd(ah * r);
  const double sx = double(aw) / Wi, sy = double(AHx) / Hi;
  if (sx < sy) {
    const int32_t q = rnd(Hi * sx / r);
    pl.dx = 0, pl.dw = aw, pl.dh = q;
    pl.dy = row == 0 ? 0 : row == 1 ? half(ah, q) : std::max(0, ah - q);
  } else {
    const int32_t q = rnd(Wi * sy);
    pl.dy = 0, pl.dh = ah, pl.dw = q;
    pl.dx = column == 0 ? 0 : column == 1 ? half(aw, q) : std::max(0, aw - q);
  }
  return pl;
}

int32_t PrintRtnGetPrintPageArea(uint32_t entry, PageArea& area) {
  PrnJobInfo& p = prPgPrnInfo();
  layoutLog("PrintRtnGetPrintPageArea() : Start.");
  if (!p.hPrnDC) {
    layoutLog("PrintRtnGetPrintPageArea() : Failure (prPgPrnInfo.hPrnDC = NULL)");
    return 0;
  }
  if (entry >= p.dwNumReqPgs.load(std::memory_order_acquire)) {
    layoutLog("PrintRtnGetPrintPageArea() : Failure (dwPrnPgNo >= prPgPrnInfo.dwNumReqPgs)");
    return 0;
  }
  namespace caps = plat::spool::caps;
  const plat::spool::PrinterDC& dc = *p.hPrnDC;
  DeviceGeometry d{spooler::deviceCaps(dc, caps::HorzRes),         spooler::deviceCaps(dc, caps::VertRes),
                   spooler::deviceCaps(dc, caps::PhysicalOffsetX), spooler::deviceCaps(dc, caps::PhysicalOffsetY),
                   spooler::deviceCaps(dc, caps::LogPixelsX),      spooler::deviceCaps(dc, caps::LogPixelsY)};
  const uint32_t s = pagesPerSheet(p.JobSet.bNUp);
  area = pageAreaOf(d, p.JobSet.bNUp, p.pEntries[entry].dwDocPgIndex % s);
  layoutLog("PrintRtnGetPrintPageArea() : iPgW:" + std::to_string(d.width) + ",iPgH:" + std::to_string(d.height) +
            ",iPgXOff:" + std::to_string(d.offsetX) + ",iPgYOff:" + std::to_string(d.offsetY) +
            ",iPgHRes:" + std::to_string(d.logX) + ",iPgVRes:" + std::to_string(d.logY) +
            ",iPhysW:" + std::to_string(spooler::deviceCaps(dc, caps::PhysicalWidth)) +
            ",iPhysH:" + std::to_string(spooler::deviceCaps(dc, caps::PhysicalHeight)) +
            ",iScnW:" + std::to_string(spooler::deviceCaps(dc, caps::HorzSize)) +
            ",iScnH:" + std::to_string(spooler::deviceCaps(dc, caps::VertSize)));
  layoutLog("PrintRtnGetPrintPageArea() : End.");
  return 1;
}

int32_t PrintRtnStretchDIBCopyToDevice(plat::spool::PrinterDC* dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                       int32_t sx, int32_t sy, int32_t sw, int32_t sh, const uint8_t* bits,
                                       size_t bitsSize, const BitmapInfoHeader& header,
                                       std::span<const RgbQuad> colours) {
  deviceLog("Start.");
  deviceLog(" iSrcX:" + std::to_string(sx) + ",iSrcY:" + std::to_string(sy) + ",iSrcW:" + std::to_string(sw) +
            ",iSrcH:" + std::to_string(sh) + ",iDstX:" + std::to_string(dx) + ",iDstY:" + std::to_string(dy) +
            ",iDstW:" + std::to_string(dw) + ",iDstH:" + std::to_string(dh));
  if (!dc) return 0;
  const uint32_t caps = uint32_t(spooler::deviceCaps(*dc, plat::spool::caps::RasterCaps));
  if (!(caps & plat::spool::kRcBitBlt)) {
    deviceLog("Transmissoin bitmap is not supported.");
    return 0;
  }
  if (dx < 0 || dy < 0 || dw < 0 || dh < 0 || sx < 0 || sy < 0 || sw < 0 || sh < 0) return 0;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || header.biWidth <= 0 || header.biHeight <= 0) return 0;
  const uint32_t imgType = header.biBitCount == 1 ? 0 : header.biBitCount == 4 ? 4 : header.biBitCount == 8 ? 5 : 6;
  const uint32_t srcBpl = lineBytes(imgType, uint32_t(header.biWidth));
  const uint32_t dstBpl = lineBytes(imgType, uint32_t(dw));
  // Nothing is read outside the image.
  if (srcBpl == 0 || dstBpl == 0 || uint64_t(srcBpl) * uint32_t(header.biHeight) > bitsSize ||
      int64_t(sx) + sw > header.biWidth || int64_t(sy) + sh > header.biHeight) {
    return 0;
  }
  const uint32_t budget = (caps & plat::spool::kRcBitmap64) ? 1048576u : 65536u;
  const uint8_t* bottom = bits + size_t(srcBpl) * uint32_t(header.biHeight);
  auto bandBits = [&](int32_t o, int32_t n) { return bottom - size_t(sy + o + n) * srcBpl; };
  const PrnJobInfo& p = prPgPrnInfo();

  // 1. StretchDIBits.
  if ((caps & plat::spool::kRcStretchDib) && !(imgType == 6 && !p.bFullColorStretch)) {
    Bander b(dh, sh, budget, dstBpl);
    bool failed = false;
    while (b.more()) {
      int32_t m = 0, n = 0;
      b.next(m, n);
      BitmapInfoHeader h = header;
      h.biHeight = n;
      h.biSizeImage = srcBpl * uint32_t(n);
      int set = 0;
      if (m > 0 && n > 0) {
        plat::spool::Dib dib{h, colours, {bandBits(b.o, n), size_t(srcBpl) * n}};
        set = spooler::stretchDIBits(*dc, dx, dy + b.k, dw, m, sx, 0, sw, n, dib);
        if (set == plat::spool::kGdiError) {
          failed = true;
          break;
        }
      }
      deviceLog("StretchDIBits() -Band- [Set lines = " + std::to_string(b.k + m) + "/" + std::to_string(b.o + n) +
                "(" + std::to_string(m) + "/" + std::to_string(n) + ")]");
      b.done(m, n);
    }
    if (!failed) {
      deviceLog("StretchDIBits() [Total lines = " + std::to_string(b.k) + "/" + std::to_string(b.o) + "]");
      if (b.k > 0) {
        deviceLog("End.");
        return b.k;
      }
    }
  }

  // Methods 2 and 3 convert each band to the destination size first.
  const uint8_t white = [&] {
    uint8_t pal[768] = {};
    const size_t nc = std::min<size_t>(colours.size(), 256);
    for (size_t i = 0; i < nc; ++i) {
      pal[3 * i] = colours[i].red;
      pal[3 * i + 1] = colours[i].green;
      pal[3 * i + 2] = colours[i].blue;
    }
    return whiteFillByte(header.biBitCount, uint16_t(imgType == 6 ? 0 : nc), pal);
  }();
  const CommSubState& st = commSubState();
  auto convertBand = [&](const Bander& b, int32_t m, int32_t n, std::vector<uint8_t>& band) {
    if (!st.rt.resolutionConvert) return false;
    try {
      band.assign(size_t(dstBpl) * m, white);
    } catch (const std::bad_alloc&) {
      bandLog("Failure destination DIB bits memory allocate.");
      return false;
    }
    IC_MEMINFO src{uint16_t(imgType), 1, 1, uint32_t(sx), uint32_t(sy + b.o), uint32_t(sw), uint32_t(n),
                   const_cast<uint8_t*>(bits), srcBpl, uint32_t(header.biHeight)};
    IC_MEMINFO dst{uint16_t(imgType), 1, 1, 0, 0, uint32_t(dw), uint32_t(m), band.data(), dstBpl, uint32_t(m)};
    if (st.rt.resolutionConvert(b.reduction ? 1 : 0, &src, &dst, nullptr) != 0) {
      bandLog("Failure resolution convert.");
      return false;
    }
    return true;
  };
  auto bandHeader = [&](int32_t m) {
    BitmapInfoHeader h = header;
    h.biWidth = dw;
    h.biHeight = m;
    h.biSizeImage = dstBpl * uint32_t(m);
    return h;
  };

  // 2. SetDIBitsToDevice.
  if (caps & plat::spool::kRcDibToDev) {
    deviceLog("SetDIBitsToDevice()");
    Bander b(dh, sh, budget, dstBpl);
    bool failed = false;
    std::vector<uint8_t> band;
    while (b.more()) {
      int32_t m = 0, n = 0;
      b.next(m, n);
      if (m > 0 && n > 0) {
        if (!convertBand(b, m, n, band)) {
          failed = true;
          break;
        }
        plat::spool::Dib dib{bandHeader(m), colours, band};
        if (spooler::setDIBitsToDevice(*dc, dx, dy + b.k, dw, m, 0, 0, 0, uint32_t(m), dib) == plat::spool::kGdiError) {
          failed = true;
          break;
        }
      }
      bandLog("SetDIBitsToDevice() -Band- [Set lines = " + std::to_string(b.k + m) + "/" + std::to_string(b.o + n) +
              "(" + std::to_string(m) + "/" + std::to_string(n) + ")]");
      b.done(m, n);
    }
    std::vector<uint8_t>().swap(band);
    if (!failed) {
      deviceLog("SetDIBitsToDevice() [Total lines = " + std::to_string(b.k) + "]");
      if (b.k > 0) {
        deviceLog("End.");
        return b.k;
      }
    }
  }

  // 3. Device bitmaps through a compatible memory context.
  deviceLog("BitBlt()");
  auto memory = spooler::createCompatibleDC(*dc);
  Bander b(dh, sh, budget, dstBpl);
  std::vector<uint8_t> band;
  while (b.more()) {
    int32_t m = 0, n = 0;
    b.next(m, n);
    if (m > 0 && n > 0) {
      if (!convertBand(b, m, n, band)) break;
      plat::spool::Dib dib{bandHeader(m), colours, band};
      plat::gfx::Surface bitmap = spooler::createDIBitmap(*dc, dib);
      if (!bitmap.valid()) {
        bandLog("Failure CreateDIBitmap()");
        break;
      }
      spooler::select(*memory, std::move(bitmap));
      if (!spooler::bitBlt(*dc, dx, dy + b.k, dw, m, *memory, 0, 0)) {
        bandLog("Failure BitBlt()");
        break;
      }
      spooler::select(*memory, plat::gfx::Surface{});
    }
    bandLog("BitBlt() -Band- [Set lines = " + std::to_string(b.k + m) + "/" + std::to_string(b.o + n) + "(" +
            std::to_string(m) + "/" + std::to_string(n) + ")]");
    b.done(m, n);
  }
  deviceLog("BitBlt() [Total lines = " + std::to_string(b.k) + "]");
  deviceLog("End.");
  return b.k;
}

int32_t PrintRtnCopyPrintPageImageToDevice(uint32_t entry) {
  PrnJobInfo& p = prPgPrnInfo();
  const std::string fn = "PrintRtnCopyPrintPageImageToDevice() : ";
  layoutLog(fn + "Start.");
  if (!p.hPrnDC || entry >= p.dwNumReqPgs.load(std::memory_order_acquire)) return 0;
  if (!PrintRtnMapPrintPageImage()) return 1;
  if (p.bRequest.load(std::memory_order_acquire) != kRequestAbort) setPrintIcon(2);
  layoutLog(fn + "Allocate BITMAPINFO structure.");
  BitmapInfoHeader h;
  h.biWidth = int32_t(p.dwPrnPgW);
  h.biHeight = int32_t(p.dwPrnPgH);
  h.biBitCount = uint16_t(p.dwBitCount);
  h.biSizeImage = p.dwLineBytes * p.dwLines;
  std::vector<RgbQuad> colours(std::min<uint16_t>(p.wPalCount, 256));
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = {p.byPalette[3 * i + 2], p.byPalette[3 * i + 1], p.byPalette[3 * i], 0};
  PageArea area;
  if (!PrintRtnGetPrintPageArea(entry, area)) {
    PrintRtnUnmapPrintPageImage();
    return 0;
  }
  layoutLog(fn + "Get Print page area = L:" + std::to_string(area.left) + ",R:" + std::to_string(area.right) +
            ",T:" + std::to_string(area.top) + ",B:" + std::to_string(area.bottom) +
            ",H-Res:" + std::to_string(area.hRes) + "dpi,V-Res:" + std::to_string(area.vRes) + "dpi");
  uint8_t position = p.bPrnPosition;
  if (p.JobSet.bNUp == 1) {
    const bool samePaper = landscapePaper() == landscapePage(p.pEntries[entry].pPgInfo);
    if (!p.JobSet.bAutoRotate || samePaper) position = quarterTurnPosition(position);
  }
  layoutLog(fn + "Print page image copy to device.");
  const Placement pl =
      placeImage(area, p.dwPrnPgW, p.dwPrnPgH, p.dwXRes, p.dwYRes, position, p.JobSet.bSize, p.JobSet.bNUp);
  layoutLog(fn + "Print position.X:" + std::to_string(area.left + pl.dx) + ",Y:" + std::to_string(area.top + pl.dy) +
            ",W:" + std::to_string(pl.dw) + ",H:" + std::to_string(pl.dh));
  layoutLog(fn + "Print page data.X:" + std::to_string(pl.sx) + ",Y:" + std::to_string(pl.sy) +
            ",W:" + std::to_string(pl.sw) + ",H:" + std::to_string(pl.sh));
  const int32_t lines = PrintRtnStretchDIBCopyToDevice(
      p.hPrnDC.get(), area.left + pl.dx, area.top + pl.dy, pl.dw, pl.dh, pl.sx, pl.sy, pl.sw, pl.sh, p.pImgBits,
      size_t(p.dwLineBytes) * p.dwLines, h, colours);
  layoutLog(fn + "PrintRtnStretchDIBits() [Set lines = " + std::to_string(lines) + "]");
  PrintRtnUnmapPrintPageImage();
  layoutLog(fn + "End.");
  return lines > 0 ? 1 : 0;
}

int32_t PrintRtnDrawPageFrame(uint32_t entry) {
  PrnJobInfo& p = prPgPrnInfo();
  PageArea a;
  if (!p.hPrnDC || !PrintRtnGetPrintPageArea(entry, a)) return 0;
  plat::gfx::DeviceContext* g = spooler::gfx(*p.hPrnDC);
  if (!g) return 0;
  const plat::gfx::Pen old = g->setPen(plat::gfx::Pen{plat::gfx::PenStyle::Solid, 1, plat::gfx::kBlack});
  // Each line includes its end point, so that the frame closes.
  g->moveTo(a.left, a.top), g->lineTo(a.right + 1, a.top);
  g->moveTo(a.left, a.bottom), g->lineTo(a.right + 1, a.bottom);
  g->moveTo(a.left, a.top), g->lineTo(a.left, a.bottom + 1);
  g->moveTo(a.right, a.top), g->lineTo(a.right, a.bottom + 1);
  g->setPen(old);
  return 1;
}

int32_t PrintRtnGetPaperOfPageFor(const PrnPageEntry& entry, uint16_t& paperId, int16_t& orientation) {
  PrnJobInfo& p = prPgPrnInfo();
  const PrnSetInfo& js = p.JobSet;
  if (js.bNUp != 0 || js.bSize != 1 || (js.bAutoPaperChange != 1 && js.bAutoPaperChange != 2)) return 1;
  if (!entry.pPgInfo) return 0;
  const II_PGIMGINFO* img = checkedPageImage(&entry.pPgInfo->PgImg);
  if (!img) return 0;
  int32_t w = rnd(double(img->dwNumHPxl) / img->dwXRes * 25.4) * 10;
  int32_t h = rnd(double(img->dwNumVPxl) / img->dwYRes * 25.4) * 10;
  int16_t orient = plat::spool::kPortrait;
  if (h < w) {
    std::swap(w, h);
    orient = plat::spool::kLandscape;
  }
  const std::string printer = p.bDesignated ? p.strPrnName
                              : p.hPrnDC    ? spooler::printer(*p.hPrnDC)
                              : p.hDevNames ? p.hDevNames->device
                                            : std::string();
  std::vector<uint16_t> ids;
  std::vector<plat::spool::PaperSize> sizes;
  if (printer.empty() || spooler::devicePapers(printer, ids, sizes) != plat::spool::error::Ok) return 0;
  int candidate = -1;
  int64_t best = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] < 1 || ids[i] > 118) continue;
    if (sizes[i].width == w && sizes[i].length == h) {
      paperId = ids[i];
      orientation = orient;
      return 1;
    }
    const int64_t sum = int64_t(sizes[i].width - w) + (sizes[i].length - h);
    if (sum >= 0 && (candidate < 0 || sum < best)) {
      candidate = int(i);
      best = sum;
    }
  }
  if (js.bAutoPaperChange == 2) return 0;
  if (candidate >= 0) {
    paperId = ids[size_t(candidate)];
    orientation = orient;
  }
  return 1;
}

int32_t PrintRtnGetPaperOfPage(uint32_t entry, uint16_t& paperId, int16_t& orientation) {
  PrnJobInfo& p = prPgPrnInfo();
  if (!p.pEntries || entry >= p.dwEntryTotal) return 0;
  return PrintRtnGetPaperOfPageFor(p.pEntries[entry], paperId, orientation);
}

int32_t PrintRtnMapPrintPageImage() {
  PrnJobInfo& p = prPgPrnInfo();
  if (p.strImgFile.empty()) return 0;
  using namespace plat::file;
  if (p.imgFile.open(p.strImgFile, kReadWrite, kShareNone, Create::OpenExisting) != Status::Ok) return 0;
  if (p.hImgMap.map(p.imgFile, true) != Status::Ok ||
      p.hImgMap.size() < size_t(p.dwLineBytes) * p.dwLines) {
    p.hImgMap.unmap();
    p.imgFile.close();
    return 0;
  }
  p.pImgBits = p.hImgMap.data();
  return 1;
}

void PrintRtnUnmapPrintPageImage() {
  PrnJobInfo& p = prPgPrnInfo();
  p.hImgMap.unmap();
  p.imgFile.close();
  p.pImgBits = nullptr;
}

}  // namespace adjunct::print
