// The prescan worker: one page from the device, in blocks of lines, turned
// upright, scaled into the master (PrescanMode 1) or the preview, bottom
// row first.
#include "preview.h"

#include <scanhost/host.h>
#include "scan_memory.h"
#include "trace.h"

#include <plat/ipc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace scanhost {

namespace {

namespace msg = plat::message;
using scanner::DIF_PRESCNEND;
using scanner::GetBytesPerLine;
using scanner::kMaxResolutions;
using scanner::kMaxTypes;
using scanner::MMER_INITIAL;
using scanner::MMER_LOWMEMORY;
using scanner::MMER_OTHER;
using scanner::PrescanInfo;
using scanner::PreviewPalette;
using scanner::ScanConfigTable;
using scanner::ScanParamRange;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;

constexpr uint32_t kBlockBytes = 65536;
// Wait between two ReqPgScan polls that answer 0. The cancel check sits in the same loop, so it
// also bounds how soon a stop is noticed.
constexpr auto kPagePollPause = std::chrono::milliseconds(10);

// A paging-file mapping of the worker's, mapped whole.
struct ImageMapping {
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  // Zero bytes are asked for as 1, since a mapping can't be empty. Both sizes are compared again
  // afterwards, so a smaller mapping counts as a failure instead of being written past its end. A
  // failed open may leave the mapping half open; scanPage then closes it.
  bool open(const char* name, uint64_t bytes) {
    return plat::ipc::FileMapping::create(name, bytes ? bytes : 1, mapping) == plat::ipc::Result::Ok &&
           mapping.size() >= bytes && mapping.map(view) == plat::ipc::Result::Ok && view.size() >= bytes;
  }
  void close() {
    view.unmap();
    mapping.close();
  }
};

// One run of the worker, living on the stack of DevIfPreScnThread. It keeps references into Host,
// so the Host has to outlive the detached thread. Each step that returns false has already told
// the panel and ended the device job, so run() just returns.
class Worker {
 public:
  explicit Worker(Host& h) : h_(h), w_(h.work), cv_(h.libs.conversion), panel_(h.libs.panel), ptl_(h.libs.protocol) {}

  void run() {
    mode1_ = h_.config.PrescanMode == 1;
    // Failed starts at 1 and only finish() clears it, so every early return makes
    // DevIfPreScnEndChk roll back.
    w_.Failed = 1;
    if (!findEntry()) return fail(MMER_OTHER);
    const double target = mode1_ ? h_.master.resolution : w_.PreviewDpi;
    const Candidate pick = PickResolution(*entry_, target);
    if (pick.index < 0) return fail(MMER_INITIAL);  // an entry without resolutions
    setParameters(pick, target);
    // From a successful Start() on, each way out has to call End(). This one doesn't, because the
    // session never began, while failConnected() and stopJob() do.
    if (ptl_.Start() != 0) return fail(-1);
    if (ptl_.SetScanPara(&para_) != 0) return failConnected();
    PtlPageInfo page{};
    int requested = 0;
    // 0 means no page yet and 1 means a page with its Turn filled in; any other answer is a
    // refusal.
    while ((requested = ptl_.ReqPgScan(&page)) == 0) {
      if (cancelled(0)) return stopJob();
      std::this_thread::sleep_for(kPagePollPause);
    }
    if (requested != 1) {  // the panel is not told of a refused page
      DevIfErrorMsg(h_.libs);
      ptl_.End();
      return;
    }
    if (!scanPage(page.Turn)) return;
    finish();
  }

 private:
  // In mode 1 the entry is the first one with the master's type and halftone, which may differ
  // from the panel's TypeIndex; finish() converts to the panel's type later. A CapIndex of 15 or
  // more leaves cap_ null and fails the run.
  bool findEntry() {
    const ScanConfigTable& t = h_.table;
    if (!mode1_) {
      entry_ = EntryAt(t, w_.TypeIndex);
    } else {
      for (uint8_t i = 0; i < t.TypeNum && i < kMaxTypes && !entry_; ++i)
        if (t.Types[i].ImageType == h_.master.type && t.Types[i].Halftone == h_.master.halftone) entry_ = &t.Types[i];
    }
    if (entry_ && entry_->CapIndex < 15) cap_ = &h_.devCap.TypeCap[entry_->CapIndex];
    return entry_ && cap_;
  }

