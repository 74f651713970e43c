// Page composition: the slot counter, the N-up slots and sheet layouts, the
// duplex pairing and the sides owed when settings change or the document
// ends.  Every side goes out between p and q records; a buffer that cannot
// be had drops its page or sheet and is never touched.
#include "compose.h"

#include <pack32/pack32.h>

#include <algorithm>
#include <cstring>

#include "page_image.h"

namespace renderer {

namespace ddi = plat::ddi;

uint16_t positionCode(const ComposeSettings& s, uint16_t c, bool duplexTurn) {
  if (!s.duplex()) return 0;
  uint16_t code = 0;
  if (!s.nupFlag) {
    code = c % 2 ? 1 : 2;
  } else if (s.nupValue == 0) {
    return 0;
  } else if (s.nupValue == 1) {
    static constexpr uint16_t kByRest[4] = {2, 3, 1, 4};
    code = kByRest[c % 4];
  } else {
    const unsigned m = c % 8;
    code = m == 4 ? 1 : m == 0 ? 2 : m < 4 ? 3 : 4;
  }
  return duplexTurn ? code : uint16_t(code | kKeepSideOrder);
}

bool sheetIncomplete(const ComposeSettings& s, uint16_t c) {
  if (!s.nupFlag) return false;
  if (s.nupValue == 1) return c % 2 == 1;
  if (s.nupValue == 2) return c % 4 != 0;
  return false;
}

uint16_t closeRule(const ComposeSettings& s, uint16_t c) {
  if (!s.nupFlag) return c;
  if (s.nupValue == 2) return uint16_t((c + 3) / 4 * 4);
  if (s.nupValue == 1) return uint16_t(c + (c & 1));
  return c;
}

uint16_t nextSheetRule(const ComposeSettings& s, uint16_t c) {
  if (!s.nup()) return uint16_t(c + 1);
  return uint16_t(closeRule(s, c) + (s.nupValue == 2 ? 4 : 2));
}

uint16_t startRule(const ComposeSettings& s, uint16_t c) {
  if (!s.nup()) return c;
  if (s.nupValue == 2) return s.duplex() ? uint16_t((c + 7) / 8 * 8) : uint16_t((c + 3) / 4 * 4);
  const uint16_t even = uint16_t(c + (c & 1));
  return s.duplex() ? uint16_t((even + 3) / 4 * 4) : even;
}

Composition::Composition() = default;
Composition::~Composition() {
  freeSlots();
  freeStored();
}

void Composition::freeSlots() {
  for (auto*& s : slot) {
    if (s) ddi::EngFreeMem(s);
    s = nullptr;
  }
  for (auto& p : slotPage) p = {};
  rows = rowBytes = 0;
  lastFilled = -1;
}

void Composition::clearSlots() {
  for (auto* s : slot)
    if (s) std::memset(s, 0, size_t(rows) * rowBytes);
  for (auto& p : slotPage) p = {};
  lastFilled = -1;
}

void Composition::freeStored() {
  if (stored.bits) ddi::EngFreeMem(stored.bits);
  stored = {};
}

void CompositionFree::operator()(Composition* c) const { delete c; }

namespace {

constexpr uint32_t kComposeTag = 0x504D4F43;

ComposeSettings currentSettings(const RendererDevice& dev) {
  const auto& dm = dev.devmode.dm;
  ComposeSettings s;
  s.orientation = dev.paper.swapped ? 2 : 1;
  s.paperSize = (dm.dmFields & rqtn::DM_PAPERSIZE) ? dm.dmPaperSize : 0;
  s.paperWidth = dev.paper.width;
  s.paperHeight = dev.paper.height;
  s.resolution = dev.resolution;
  s.nupFlag = (dev.devmode.priv.flags & rqtn::kPrivNUp) != 0;
  // The device draws any value but 2 two on one (its effective resolution).
  s.nupValue = dev.devmode.priv.nUp == 0 ? 0 : dev.devmode.priv.nUp == 2 ? 2 : 1;
  s.duplexRequested = (dm.dmFields & rqtn::DM_DUPLEX) != 0;
  s.duplexMode = dm.dmDuplex;
  return s;
}

// The settings a page is composed under: those in force, except that the
// colour build takes N-up, resolution and duplex from the page's own DEVMODE.
ComposeSettings settingsFor(const Composition& c, const RendererDevice& dev) {
  ComposeSettings s = c.inForce;
  if (kColourBuild) {
    const ComposeSettings now = currentSettings(dev);
    s.resolution = now.resolution;
    s.nupFlag = now.nupFlag;
    s.nupValue = now.nupValue;
    s.duplexRequested = now.duplexRequested;
    s.duplexMode = now.duplexMode;
  }
  return s;
}

bool turnsSides(const RendererDevice& dev) { return dev.bpd && dev.bpd->u32(dev.bpd->layout().duplexTurn) != 0; }

void pageStart(RendererDevice& dev) { dev.out.writeHex("1B010070"); }
void pageEnd(RendererDevice& dev) { dev.out.writeHex("1B010071"); }

// Compresses a held image under the imageable area saved with it.
void writeHeld(RendererDevice& dev, const HeldImage& held, const PaperRecord& paper) {
  if (!held.bits) return;
  const PaperRecord current = dev.paper;
  dev.paper = paper;
  compressImage(dev, PageImage{held.bits, held.width, held.height, held.stride});
  dev.paper = current;
}

void blankOnly(RendererDevice& dev) {
  pageStart(dev);
  pageEnd(dev);
}

void storedOnly(RendererDevice& dev) {
  Composition& c = *dev.comp;
  pageStart(dev);
  writeHeld(dev, c.stored, c.storedPaper);
  pageEnd(dev);
  c.freeStored();
}

void blankThenStored(RendererDevice& dev) {
  blankOnly(dev);
  storedOnly(dev);
}

HeldImage allocHeld(uint32_t width, uint32_t height, uint32_t stride) {
  HeldImage h{nullptr, width, height, stride};
  if (!height || !stride) return {};
  h.bits = static_cast<uint8_t*>(ddi::EngAllocMem(ddi::FL_ZERO_MEMORY, size_t(height) * stride, kComposeTag));
  return h.bits ? h : HeldImage{};
}

// Copies `n` bytes of a page row into a surface row at byte `x`, cut at the
// surface row.
void placeRow(uint8_t* dst, uint32_t dstBytes, uint32_t x, const uint8_t* src, uint32_t n) {
  if (x >= dstBytes) return;
  std::memcpy(dst + x, src, std::min(n, dstBytes - x));
}

// Places a slot (rows x bytes, packed) at (x bytes, y rows) of the surface.
void placeSlot(const PageImage& out, const uint8_t* slot, uint32_t bytes, uint32_t rows, uint32_t x, uint32_t y) {
  if (!slot) return;
  for (uint32_t r = 0; r < rows && y + r < out.height; ++r)
    placeRow(out.bits + size_t(y + r) * out.stride, out.stride, x, slot + size_t(r) * bytes, bytes);
}

uint32_t atLeastZero(int64_t v) { return v > 0 ? uint32_t(v) : 0; }

// Composes the filled slots into a zero-filled surface under the orientation
// and N-up value of `s`.
void composeSheet(const Composition& c, const ComposeSettings& s, uint32_t percent, const PageImage& out) {
  const bool landscape = s.orientation == 2;
  const int64_t L = out.stride, h = out.height;
  // The slots were cut to the page they came from; the sheet never reads past them.
  const uint32_t b = std::min(reducedRowBytes(percent, out.width), c.rowBytes);
  const uint32_t r = std::min(reducedRows(percent, out.height), c.rows);
  if (s.nupValue == 2) {
    const uint32_t gx = atLeastZero((L - 2 * int64_t(b)) / 3);
    const uint32_t midX = atLeastZero(L - 2 * (int64_t(gx) + b));
    const uint32_t gy = atLeastZero((h - 2 * int64_t(r)) / 3);
    const uint32_t midY = atLeastZero(h - 2 * (int64_t(r) + gy));
    // Reading order: A B / C D, or C A / D B for landscape jobs.
    const int order[4] = {landscape ? 2 : 0, landscape ? 0 : 1, landscape ? 3 : 2, landscape ? 1 : 3};
    const uint32_t xs[2] = {gx, gx + b + midX}, ys[2] = {gy, gy + r + midY};
    for (int q = 0; q < 4; ++q) placeSlot(out, c.slot[order[q]], c.rowBytes, r, xs[q % 2], ys[q / 2]);
    return;
  }
  // Two on one: each page turned, p bytes wide and 8b rows high.
  const uint32_t p = r / 8, tall = 8 * b;
  const uint32_t stride = c.rows / 8;
  auto place = [&](int which, uint32_t x, uint32_t y) {
    if (!c.slot[which]) return;
    for (uint32_t row = 0; row < tall && y + row < out.height; ++row)
      placeRow(out.bits + size_t(y + row) * out.stride, out.stride, x, c.slot[which] + size_t(row) * stride, p);
  };
  if (out.height > out.width) {
    const uint32_t left = atLeastZero((L - int64_t(p)) / 2);
    const uint32_t gy = atLeastZero((h - 16 * int64_t(b)) / 3);
    const uint32_t mid = atLeastZero(h - 2 * (int64_t(tall) + gy));
    place(0, left, gy);
    place(1, left, gy + tall + mid);
  } else {
    const uint32_t gx = atLeastZero((L - 2 * int64_t(p)) / 3);
    const uint32_t between = atLeastZero(L - 2 * (int64_t(p) + gx));
    const uint32_t top = atLeastZero((h - int64_t(tall)) / 2);
    place(landscape ? 0 : 1, gx, top);
    place(landscape ? 1 : 0, gx + p + between, top);
  }
}

// The slots filled so far, composed onto a fresh surface the size of the
// last filled slot's page; empty when nothing was filled or no surface can
// be had.
HeldImage composePartial(const Composition& c) {
  if (c.lastFilled < 0) return {};
  const HeldImage& size = c.slotPage[c.lastFilled];
  HeldImage sheet = allocHeld(size.width, size.height, size.stride);
  if (!sheet.bits) return {};
  // The layout the slots were filled under.
  ComposeSettings layout = c.inForce;
  layout.nupValue = c.slotNup;
  composeSheet(c, layout, c.savedPercent, PageImage{sheet.bits, sheet.width, sheet.height, sheet.stride});
  return sheet;
}

void writePartialSheet(RendererDevice& dev) {
  Composition& c = *dev.comp;
  HeldImage sheet = composePartial(c);
  pageStart(dev);
  writeHeld(dev, sheet, c.savedPaper);
  pageEnd(dev);
  if (sheet.bits) ddi::EngFreeMem(sheet.bits);
}

bool allocSlots(Composition& c, uint32_t rows, uint32_t bytes) {
  c.freeSlots();
  if (!rows || !bytes) return false;
  for (auto*& s : c.slot) {
    s = static_cast<uint8_t*>(ddi::EngAllocMem(ddi::FL_ZERO_MEMORY, size_t(rows) * bytes, kComposeTag));
    if (!s) {
      c.freeSlots();
      return false;
    }
  }
  c.rows = rows;
  c.rowBytes = bytes;
  return true;
}

// Two on one: the reduced rows into C, then eight rows at a time through D,
// turned into A or B one byte column per strip.
bool collectTurned(RendererDevice& dev, Composition& c, const PageImage& img, uint32_t offset, int target,
                   bool landscape) {
  CodecImage codec(dev, u"Pack32.DLL");
  auto* rot = codec.entry<uint32_t (*)(RECT2RTSTR*)>("RECT2RTDLL");
  if (!rot) return false;
  const uint32_t b = c.rowBytes, r = c.rows, p = r / 8;
  for (uint32_t y = 0; y < r; ++y)
    if (y < img.height)
      std::memcpy(c.slot[2] + size_t(y) * b, img.bits + size_t(y) * img.stride + offset, b);
  for (uint32_t k = 0; k < p; ++k) {
    std::memcpy(c.slot[3], c.slot[2] + size_t(8 * k) * b, size_t(8) * b);
    RECT2RTSTR rec{};
    rec.Rotate.Angle = landscape ? 270 : 90;
    rec.Rotate.lpSrcBuff = c.slot[3];
    rec.Rotate.PitchSrcBuff = uint16_t(b * 8);
    rec.Rotate.HeightSrcBuff = 8;
    rec.Rotate.lpDstBuff = c.slot[target] + (landscape ? k : p - 1 - k);
    rec.Rotate.PitchDstBuff = uint16_t(p * 8);
    rec.Rotate.RotateWidth = uint16_t(b * 8);
    rot(&rec);
  }
  return true;
}

// Collects the page into its slot; true when it completed the sheet, which
// `img` then holds.
bool collect(RendererDevice& dev, Composition& c, const ComposeSettings& s, PageImage& img) {
  const uint32_t percent = dev.nupPercent;
  const uint32_t b = std::min(reducedRowBytes(percent, img.width), img.stride);
  const uint32_t r = std::min(reducedRows(percent, img.height), img.height / 8 * 8);
  if (c.reallocate || !c.slot[0]) {
    c.reallocate = false;
    if (!allocSlots(c, r, b)) return false;  // no slots: the page is dropped
  }
  const uint32_t rows = std::min(r, c.rows), bytes = std::min(b, c.rowBytes);
  const uint32_t offset = s.orientation == 2 ? img.stride - bytes : 0;
  int target;
  bool last;
  bool filled = true;
  if (s.nupValue == 1 && rows == c.rows && bytes == c.rowBytes) {
    target = c.counter % 2 ? 0 : 1;
    last = c.counter % 2 == 0;
    filled = collectTurned(dev, c, img, offset, target, s.orientation == 2);
  } else if (s.nupValue == 1) {
    // A page smaller than the slots it shares a sheet with is not collected.
    target = c.counter % 2 ? 0 : 1;
    last = c.counter % 2 == 0;
    filled = false;
  } else {
    static constexpr int kSlotOf[4] = {3, 0, 1, 2};
    target = kSlotOf[c.counter % 4];
    last = c.counter % 4 == 0;
    for (uint32_t y = 0; y < rows; ++y)
      std::memcpy(c.slot[target] + size_t(y) * c.rowBytes, img.bits + size_t(y) * img.stride + offset, bytes);
  }
  if (filled) {
    c.slotPage[target] = {nullptr, img.width, img.height, img.stride};
    c.lastFilled = target;
    c.slotNup = s.nupValue;
    c.slotResolution = dev.resolution;
  }
  c.savedPercent = percent;
  c.savedPaper = dev.paper;
  if (!last) return false;
  std::memset(img.bits, 0, size_t(img.height) * img.stride);
  composeSheet(c, s, percent, img);
  c.clearSlots();
  return true;
}

// A sheet that holds pages and is not yet complete.  The colour build counts
// only a sheet with a page in it: its counter may stand within a sheet that
// an earlier page, under another DEVMODE, never began.
bool partlyFilled(const Composition& c, const ComposeSettings& s) {
  return sheetIncomplete(s, c.counter) && (!kColourBuild || c.lastFilled >= 0);
}

// Colour build: pages held in the slots that the coming page cannot share a
// sheet with (its DEVMODE turned N-up off or changed its value, the
// resolution or the reduction) go out now as a sheet of their own, so that
// none is lost or composed at a wrong size.  The counter stays as it is.
void closeUnfitSlots(RendererDevice& dev, Composition& c, const ComposeSettings& now) {
  if (c.lastFilled < 0) return;
  if (now.nup() && now.nupValue == c.slotNup && dev.resolution == c.slotResolution &&
      dev.nupPercent == c.savedPercent)
    return;
  writePartialSheet(dev);
  c.clearSlots();
  c.reallocate = true;
}

// Colour build: a front side held for its back goes out behind a blank back
// (as at the end of a document) when the coming page, under its own
// DEVMODE, is no back side to pair it with.
void releaseUnpairedFront(RendererDevice& dev, Composition& c) {
  if (!c.stored.bits) return;
  const uint16_t code = positionCode(settingsFor(c, dev), c.counter, c.duplexTurn);
  if (code == 2 || code == 4) return;
  blankThenStored(dev);
}

}  // namespace

bool composeStartPage(RendererDevice& dev) {
  if (!dev.comp) dev.comp.reset(new Composition);
  Composition& c = *dev.comp;
  const ComposeSettings now = currentSettings(dev);
  if (!c.started) {
    c.inForce = now;
    c.duplexTurn = turnsSides(dev);
    c.counter = 1;
    c.started = true;
    c.reallocate = true;
  } else {
    if (kColourBuild) closeUnfitSlots(dev, c, now);
    if (!now.sameLayout(c.inForce)) {
      // The colour build decides the sides owed on the page's own N-up and
      // duplex; the first build on those in force.
      const ComposeSettings s = settingsFor(c, dev);
      const uint16_t code = positionCode(s, c.counter, c.duplexTurn);
      if (!partlyFilled(c, s)) {
        if (code == 1) {
          blankThenStored(dev);
          c.counter = nextSheetRule(s, c.counter);
        } else if (code == (kKeepSideOrder | 1)) {
          blankOnly(dev);
          c.counter = nextSheetRule(s, c.counter);
        }
      } else if (!s.duplex()) {
        writePartialSheet(dev);
        c.counter = closeRule(s, c.counter);
      } else if ((code & ~kKeepSideOrder) == 3) {
        c.freeStored();
        c.stored = composePartial(c);
        c.storedPaper = c.savedPaper;
        if (code == 3) {
          blankThenStored(dev);
        } else {
          storedOnly(dev);
          blankOnly(dev);
        }
        c.counter = nextSheetRule(s, c.counter);
      } else {
        writePartialSheet(dev);
        if (code == 4) storedOnly(dev);
        c.counter = closeRule(s, c.counter);
      }
      ComposeSettings next = now;
      next.duplexRequested = c.inForce.duplexRequested;
      next.duplexMode = c.inForce.duplexMode;
      c.inForce = next;
      c.reallocate = true;
      c.clearSlots();
      c.counter = startRule(settingsFor(c, dev), c.counter);
    }
    ++c.counter;
    if (kColourBuild) releaseUnpairedFront(dev, c);
  }
  return composeEndsPage(dev);
}

bool composeEndsPage(const RendererDevice& dev) {
  if (!dev.comp) return true;
  const Composition& c = *dev.comp;
  const ComposeSettings s = settingsFor(c, dev);
  return !sheetIncomplete(s, c.counter) && positionCode(s, c.counter, c.duplexTurn) != 1;
}

bool composePage(RendererDevice& dev, PageImage& img) {
  if (!dev.comp) return compressImage(dev, img);
  Composition& c = *dev.comp;
  const ComposeSettings s = settingsFor(c, dev);
  if (s.nup() && !collect(dev, c, s, img)) return true;
  const uint16_t code = positionCode(s, c.counter, c.duplexTurn);
  if (code == 1) {
    c.freeStored();
    c.stored = allocHeld(img.width, img.height, img.stride);
    if (c.stored.bits) std::memcpy(c.stored.bits, img.bits, size_t(img.height) * img.stride);
    c.storedPaper = dev.paper;
    return true;
  }
  const bool ok = compressImage(dev, img);
  if (code == 2 && c.stored.bits) {
    pageEnd(dev);
    pageStart(dev);
    writeHeld(dev, c.stored, c.storedPaper);
    c.freeStored();
  }
  return ok;
}

void composeEndDoc(RendererDevice& dev) {
  if (!dev.comp) return;
  Composition& c = *dev.comp;
  if (c.started) {
    const ComposeSettings s = settingsFor(c, dev);
    const uint16_t code = positionCode(s, c.counter, c.duplexTurn);
    const uint16_t side = code & ~kKeepSideOrder;
    const bool kept = (code & kKeepSideOrder) != 0;
    if (sheetIncomplete(s, c.counter)) {
      if (code == 3) blankOnly(dev);
      writePartialSheet(dev);
      if (code == 4) storedOnly(dev);
      if ((side == 1 || side == 3) && kept) blankOnly(dev);
    } else if (code == 1) {
      blankThenStored(dev);
    } else if (side == 1 && kept) {
      blankOnly(dev);
    }
  }
  dev.comp.reset();
}

}  // namespace renderer
