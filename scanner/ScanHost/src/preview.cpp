// The preview requests of the panel and their commit or roll back.
#include "preview.h"

#include <scanhost/host.h>
#include "scan_memory.h"
#include "trace.h"

#include <cstring>
#include <system_error>
#include <thread>

namespace scanhost {

namespace {

namespace msg = plat::message;
using scanner::DIF_PRESCNEND;
using scanner::E_ManInfo;
using scanner::MMER_LOWMEMORY;
using scanner::MMER_OTHER;
using scanner::MMPR_ATEXPREQ;
using scanner::MMPR_CLEARREQ;
using scanner::MMPR_PARACHG;
using scanner::MMPR_SCNREQ;
using scanner::MMPR_ZOOMREQ;
using scanner::PrescanInfo;
using scanner::PrescanLast;
using scanner::ScanParamRange;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;

constexpr const char* kStart = "\t\t[Device I/F] DevIfPreScan() start";
constexpr const char* kEnd = "\t\t[Device I/F] DevIfPreScan() end";
// Indexed by the request byte, so the order has to follow the MMPR values. DevIfPreScan looks up
// only kinds below MMPR_CLEARREQ.
constexpr const char* kRequestTexts[4] = {
    "\t\t[Device I/F] DevIfPreScan() : MMPR_SCNREQ", "\t\t[Device I/F] DevIfPreScan() : MMPR_ZOOMREQ",
    "\t\t[Device I/F] DevIfPreScan() : MMPR_ATEXPREQ", "\t\t[Device I/F] DevIfPreScan() : MMPR_PARACHG"};

// One request at work on h.work, the copy of the panel's PrescanInfo. Its methods leave the shown
// preview's handle in manInfo alone and report through Failed and Changed; DevIfPreScnEndChk later
// decides which of the two blocks is kept.
struct Request {
  Host& h;
  PrescanInfo& w;
  const ScanTypeEntry& e;
  bool mode1;

  const ConversionEntries& cv() const { return h.libs.conversion; }
  // 0,1 stands for a new preview, 0,0 for a request that left the image as it was, and a first
  // value of 1 for a failure, which the end check rolls back.
  void result(uint8_t failed, uint8_t changed) {
    w.Failed = failed;
    w.Changed = changed;
  }
  void box(int32_t kind) { h.libs.panel.ErrorMsg(kind); }