  // Ends before the device was reached: the panel interrupted, the box.
  void fail(int32_t kind) {
    panel_.InterruptReq();
    if (kind < 0) DevIfErrorMsg(h_.libs);
    else panel_.ErrorMsg(kind);
  }
  void failConnected() {
    panel_.InterruptReq();
    DevIfErrorMsg(h_.libs);
    ptl_.End();
  }
  void stopJob() {
    panel_.InterruptReq();
    ptl_.ReqCancelJob();
    ptl_.End();
  }
  // The cast compares just the low byte of CheckUI's answer, so 255 counts as -1 too.
  bool cancelled(int32_t percent) {
    return static_cast<int8_t>(panel_.CheckUI(percent)) == -1 || h_.PreScanAbort.load() == 1;
  }

  // Each Ref call reworks the table the one before it left, so the order of the steps matters.
  // Mode 1 stops at the default curve: the master stays unadjusted, and MasterConversion applies
  // the panel's settings when the preview is made from it.
  void toneTable(uint8_t* table) {
    cv_.GetDefGamma(table);
    if (mode1_) return;
    const ScanTypeEntry& e = *entry_;
    const std::pair<const ScanParamRange*, decltype(cv_.RefBrightnessGamma)> steps[] = {
        {&e.Brightness, cv_.RefBrightnessGamma}, {&e.Contrast, cv_.RefContrastGamma},
        {&e.GammaCurve, cv_.RefGammaGamma},      {&e.Highlight, cv_.RefHighlightGamma},
        {&e.Shadow, cv_.RefShadowGamma}};
    // Pairs with steps by position. The indexes are those of PrescanInfo's Values: 0 is the
    // threshold, 4 to 6 are hue, saturation and luminance.
    const int32_t values[] = {w_.Values[1], w_.Values[2], w_.Values[3], w_.Values[7], w_.Values[8]};
    for (size_t k = 0; k < 5; ++k)
      if (steps[k].first->Support == 1) steps[k].second(values[k], steps[k].first->Min, steps[k].first->Max, table);
    if (e.Invert == 1) cv_.RefInvertGamma(w_.Invert, table);
  }

