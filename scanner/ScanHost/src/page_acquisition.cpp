/*
 * Turns scan settings into device scan parameters and pulls a page from the device band by band.
 * SelectScan resolves the settings' indexes to table entries, and DevIfSetScanPara builds on that
 * selection. RequestPage then polls until the device has a page, and RunBandLoop fills the
 * caller's memory with it. The last two work on the host's own pageInfo, scanPara and scanData, so
 * scanPara must be filled, and exchanged by SetUpTurnedPage for a turned page, before the band
 * loop starts.
 */
#include "page_acquisition.h"

#include <scanhost/host.h>
#include "scan_memory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

namespace scanhost {

namespace {

using scanner::GetBytesPerLine;
using scanner::kMaxPapers;
using scanner::kMaxResolutions;
using scanner::kMaxTypes;
using scanner::ScanArea;
using scanner::ScanConfigTable;
using scanner::ScanParaBlock;
using scanner::ScanParamRange;
using scanner::ScanResEntry;
using scanner::ScanSettingsHead;
using scanner::ScanTypeEntry;

constexpr auto kPageWait = std::chrono::milliseconds(10);
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

bool cancelledAtPanel(const Host& host, int32_t progress) {
  // The cast keeps the low byte only: 0xFF there means cancelled, whatever the upper bytes hold.
  return static_cast<int8_t>(host.libs.panel.CheckUI(progress)) == -1;
}

}  // namespace

bool SelectScan(const Host& host, const ScanParaBlock& settings, ScanSelection& out) {
  const ScanConfigTable& t = host.table;
  const ScanSettingsHead& h = settings.Head;
  // An index must pass both the table's own count and the fixed maximum, so a count above the
  // maximum does not widen the range.
  if (h.ImageType >= t.TypeNum || h.ImageType >= kMaxTypes) return false;
  const ScanTypeEntry& e = t.Types[h.ImageType];
  if (h.Resolution >= e.ResolutionNum || h.Resolution >= kMaxResolutions || e.CapIndex >= 15) return false;
  const ScanArea& a = settings.Area;
  if (a.Right < a.Left || a.Bottom < a.Top) return false;
  // These point into the host's table and device record rather than copying them, so the selection
  // must not outlive either.
  out.entry = &e;
  out.resolution = &e.Resolutions[h.Resolution];
  out.cap = &host.devCap.TypeCap[e.CapIndex];
  // A paper past the list (the older panel's, one past the last in use):
  // paper code 0.
  out.paperType = settings.PaperSize < kMaxPapers ? t.PaperType[settings.PaperSize] : 0;
  // The edges are inclusive: Left 0 and Right 99 give a width of 100, and equal edges give 1. A
  // size that wraps to 0 is refused by the return below.
  out.width = a.Right - a.Left + 1;
  out.height = a.Bottom - a.Top + 1;
  return out.width != 0 && out.height != 0 && out.bytesPerLine() != 0;
}

// Settings that select nothing give back an all-zero block with no error value, so a caller that
// must tell the difference calls SelectScan itself.
PtlScanPara* DevIfSetScanPara(const Host& host, PtlScanPara* para, const ScanParaBlock& settings) {
  std::memset(para, 0, sizeof *para);
  ScanSelection s;
  if (!SelectScan(host, settings, s)) return para;
  const ScanTypeEntry& e = *s.entry;
  const ScanResEntry& r = *s.resolution;
  const ConversionEntries& cv = host.libs.conversion;
  const ScanSettingsHead& v = settings.Head;
  para->ImgType = s.cap->ImageType;
  para->HalftoneCode = s.cap->Halftone;
  if (r.Unit == 0) {
    para->ResUnit = 1;
    para->XDpm = r.XResolution;
    para->YDpm = r.YResolution;
  } else {
    para->XDpi = static_cast<uint32_t>(r.XResolution);
    para->YDpi = static_cast<uint32_t>(r.YResolution);
  }
  para->PaperCode = s.paperType;
  para->Area = {settings.Area.Left, settings.Area.Top, s.width, s.height};
  const uint32_t tone = s.cap->ToneCntl;
  // Tone control 1 or 3 sends one gamma table, 2 sends three, and any other value sends none.
  para->GammaKind = tone == 1 || tone == 3 ? 1 : tone == 2 ? 2 : 0;
  if (para->GammaKind != 0) {
    uint8_t table[256];
    cv.GetDefGamma(table);
    // All steps work on the same table, so each one starts from the result of the step before and
    // their order matters. Entry k here takes values[k] below; the two lists must be kept in the
    // same order.
    const std::pair<const ScanParamRange*, decltype(cv.RefBrightnessGamma)> steps[] = {
        {&e.Brightness, cv.RefBrightnessGamma}, {&e.Contrast, cv.RefContrastGamma},
        {&e.GammaCurve, cv.RefGammaGamma},      {&e.Highlight, cv.RefHighlightGamma},
        {&e.Shadow, cv.RefShadowGamma}};
    const int32_t values[] = {v.Values[1], v.Values[2], v.Values[3], v.Values[7], v.Values[8]};
    for (size_t k = 0; k < 5; ++k)
      if (steps[k].first->Support == 1) steps[k].second(values[k], steps[k].first->Min, steps[k].first->Max, table);
    if (e.Invert == 1) cv.RefInvertGamma(v.Invert, table);
    // Kind 2 repeats the same curve at offsets 0, 256 and 512.
    for (int k = 0; k < (para->GammaKind == 2 ? 3 : 1); ++k) std::memcpy(para->GammaTable + 256 * k, table, 256);
  }
  para->MatrixOn = s.cap->ColorCntl == 1 ? 1 : 0;
  std::memcpy(para->ColorMatrix, kIdentity, sizeof kIdentity);
  if (para->MatrixOn) {
    const ImgCvSlider hue{v.Values[4], e.Hue.Max, e.Hue.Min}, sat{v.Values[5], e.Saturation.Max, e.Saturation.Min},
        lum{v.Values[6], e.Luminance.Max, e.Luminance.Min};
    ImgCvColorMatrix matrix{};
    cv.GetColorMatrix(&hue, &sat, &lum, &matrix);
    std::memcpy(para->ColorMatrix, matrix.m, sizeof matrix.m);
  }
  para->ThresholdOn = e.Threshold.Support == 1 ? 1 : 0;
  // Without threshold support the entry's default is still passed on, with ThresholdOn 0.
  para->ThresholdValue = static_cast<uint32_t>(para->ThresholdOn ? v.Values[0] : e.Threshold.Default);
  para->EdgeMode = e.EdgeSupport == 1 ? e.EdgeKind : 0;
  para->EdgeLevel = e.EdgeSupport == 1 ? v.EdgeEnhancement : e.EdgeMin;
  para->FinalPass = 0;
  para->MemoryScan = host.devCap.ScanCmdCnt > 0 ? host.devCap.ScanCmdList[0] : 0;
  return para;
}

uint32_t FileDpi(const ScanResEntry& r, bool y) {
  const float value = y ? r.YResolution : r.XResolution;
  if (r.Unit == 1) return static_cast<uint32_t>(value);
  // For example, 11.81 dots per millimetre gives 299.974: whole is 299, the first decimal is 9,
  // and the result is 300. 15.4 gives 391.16 and stays at 391.
  const double v = static_cast<double>(value) * 25.4;
  const double whole = std::floor(v);
  return static_cast<uint32_t>(whole) + (static_cast<int>((v - whole) * 10) >= 5 ? 1 : 0);
}

// The device is asked before the panel and the flag, so a page that is ready wins over a cancel
// made at the same time. A stop is only reported here; the device job is left as it is.
int RequestPage(Host& host, const std::atomic<uint8_t>& flag, int32_t progress, Stop& stop) {
  stop = Stop::None;
  int r = 0;
  while ((r = host.libs.protocol.ReqPgScan(&host.pageInfo)) == 0) {
    if (cancelledAtPanel(host, progress)) {
      stop = Stop::Panel;
      return 0;
    }
    if (flag.load() == 1) {
      stop = Stop::Flag;
      return 0;
    }
    std::this_thread::sleep_for(kPageWait);
  }
  return r;
}

// Advances by the lines actually stored, not by those asked for: with perBand 300, a call that
// stores 120 makes the next band start 120 lines on. perBand must be at least 1, or done would
// never move. When the loop stops early, done counts only the bands whose step has succeeded.
Stop RunBandLoop(Host& host, const std::atomic<uint8_t>& flag, const BandLoop& loop, uint32_t& done, int& r) {
  PtlScanData& data = host.scanData;
  data.ReqLines = 0;
  data.StrLines = 0;
  data.StrMemInfo.ByteOfLine = loop.bytesPerLine;
  int32_t progress = loop.progress(done);
  while (done < loop.end) {
    if (cancelledAtPanel(host, progress)) return Stop::Panel;
    if (flag.load() == 1) return Stop::Flag;
    const uint32_t n = std::min(loop.perBand, loop.end - done);
    uint8_t* at = loop.at(done);
    data.ReqLines = n;
    data.StrMemInfo.pMem = at;
    data.StrMemInfo.Lines = loop.room(done, n);
    // Must come before the device writes: lines it does not fill, and whole bands after the page's
    // end, then stay blank.
    DevIfMemWhClr(host.libs.conversion, loop.type, loop.invert, at, loop.bytesPerLine, n);
    data.StrLines = 0;
    if (r == 0) {
      r = host.libs.protocol.GetScanData(&host.scanPara, &data);
    } else {
      data.StrLines = n;  // past the page's end: delivered blank
    }
    if (r == -1) return Stop::Device;
    // Holds a device count above the request down to n, so done cannot pass loop.end.
    const uint32_t stored = std::min(data.StrLines, n);
    if (loop.type >= 14 && loop.type <= 21) DevIfExpandSamples(loop.type, at, loop.bytesPerLine, stored);
    if (loop.step && !loop.step(at, stored, done)) return Stop::Step;
    done += stored;
    progress = loop.progress(done);
  }
  return Stop::None;
}

// Expects para already filled for the upright page and changes it in place; a second call with a
// quarter turn would exchange the pairs back. turn should be 1, 2 or 3, since any value but 1 and
// 2 gets the clockwise kind.
TurnedPage SetUpTurnedPage(PtlScanPara& para, const ScanSelection& s, uint32_t turn) {
  const bool quarter = turn == 1 || turn == 3;
  if (quarter) {
    std::swap(para.XDpi, para.YDpi);
    std::swap(para.XDpm, para.YDpm);
    std::swap(para.Area.X, para.Area.Y);
    std::swap(para.Area.Width, para.Area.Length);
  }
  TurnedPage t;
  const uint8_t depth = s.entry->BitDepth;
  t.upright = {s.type(), s.entry->Halftone, 0, s.width, s.height, 0, 0, nullptr, GetBytesPerLine(depth, s.width),
               s.height};
  // A quarter turn of an upright page of 2480 by 3508 is scanned 3508 wide and 2480 high, so its
  // bytes per line are worked out anew from 3508.
  const uint32_t w = quarter ? s.height : s.width, h = quarter ? s.width : s.height;
  t.scanned = {s.type(), s.entry->Halftone, 0, w, h, 0, 0, nullptr, GetBytesPerLine(depth, w), h};
  t.kind = turn == 1 ? IMGCV_TURN_COUNTER_CLOCKWISE : turn == 2 ? IMGCV_TURN_HALF : IMGCV_TURN_CLOCKWISE;
  return t;
}

}  // namespace scanhost