  // A new block of the preview's size, cleared white; 0 when there is none.
  uint32_t newBlock(PreviewSize& size) {
    // An unknown paper or a size of zero also gives 0, so callers treat it like a lack of memory.
    if (!PreviewSizeOf(h.table, w.PaperIndex, w.PreviewDpi, e.BitDepth, size)) return 0;
    const uint32_t block = plat::memory::globalAlloc(size.bytes());
    if (block) DevIfMemWhClr(cv(), e.ImageType, 0, Bits(block), size.bytesPerLine, size.height);
    return block;
  }
  // Doesn't free the block w held before, as that is still the shown preview. The end check frees
  // whichever of the two loses.
  void makeWorking(uint32_t block, const PreviewSize& size) {
    w.PreviewHandle = w.PreviewBits = block;
    w.PreviewBytesPerLine = size.bytesPerLine;
    w.PreviewLines = size.height;
    ImgCvPalette palette{};
    cv().GetPalette(e.ImageType, &palette);
    w.Palette.Count = palette.count;
    std::memcpy(w.Palette.Entries, palette.entries, sizeof w.Palette.Entries);
  }
  // The new preview image of a request; false (box 6) when there is no
  // memory for it.
  bool newPreview() {
    PreviewSize size;
    const uint32_t block = newBlock(size);
    if (!block) {
      box(MMER_LOWMEMORY);
      return false;
    }
    makeWorking(block, size);
    return true;
  }
  void clearMaster() {
    const PreviewMaster& m = h.master;
    DevIfMemWhClr(cv(), m.type, 0, Bits(m.handle), m.bytesPerLine, m.lines);
  }
  // The master converted into a new block that becomes the working
  // preview.
  void fromMaster(bool traced) {
    if (traced) Trace("\t\t[Device I/F] DevIfPreScan() : Preview image memory allocate");
    PreviewSize size;
    const uint32_t block = newBlock(size);
    if (!block) {
      if (traced) Trace("\t\t[Device I/F] DevIfPreScan() : Preview image memory allocation error...");
      box(MMER_LOWMEMORY);
      result(1, 0);
      return;
    }
    if (traced) Trace("\t\t[Device I/F] DevIfPreScan() : Preview image memory white clear");
    // The new block becomes the working preview only after ImgConv succeeds. Until then w keeps
    // the shown handle, so a failure has just this block to free.
    ImgCvConvParam c = MasterConversion(h.master, e, w, size, Bits(block));
    if (traced) Trace("\t\t[Device I/F] DevIfPreScan() : Preview image convert");
    if (cv().ImgConv(&c) != 1) {
      box(MMER_OTHER);
      plat::memory::globalFree(block);
      result(1, 0);
      return;
    }
    makeWorking(block, size);
    result(0, 1);
  }
  // Hands the request to the worker; true when it runs.
  bool startWorker() {
    // All flags are set before the thread exists. Set afterwards, PreScanBusy could overwrite the
    // worker's own 0 and block further requests, and PreScanAbort could wipe out a stop.
    h.hUserIF = h.libs.panel.ScanStartReq(h.hDlg);
    h.UiRestartReq = 1;
    h.PreScanAbort = 0;
    h.PreScanBusy = 1;
    try {
      std::thread(DevIfPreScnThread, &h).detach();
      return true;
    } catch (const std::system_error&) {
      box(MMER_OTHER);
      // No thread was started, so the new block is freed and w goes back to the shown one. With
      // equal handles, the end check's roll back doesn't free the block a second time.
      plat::memory::globalFree(w.PreviewHandle);
      const PrescanInfo& shown = h.manInfo.Prescan;
      w.PreviewHandle = shown.PreviewHandle;
      w.PreviewBits = shown.PreviewBits;
      w.PreviewBytesPerLine = shown.PreviewBytesPerLine;
      w.PreviewLines = shown.PreviewLines;
      h.PreScanBusy = 0;
      result(1, 1);
      return false;
    }
  }
  // A scan from the device; true when the worker took it.
  bool scan() {
    if (!newPreview()) {
      result(1, 1);
      return false;
    }
    if (mode1) clearMaster();
    // Has to come before the worker starts, because from then on the worker reads and writes w as
    // well.
    SetDisplayTables(cv(), e, w);
    return startWorker();
  }
  void autoExposure() {
    const PreviewMaster& m = h.master;
    const E_ManInfo& info = h.manInfo;
    // Head.Resolution is an index into the entry's resolutions, not a dpi value.
    if (info.Head.Resolution >= e.ResolutionNum) {
      result(1, 0);
      return;
    }
    const ScanResEntry& r = e.Resolutions[info.Head.Resolution];
    const double scale = r.Unit == 1 ? 1.0 : 25.4;
    // Factors from the pixels of the chosen scan resolution to those of the master. With the
    // master at 200 dpi and the entry at 400, the factor is 0.5 and a Left of 900 becomes 450.
    const double fx = m.resolution / (r.XResolution * scale), fy = m.resolution / (r.YResolution * scale);
    const ImgCvImage master = MasterImage(m);
    const ImgCvRect area{static_cast<int32_t>(TruncU32(info.Area.Left * fx)),
                         static_cast<int32_t>(TruncU32(info.Area.Top * fy)),
                         static_cast<int32_t>(TruncU32(info.Area.Right * fx)),
                         static_cast<int32_t>(TruncU32(info.Area.Bottom * fy))};
    ImgCvSettings s{};
    // Both arrays follow the order of Values, 0 for the threshold up to 8 for the shadow. The
    // fields point into s, so what AutoExposure changes is read back through them.
    const ScanParamRange* ranges[9] = {&e.Threshold, &e.Brightness, &e.Contrast, &e.GammaCurve, &e.Hue,
                                       &e.Saturation, &e.Luminance,  &e.Highlight, &e.Shadow};
    ImgCvRange* fields[9] = {&s.threshold, &s.brightness, &s.contrast,   &s.gamma,  &s.hue,
                             &s.saturation, &s.luminance, &s.highlight, &s.shadow};
    for (int k = 0; k < 9; ++k) *fields[k] = {w.Values[k], ranges[k]->Min, ranges[k]->Max};
    s.invert = w.Invert;
    if (cv().AutoExposure(&master, &area, &s) != 1) {
      result(1, 0);
      return;
    }
    // The values found go to the working copy, which the conversion below uses, and to the panel's
    // Head settings.
    for (int k = 0; k < 9; ++k) {
      w.Values[k] = fields[k]->value;
      h.manInfo.Head.Values[k] = fields[k]->value;
    }
    w.DropOutColor = h.manInfo.Head.DropOutColor = s.dropOutColor;
    w.Invert = h.manInfo.Head.Invert = s.invert;
    DevIfMemWhClr(cv(), e.ImageType, 0, Bits(w.PreviewBits), w.PreviewBytesPerLine, w.PreviewLines);
    PreviewSize size;
    ImgCvConvParam c{};
    // Unlike the other requests, this one converts into the block already on show. The line size
    // therefore has to match exactly and the height must fit its lines, or ImgConv would write
    // past the end.
    bool ok = PreviewSizeOf(h.table, w.PaperIndex, w.PreviewDpi, e.BitDepth, size) &&
              size.bytesPerLine == w.PreviewBytesPerLine && size.height <= w.PreviewLines;
    if (ok) {
      c = MasterConversion(m, e, w, size, Bits(w.PreviewBits));
      ok = cv().ImgConv(&c) == 1;
    }
    if (!ok) {
      box(MMER_OTHER);
      result(1, 1);
      return;
    }
    result(0, 1);
  }
};

}  // namespace

void DevIfPreScan(Host& h) {
  Trace(kStart);
  if (h.PreScanBusy) {  // the panel sends none while it scans; one that comes anyway waits for nothing
    Trace(kEnd);
    return;
  }
  PrescanInfo& w = h.work;
  // A snapshot, taken after the busy test because a running worker uses the same structure. It
  // brings the shown preview's handles along, so w owns no block of its own until makeWorking().
  w = h.manInfo.Prescan;
  const uint8_t kind = w.Request;
  if (kind > MMPR_CLEARREQ) {
    Trace(kEnd);
    return;
  }
  if (kind < MMPR_CLEARREQ) Trace(kRequestTexts[kind]);
  const ScanTypeEntry* entry = EntryAt(h.table, w.TypeIndex);
  // True once the worker has the request, as it then sends DIF_PRESCNEND itself. If the thread
  // can't start it stays false, and the message is sent from here.
  bool ended = false;  // by the worker
  if (entry == nullptr) {
    h.libs.panel.ErrorMsg(MMER_OTHER);
    w.Failed = 1;
    w.Changed = 0;
  } else {
    Request r{h, w, *entry, h.config.PrescanMode == 1};
    switch (kind) {
      case MMPR_SCNREQ: ended = r.scan(); break;
      case MMPR_ZOOMREQ:
        if (r.mode1) r.fromMaster(false);
        else ended = r.scan();
        break;
      case MMPR_ATEXPREQ:
        if (r.mode1) r.autoExposure();
        else r.result(0, 0);
        break;
      case MMPR_PARACHG:
        SetDisplayTables(r.cv(), *entry, w);
        // On the same paper, mode 1 converts the master again with the new settings. Without a
        // master image only the display tables change, hence 0,0. Another paper makes the old
        // image useless and gives a blank preview.
        if (w.PaperIndex == h.manInfo.Last.PaperIndex) {
          if (r.mode1) r.fromMaster(true);
          else r.result(0, 0);
        } else if (!r.newPreview()) {
          r.result(1, 0);
        } else {
          if (r.mode1) {
            r.clearMaster();
            PreviewMaster& m = h.master;
            // The paper index is within the table here, since newPreview() has already checked it
            // through PreviewSizeOf.
            m.paperType = h.table.PaperType[w.PaperIndex];
            m.width = PixelsAtDpi(h.table.PaperWidth[w.PaperIndex], kMasterDpi);
            m.height = PixelsAtDpi(h.table.PaperHeight[w.PaperIndex], kMasterDpi);
          }
          r.result(0, 1);
        }
        break;
      default:  // MMPR_CLEARREQ
        if (!r.newPreview()) {
          r.result(1, 1);
          break;
        }
        if (r.mode1) r.clearMaster();
        SetDisplayTables(r.cv(), *entry, w);
        r.result(0, 1);
        break;
    }
  }
  if (!ended) msg::sendMessage(h.hDlg, DIF_PRESCNEND, 0, 0);
  Trace(kEnd);
}

void DevIfPreScnEndChk(Host& h) {
  Trace("\t\t[Device I/F] DevIfPreScnEndChk() start");
  PrescanInfo& w = h.work;
  PrescanInfo& shown = h.manInfo.Prescan;
  PrescanLast& last = h.manInfo.Last;
  const bool mode1 = h.config.PrescanMode == 1;
  const uint8_t kind = w.Request;
  if (w.Failed == 0) {
    // The old block is released for every kind but auto exposure, which reuses it, and a parameter
    // change outside mode 1 with Changed 0, which made no new one.
    const bool release = (kind != MMPR_ATEXPREQ && kind != MMPR_PARACHG) || (kind == MMPR_PARACHG && mode1) ||
                         (kind == MMPR_PARACHG && w.Changed == 1);
    if (release && shown.PreviewHandle != w.PreviewHandle) {
      plat::memory::globalFree(shown.PreviewHandle);
      shown.PreviewHandle = shown.PreviewBits = 0;
    }
    if (kind != MMPR_PARACHG || mode1) {
      CopyToLast(w, last);
      shown = w;
    } else {
      // Outside mode 1 a parameter change commits just the display tables, plus paper, selection
      // and block if the paper changed. Last keeps the Values and PreviewDpi of the request
      // committed in full before it.
      shown.Failed = w.Failed;
      shown.Changed = w.Changed;
      std::memcpy(shown.DisplayGamma, w.DisplayGamma, sizeof shown.DisplayGamma);
      std::memcpy(shown.Primaries, w.Primaries, sizeof shown.Primaries);
      if (w.Changed == 1) {
        last.PaperIndex = shown.PaperIndex = w.PaperIndex;
        last.SelLeft = shown.SelLeft = w.SelLeft;
        last.SelTop = shown.SelTop = w.SelTop;
        last.SelRight = shown.SelRight = w.SelRight;
        last.SelBottom = shown.SelBottom = w.SelBottom;
        shown.PreviewHandle = w.PreviewHandle;
        shown.PreviewBits = w.PreviewBits;
        shown.PreviewBytesPerLine = w.PreviewBytesPerLine;
        shown.PreviewLines = w.PreviewLines;
      }
    }
  } else {
    // Worked out before PreviewDpi is overwritten below. It moves the selection to the old scale:
    // going back from 150 to 75 dpi gives 0.5, and a SelLeft of 400 becomes 200. A PreviewDpi of 0
    // leaves it unscaled.
    const double ratio = shown.PreviewDpi ? static_cast<double>(last.PreviewDpi) / shown.PreviewDpi : 1.0;
    shown.Failed = 1;
    shown.Changed = 1;
    shown.TypeIndex = last.TypeIndex;
    shown.PreviewDpi = last.PreviewDpi;
    std::memcpy(shown.Values, last.Values, sizeof shown.Values);
    shown.DropOutColor = last.DropOutColor;
    shown.EdgeEnhancement = last.EdgeEnhancement;
    shown.Invert = last.Invert;
    shown.SelLeft = TruncU32(shown.SelLeft * ratio);
    shown.SelTop = TruncU32(shown.SelTop * ratio);
    shown.SelRight = TruncU32(shown.SelRight * ratio);
    shown.SelBottom = TruncU32(shown.SelBottom * ratio);
    if (const ScanTypeEntry* e = EntryAt(h.table, w.TypeIndex)) SetDisplayTables(h.libs.conversion, *e, shown);
    // Frees the failed request's own block, if it had one, then points w back at the shown block
    // so that no freed handle stays behind.
    if (w.PreviewHandle != shown.PreviewHandle) plat::memory::globalFree(w.PreviewHandle);
    w.PreviewHandle = w.PreviewBits = shown.PreviewHandle;
    // The kept block is cleared as well, so after a failure the panel has a blank page with the
    // last settings, not the earlier picture.
    if (const ScanTypeEntry* e = EntryAt(h.table, shown.TypeIndex))
      DevIfMemWhClr(h.libs.conversion, e->ImageType, 0, Bits(shown.PreviewBits), shown.PreviewBytesPerLine,
                    shown.PreviewLines);
  }
  Trace("\t\t[Device I/F] DevIfPreScnEndChk() end");
}

}  // namespace scanhost