  void setParameters(const Candidate& pick, double target) {
    const ScanTypeEntry& e = *entry_;
    const ScanResEntry& r = e.Resolutions[pick.index];
    std::memset(&para_, 0, sizeof para_);
    para_.ImgType = cap_->ImageType;
    para_.HalftoneCode = cap_->Halftone;
    if (r.Unit == 1) {
      para_.ResUnit = 0;
      para_.XDpi = static_cast<uint32_t>(r.XResolution);
      para_.YDpi = static_cast<uint32_t>(r.YResolution);
    } else {
      para_.ResUnit = 1;
      para_.XDpm = r.XResolution;
      para_.YDpm = r.YResolution;
    }
    // The area is counted in pixels of the picked resolution, not of the target. With target 150
    // and pick 200, a width of 1240 becomes 1240 * 200 / 150 = 1653.3, cut to 1653; scale() brings
    // it back to 1240.
    const double fx = pick.x / target, fy = pick.y / target;
    if (mode1_) {
      para_.Area.Width = TruncU32(h_.master.width * fx);
      para_.Area.Length = TruncU32(h_.master.height * fy);
      para_.PaperCode = h_.master.paperType;
    } else {
      PreviewSize size;
      PreviewSizeOf(h_.table, w_.PaperIndex, w_.PreviewDpi, e.BitDepth, size);
      para_.Area.Width = TruncU32(size.width * fx);
      para_.Area.Length = TruncU32(size.height * fy);
      para_.PaperCode = w_.PaperIndex < h_.table.PaperNum ? h_.table.PaperType[w_.PaperIndex] : 0;
    }
    if (cap_->ToneCntl != 0) {
      uint8_t table[256];
      toneTable(table);
      para_.GammaKind = cap_->ToneCntl == 2 ? 2 : 1;
      // Kind 2 takes three tables of 256 bytes, at offsets 0, 256 and 512, all with the same
      // curve; kind 1 takes just the first.
      for (int k = 0; k < (para_.GammaKind == 2 ? 3 : 1); ++k) std::memcpy(para_.GammaTable + 256 * k, table, 256);
    }
    static constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(para_.ColorMatrix, kIdentity, sizeof kIdentity);
    para_.MatrixOn = cap_->ColorCntl != 0 ? 1 : 0;
    // In mode 1 the matrix stays the identity even with MatrixOn set, as hue, saturation and
    // luminance are applied when the master is converted.
    if (!mode1_ && cap_->ColorCntl != 0) {
      const ImgCvSlider hue{w_.Values[4], e.Hue.Max, e.Hue.Min}, sat{w_.Values[5], e.Saturation.Max, e.Saturation.Min},
          lum{w_.Values[6], e.Luminance.Max, e.Luminance.Min};
      ImgCvColorMatrix matrix;
      std::memcpy(matrix.m, kIdentity, sizeof kIdentity);
      cv_.GetColorMatrix(&hue, &sat, &lum, &matrix);
      std::memcpy(para_.ColorMatrix, matrix.m, sizeof matrix.m);
    }
    para_.ThresholdOn = e.Threshold.Support != 0 ? 1 : 0;
    // Four cases: a supported threshold is the panel's value, or the default in mode 1; an
    // unsupported one is the default, or 0 in mode 1.
    para_.ThresholdValue = static_cast<uint32_t>(
        para_.ThresholdOn ? (mode1_ ? e.Threshold.Default : w_.Values[0]) : (mode1_ ? 0 : e.Threshold.Default));
    para_.EdgeMode = e.EdgeSupport != 0 ? e.EdgeKind : 0;
    para_.EdgeLevel = e.EdgeSupport != 0 && !mode1_ ? w_.EdgeEnhancement : e.EdgeMin;
    para_.FinalPass = 1;
    para_.MemoryScan = h_.devCap.ScanCmdCnt > 0 ? h_.devCap.ScanCmdList[0] : 0;
  }

  // Needs type_, so scanPage() sets that first. With null bits it serves as a mere shape, from
  // which the mapping sizes are worked out.
  ImgCvImage image(uint32_t width, uint32_t length, uint8_t* bits) const {
    return {type_, entry_->Halftone, 0, width, length, 1, 0, bits, GetBytesPerLine(entry_->BitDepth, width), length};
  }

  // The page's lines into the scanned image, turned and scaled; false when
  // the worker ended on the way.
  bool scanPage(uint32_t turn) {
    type_ = mode1_ ? h_.master.type : entry_->ImageType;
    // Taken before the swap below. For a quarter turn the device delivers the page lying down: an
    // upright 1653 x 2338 arrives as 2338 lines' width by 1653 lines, and para_ has to say so for
    // GetScanData.
    const ScnAreaInfo upright = para_.Area;
    if (turn == 1 || turn == 3) {
      std::swap(para_.XDpi, para_.YDpi);
      std::swap(para_.XDpm, para_.YDpm);
      std::swap(para_.Area.X, para_.Area.Y);
      std::swap(para_.Area.Width, para_.Area.Length);
    }
    ImageMapping scanMap, rotateMap;
    const ImgCvImage uprightShape = image(upright.Width, upright.Length, nullptr);
    const ImgCvImage scannedShape = image(para_.Area.Width, para_.Area.Length, nullptr);
    // This mapping holds the upright image in every case. With a turn, the raw lines go to the
    // second mapping and Rotate writes them here; without one, the device's lines land here
    // directly. The 64-bit product keeps large pages from wrapping.
    bool mapped = scanMap.open("DevIfScanImage", uint64_t{uprightShape.bytesPerLine} * uprightShape.lines);
    if (mapped && turn != 0)
      mapped = rotateMap.open("DevIfRotateImage", uint64_t{scannedShape.bytesPerLine} * scannedShape.lines);
    if (!mapped) {
      panel_.InterruptReq();
      panel_.ErrorMsg(MMER_LOWMEMORY);
      ptl_.ReqCancelJob();
      ptl_.End();
      rotateMap.close();
      scanMap.close();
      return false;
    }
    ImgCvImage uprightImage = uprightShape, scanned = scannedShape;
    uprightImage.bits = scanMap.view.data();
    scanned.bits = turn != 0 ? rotateMap.view.data() : scanMap.view.data();
    const bool read = readLines(scanned);
    bool ok = read;
    if (ok && turn != 0) {
      // Turn 1 becomes Rotate's kind 2, turn 2 kind 1, and the rest kind 0. readLines() has
      // already ended the job, so a failure here needs no End().
      const uint8_t kind = turn == 1 ? 2 : turn == 2 ? 1 : 0;
      ok = cv_.Rotate(kind, &scanned, &uprightImage) == 1;
      if (!ok) {
        panel_.InterruptReq();
        panel_.ErrorMsg(MMER_OTHER);
      }
    }
    if (ok) ok = scale(turn != 0 ? uprightImage : scanned);
    rotateMap.close();
    scanMap.close();
    return ok;
  }

  // Fills the image block by block until every line is accounted for, then ends the job. On false
  // the job has been ended and the panel told.
  bool readLines(const ImgCvImage& scanned) {
    const uint32_t lines = scanned.lines, bpl = scanned.bytesPerLine;
    const uint32_t perBlock = LinesPerBlock(lines, bpl);
    const uint8_t invert = mode1_ ? 0 : w_.Invert;
    uint32_t done = 0;
    int32_t percent = 0;
    int result = 0;
    PtlScanData data{};
    while (done < lines) {
      if (cancelled(percent)) {
        stopJob();
        return false;
      }
      uint8_t* at = scanned.bits + size_t(bpl) * done;
      data.ReqLines = std::min(perBlock, lines - done);
      data.StrMemInfo = {at, bpl, lines - done};
      // Each block's lines start blank, so lines the device never sends
      // stay blank paper.
      DevIfMemWhClr(cv_, type_, invert, at, bpl, data.ReqLines);
      data.StrLines = 0;
      // While result is 0 the device has more. A 0 answer without lines leaves done unchanged, so
      // the same lines are asked for again after another cancel check. A result other than 0 and
      // -1 ends the page, and the remaining blocks are only blanked, which lets the percentage run
      // on to 100.
      if (result == 0) {
        result = ptl_.GetScanData(&para_, &data);
      } else {
        data.StrLines = data.ReqLines;  // past the page's end: counted as delivered blank
      }
      if (result == -1) {
        panel_.InterruptReq();
        DevIfErrorMsg(h_.libs);
        ptl_.End();
        return false;
      }
      // Capped at the room left, so done can't pass lines and the loops below stay inside the
      // image.
      const uint32_t stored = std::min(data.StrLines, lines - done);
      if (para_.ImgType >= 14 && para_.ImgType <= 21) DevIfExpandSamples(static_cast<uint8_t>(para_.ImgType), at, bpl, stored);
      // Exchanges the first and third byte of each pixel. It takes pixels as three whole bytes, so
      // it has to follow the expansion above; the test against bpl keeps the last pixel inside its
      // line.
      if (para_.ImgType >= 14 && para_.ImgType <= 22)
        for (uint32_t y = 0; y < stored; ++y) {
          uint8_t* line = at + size_t(y) * bpl;
          for (uint32_t x = 0; x < scanned.width && 3 * x + 2 < bpl; ++x) std::swap(line[3 * x], line[3 * x + 2]);
        }
      done += stored;
      percent = static_cast<int32_t>(static_cast<double>(done) / lines * 100);
    }
    // Either all lines were filled before the device reported the page's end, or another page is
    // waiting. The prescan wants one page, so the rest of the job is dropped.
    if (result == 0 || data.NextPage == 1) ptl_.ReqCancelJob();
    ptl_.End();
    return true;
  }

  // The scan into its destination, bottom row first.
  bool scale(const ImgCvImage& source) {
    ImgCvPalette palette{};
    cv_.GetPalette(type_, &palette);
    PreviewMaster& m = h_.master;
    ImgCvImage dst;
    if (mode1_) {
      // The seventh field is 0 while the rows run top first. MasterImage() gives 1 for the same
      // memory, since by then the rows have been turned over below.
      dst = {m.type, m.halftone, m.resolution, m.width, m.height, 1, 0, Bits(m.handle), m.bytesPerLine, m.lines};
    } else {
      PreviewSize size;
      PreviewSizeOf(h_.table, w_.PaperIndex, w_.PreviewDpi, entry_->BitDepth, size);
      dst = {entry_->ImageType, entry_->Halftone, w_.PreviewDpi, size.width, size.height, 1, 0, Bits(w_.PreviewBits),
             w_.PreviewBytesPerLine, w_.PreviewLines};
    }
    const auto whiteOut = [&] {
      panel_.InterruptReq();
      DevIfMemWhClr(cv_, dst.type, 0, dst.bits, dst.bytesPerLine, dst.lines);
      panel_.ErrorMsg(MMER_LOWMEMORY);
    };
    if (dst.bits == nullptr || cv_.ResConv(&source, &dst, &palette) != 1) {
      whiteOut();
      return false;
    }
    PreviewPalette& target = mode1_ ? m.palette : w_.Palette;
    target.Count = palette.count;
    std::memcpy(target.Entries, palette.entries, sizeof target.Entries);
    std::vector<uint8_t> line;
    // An exception that left the thread's function would terminate the whole process, so running
    // out of memory is turned into an ordinary failure here.
    try {
      line.resize(dst.bytesPerLine);
    } catch (const std::bad_alloc&) {
      whiteOut();
      return false;
    }
    // Swaps rows in pairs from the outside in. With 5 lines, 0 and 4 change places, then 1 and 3,
    // and row 2 stays.
    for (uint32_t i = 0; i < dst.lines / 2; ++i) {
      uint8_t* a = dst.bits + size_t(i) * dst.bytesPerLine;
      uint8_t* b = dst.bits + size_t(dst.lines - 1 - i) * dst.bytesPerLine;
      std::memcpy(line.data(), a, dst.bytesPerLine);
      std::memcpy(a, b, dst.bytesPerLine);
      std::memcpy(b, line.data(), dst.bytesPerLine);
    }
    return true;
  }

  // Outside mode 1, scale() has already written the preview, so only success is reported. In mode
  // 1 it filled the master, and the preview still has to be converted from it.
  void finish() {
    if (!mode1_) {
      panel_.CheckUI(100);
      panel_.SuccessReq();
      w_.Failed = 0;
      w_.Changed = 1;
      return;
    }
    const ScanTypeEntry* shown = EntryAt(h_.table, w_.TypeIndex);
    PreviewSize size;
    ImgCvConvParam c{};
    bool ok = shown && PreviewSizeOf(h_.table, w_.PaperIndex, w_.PreviewDpi, shown->BitDepth, size);
    if (ok) {
      c = MasterConversion(h_.master, *shown, w_, size, Bits(w_.PreviewBits));
      ok = cv_.ImgConv(&c) == 1;
    }
    // Both images are cleared, because the scan has already replaced the old master. Failed is
    // still 1 from run().
    if (!ok) {
      panel_.InterruptReq();
      if (shown)
        DevIfMemWhClr(cv_, shown->ImageType, 0, Bits(w_.PreviewBits), w_.PreviewBytesPerLine, w_.PreviewLines);
      const PreviewMaster& m = h_.master;
      DevIfMemWhClr(cv_, m.type, 0, Bits(m.handle), m.bytesPerLine, m.lines);
      panel_.ErrorMsg(MMER_OTHER);
      return;
    }
    panel_.CheckUI(100);
    w_.Palette.Count = c.dstPalette.count;
    std::memcpy(w_.Palette.Entries, c.dstPalette.entries, sizeof w_.Palette.Entries);
    panel_.SuccessReq();
    w_.Failed = 0;
    w_.Changed = 1;
  }

  Host& h_;
  PrescanInfo& w_;
  const ConversionEntries& cv_;
  const PanelEntries& panel_;
  const ProtocolEntries& ptl_;
  bool mode1_ = false;
  const ScanTypeEntry* entry_ = nullptr;
  const PtlTypeCap* cap_ = nullptr;
  uint8_t type_ = 0;
  // Filled by setParameters() for the upright page; scanPage() swaps its axes for a quarter turn.
  PtlScanPara para_{};
};

}  // namespace

// With 2338 lines of 4959 bytes, a twentieth is 116 lines or 575244 bytes, so the block is cut to
// 65536 / 4959 = 13 lines. A line size of 0 returns at the first test and never reaches the
// division.
uint32_t LinesPerBlock(uint32_t lines, uint32_t bytesPerLine) {
  const uint32_t perBlock = std::max<uint32_t>(lines / 20, 1);
  if (uint64_t{perBlock} * bytesPerLine <= kBlockBytes) return perBlock;
  return std::max<uint32_t>(kBlockBytes / bytesPerLine, 1);
}

Candidate PickResolution(const ScanTypeEntry& e, double target) {
  struct Pair {
    float x, y;
    int index;
  };
  std::vector<Pair> list;
  for (uint8_t k = 0; k < e.ResolutionNum && k < kMaxResolutions; ++k) {
    const ScanResEntry& r = e.Resolutions[k];
    if (r.Unit == 1) {
      list.push_back({r.XResolution, r.YResolution, k});
    } else {
      // Units other than 1 are dots per millimetre. Rounding makes 7.874, which gives 199.9996,
      // count as 200; the floor below would otherwise take it for 199 and miss a target of 200.
      const float x = r.XResolution * 25.4f, y = r.YResolution * 25.4f;
      list.push_back({static_cast<float>(RoundPixels(x)), static_cast<float>(RoundPixels(y)), k});
    }
  }
  if (list.empty()) return {};
  // Sorts by X, then Y, which the two searches below rely on. Each pair carries its index, so the
  // result still points into the entry.
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j)
      if (list[i].x > list[j].x || (list[i].x == list[j].x && list[i].y > list[j].y)) std::swap(list[i], list[j]);
  size_t i = 0;
  while (i < list.size() && std::floor(list[i].x) < target) ++i;
  if (i == list.size()) {
    const Pair& top = list.back();  // nothing reaches the target: the highest
    return {top.index, top.x, top.y};
  }
  // For a target of 300 among 200x200, 300x200, 300x400 and 600x600, the search stops at X 300,
  // passes over Y 200 and takes 300x400. If no Y of that X reaches the target, the last and
  // highest one stays picked.
  size_t pick = i;
  for (size_t j = i; j < list.size() && list[j].x == list[i].x; ++j) {
    pick = j;
    if (std::floor(list[j].y) >= target) break;
  }
  return {list[pick].index, list[pick].x, list[pick].y};
}

void DevIfPreScnThread(Host* host) {
  Worker(*host).run();
  // Cleared before the message goes out: a request sent in answer to it would be dropped by
  // DevIfPreScan while the flag is still set.
  host->PreScanBusy = 0;
  msg::sendMessage(host->hDlg, DIF_PRESCNEND, 1, 0);
}

}  // namespace scanhost
