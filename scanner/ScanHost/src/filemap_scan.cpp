// The file-mapping scan: each band the TWAIN source asks for goes straight
// from the device into the image file it named; a page the device delivers
// turned is read whole at its first band, turned upright, held and handed
// out band by band.
#include "scans.h"

#include <scanhost/host.h>
#include "page_acquisition.h"
#include "preview.h"
#include "scan_memory.h"
#include "trace.h"

#include <plat/message.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace scanhost {

namespace {

namespace msg = plat::message;
using scanner::DevIfFileMapScn;
using scanner::DIF_FMSCNEND;
using scanner::kDevIfFileMapScn;
using scanner::MMER_LOWMEMORY;
using scanner::MMER_OTHER;

// The request's own result when it cannot be served: a failure that the
// source does not take for a cancel.
constexpr uint8_t kRefused = 3;

int32_t percentOf(uint64_t done, uint32_t lines, int32_t span) {
  return static_cast<int32_t>(static_cast<double>(done) / lines * span);
}

class BandWorker {
 public:
  explicit BandWorker(Host& h) : h_(h), job_(h.fmJob), panel_(h.libs.panel), ptl_(h.libs.protocol) {}

  void run() {
    Trace("\t\t\t[Device I/F] DevIfMemScnThread() thread start");
    h_.band = {};
    h_.band.Lines = job_.Asked;
    SelectScan(h_, job_.Settings, s_);  // checked when the request was taken
    if (job_.Before == 0 && !firstBand()) return;
    if (h_.pageInfo.Turn >= 1 && h_.pageInfo.Turn <= 3) {
      turnedBand();
    } else {
      directBand();
    }
  }

 private:
  // The device set up and the page asked for; false when the band ended.
  bool firstBand() {
    h_.FmPageEnded = 0;
    // Each page starts from the parameters as sent: the turn of an earlier
    // page of the job exchanged its pairs.
    DevIfSetScanPara(h_, &h_.scanPara, job_.Settings);
    if (h_.PtlState == 1) {
      if (ptl_.SetScanPara(&h_.scanPara) != 0) {
        DevIfErrorMsg(h_.libs);
        h_.band.Result = 2;
        return false;
      }
      h_.PtlState = 2;
    }
    Stop stop = Stop::None;
    const int r = RequestPage(h_, h_.FmScanAbort, 0, stop);
    h_.scanData.NextPage = 0;
    if (r == -1) stop = Stop::Device;
    if (stop == Stop::None) return true;
    stopped(stop);
    return false;
  }

  // The end of a band that stopped: cancelled at the panel, by the end of
  // the run, or by the device.
  void stopped(Stop stop) {
    panel_.InterruptReq();
    if (stop == Stop::Device) {
      DevIfErrorMsg(h_.libs);
      h_.band.Result = 2;
      return;
    }
    ptl_.ReqCancelJob();
    h_.PtlState = 1;
    h_.band.Result = stop == Stop::Panel ? 1 : 3;
  }
  void failed(int32_t kind) {
    panel_.InterruptReq();
    panel_.ErrorMsg(kind);
    h_.PtlState = 1;
    h_.band.Result = 3;
  }

  // After the page's last line: a device that has not ended the page
  // drops the job; one that holds another page keeps the job for it.
  void pageComplete(int r) {
    if (r == 0) {
      ptl_.ReqCancelJob();
      h_.PtlState = 1;
      h_.scanData.NextPage = 0;
    }
    if (h_.scanData.NextPage == 1) {
      h_.band.NextPage = 1;
    } else {
      h_.PtlState = 1;
    }
  }

  void palette() {
    ImgCvPalette p{};
    h_.libs.conversion.GetPalette(s_.type(), &p);
    h_.band.PaletteCount = std::min<uint16_t>(p.count, 256);
    for (uint16_t k = 0; k < h_.band.PaletteCount; ++k) {
      h_.band.Palette[k][0] = p.entries[k].red;
      h_.band.Palette[k][1] = p.entries[k].green;
      h_.band.Palette[k][2] = p.entries[k].blue;
    }
  }

  void directBand() {
    const uint32_t bpl = job_.BytesPerLine, lines = s_.height, before = job_.Before;
    BandLoop loop;
    loop.type = s_.type();
    loop.invert = job_.Settings.Head.Invert;
    loop.bytesPerLine = bpl;
    loop.perBand = std::min(LinesPerBlock(lines, bpl), job_.Asked);
    loop.end = before + job_.Asked;
    loop.at = [&](uint32_t done) { return job_.View + size_t(done - before) * bpl; };
    loop.room = [](uint32_t, uint32_t n) { return n; };
    loop.progress = [&](uint32_t done) { return percentOf(done, lines, 100); };
    uint32_t done = before;
    int r = h_.FmPageEnded == 1 ? 1 : 0;
    const Stop stop = RunBandLoop(h_, h_.FmScanAbort, loop, done, r);
    if (r == 1) h_.FmPageEnded = 1;
    if (stop != Stop::None) return stopped(stop);
    if (done == lines) {
      panel_.CheckUI(loop.progress(done));
      pageComplete(r);
    }
    palette();
  }

  void turnedBand() {
    const uint32_t bpl = job_.BytesPerLine, lines = s_.height, before = job_.Before;
    if (before == 0 && !readTurnedPage()) return;
    if (!h_.turnedHeld) return failed(MMER_OTHER);  // its first band failed: nothing to hand out
    const uint32_t perBand = std::min(std::max<uint32_t>(lines / 20, 1), job_.Asked);
    int32_t progress = 50 + percentOf(before, lines, 50);
    uint32_t done = before;
    while (done < before + job_.Asked) {
      if (static_cast<int8_t>(panel_.CheckUI(progress)) == -1) return stopped(Stop::Panel);
      if (h_.FmScanAbort.load() == 1) return stopped(Stop::Flag);
      const uint32_t n = std::min(perBand, before + job_.Asked - done);
      std::memcpy(job_.View + size_t(done - before) * bpl, h_.turnedPage.data() + size_t(bpl) * done, size_t(bpl) * n);
      done += n;
      progress = 50 + percentOf(done, lines, 50);
    }
    if (done == lines) {
      panel_.CheckUI(progress);
      h_.band.NextPage = h_.scanData.NextPage == 1 ? 1 : 0;
      releaseTurnedPage();
    }
    palette();
  }

  // The whole page as the device sends it, turned upright into the held
  // page; false when the band ended.
  bool readTurnedPage() {
    releaseTurnedPage();
    TurnedPage t = SetUpTurnedPage(h_.scanPara, s_, h_.pageInfo.Turn);
    h_.scanData.NextPage = 0;
    std::unique_ptr<uint8_t[]> scanned(new (std::nothrow) uint8_t[size_t(t.scanned.bytesPerLine) * t.scanned.lines]);
    try {
      h_.turnedPage.assign(size_t(t.upright.bytesPerLine) * t.upright.lines, 0);
    } catch (const std::bad_alloc&) {
      releaseTurnedPage();
    }
    if (!scanned || h_.turnedPage.empty()) {
      releaseTurnedPage();
      panel_.InterruptReq();
      panel_.ErrorMsg(MMER_LOWMEMORY);
      ptl_.ReqCancelJob();
      h_.PtlState = 1;
      h_.band.Result = 3;
      return false;
    }
    t.scanned.bits = scanned.get();
    t.upright.bits = h_.turnedPage.data();
    const uint32_t sbpl = t.scanned.bytesPerLine, slines = t.scanned.lines;
    BandLoop loop;
    loop.type = s_.type();
    loop.invert = job_.Settings.Head.Invert;
    loop.bytesPerLine = sbpl;
    loop.perBand = LinesPerBlock(slines, sbpl);
    loop.end = slines;
    loop.at = [&](uint32_t done) { return scanned.get() + size_t(sbpl) * done; };
    loop.room = [&](uint32_t done, uint32_t) { return slines - done; };
    loop.progress = [&](uint32_t done) { return percentOf(done, slines, 50); };
    uint32_t done = 0;
    int r = 0;
    const Stop stop = RunBandLoop(h_, h_.FmScanAbort, loop, done, r);
    if (stop != Stop::None) {
      releaseTurnedPage();
      stopped(stop);
      return false;
    }
    panel_.CheckUI(50);
    pageComplete(r);
    if (h_.libs.conversion.Rotate(t.kind, &t.scanned, &t.upright) != 1) {
      releaseTurnedPage();
      failed(MMER_OTHER);
      return false;
    }
    h_.turnedHeld = true;
    return true;
  }

  void releaseTurnedPage() {
    h_.turnedPage.clear();
    h_.turnedPage.shrink_to_fit();
    h_.turnedHeld = false;
  }

  Host& h_;
  const FmScanJob& job_;
  const PanelEntries& panel_;
  const ProtocolEntries& ptl_;
  ScanSelection s_;
};

std::string addressText(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return text;
}

}  // namespace

int DevIfFileMappingScan(Host& h) {
  const auto closeImage = [&] {
    h.imageView.unmap();
    h.imageMapping.close();
  };
  const auto closeRequest = [&] {
    h.fmView.unmap();
    h.fmMapping.close();
  };
  // A request that was mapped but cannot be served is marked done with a
  // failure, so the source does not wait for it.
  const auto refuse = [&](const char* text) {
    Trace(text);
    closeImage();
    uint8_t* p = h.fmView.data();
    p[offsetof(DevIfFileMapScn, Result)] = kRefused;
    p[offsetof(DevIfFileMapScn, Done)] = 1;
    closeRequest();
    return 0;
  };
  if (plat::ipc::FileMapping::open(kDevIfFileMapScn, h.fmMapping) != plat::ipc::Result::Ok) {
    Trace("\t\t[Device I/F] OpenFileMapping() function error : DIFM_FMSCNINFO");
    return 0;
  }
  if (h.fmMapping.size() < sizeof(DevIfFileMapScn) || h.fmMapping.map(h.fmView) != plat::ipc::Result::Ok ||
      h.fmView.size() < sizeof(DevIfFileMapScn)) {
    Trace("\t\t[Device I/F] MapViewOfFile() function error : DIFM_FMSCNINFO");
    closeRequest();
    return 0;
  }
  DevIfFileMapScn request;
  std::memcpy(&request, h.fmView.data(), sizeof request);
  // Everything the source wrote must fit the page, the file and each other.
  ScanSelection s;
  const uint64_t A = request.LinesWanted, D = request.LinesDelivered, B = request.BytesPerLine;
  const bool fits = SelectScan(h, request.Para, s) && B == s.bytesPerLine() && A >= 1 &&
                    A <= request.BandLines && D + A <= s.height &&
                    strnlen(request.ImagePath, sizeof request.ImagePath) < sizeof request.ImagePath;
  if (!fits) return refuse("\t\t[Device I/F] DevIfFileMappingScan() : the request does not fit the page");
  const std::string path = request.ImagePath;
  const plat::ipc::Result opened = plat::ipc::FileMapping::openNamedFile(path, B * request.BandLines, h.imageMapping);
  if (opened == plat::ipc::Result::NotFound)
    return refuse("\t\t[Device I/F] CreateFile() function error : pFmScnInfo->ImgFile");
  if (opened != plat::ipc::Result::Ok)
    return refuse("\t\t[Device I/F] CreateFileMapping() function error : pFmScnInfo->ImgFile");
  if (h.imageMapping.map(h.imageView) != plat::ipc::Result::Ok)
    return refuse("\t\t[Device I/F] MapViewOfFile() function error : pFmScnInfo->ImgFile");
  uint8_t* p = h.fmView.data();
  p[offsetof(DevIfFileMapScn, Result)] = 2;
  p[offsetof(DevIfFileMapScn, Done)] = 0;
  Trace("\t\t[Device I/F] DevIfFileMappingScan() : pMem = 0x" + addressText(h.imageView.data()));
  const uint8_t type = s.type();
  DevIfMemWhClr(h.libs.conversion, type, 0, h.imageView.data(), request.BytesPerLine, request.BandLines);
  if (type >= 14 && type <= 21) DevIfExpandSamples(type, h.imageView.data(), request.BytesPerLine, request.LinesWanted);
  h.fmJob = {request.Para, request.LinesWanted, request.LinesDelivered, request.BytesPerLine, request.BandLines,
             h.imageView.data()};
  int r = 0;
  if (D == 0) {
    Trace("\t\t[Device I/F] DevIfFileMappingScan() : OperfaceScanStartReq() call");
    h.hUserIF = h.libs.panel.ScanStartReq(h.hDlg);
    Trace("\t\t[Device I/F] DevIfFileMappingScan() : OperfaceScanStartReq() return");
    h.UiRestartReq = 1;
    h.FmScanAbort = 0;
    if (h.PtlState == 0) {
      r = h.libs.protocol.Start();
      if (r == 0) h.PtlState = 1;
    }
  }
  const auto resetPanel = [&] {
    if (h.UiRestartReq != 1) return;
    h.hUserIF = h.libs.panel.RestartUI();
    h.UiRestartReq = 0;
  };
  if (r != 0) {
    DevIfErrorMsg(h.libs);
    resetPanel();
    return refuse("\t\t[Device I/F] DevIfFileMappingScan() : PtlCtlStart() error");
  }
  h.FmScanBusy = 1;
  try {
    std::thread(DevIfMemScnThread, &h).detach();
    return 1;
  } catch (const std::system_error&) {
    h.FmScanBusy = 0;
    DevIfErrorMsg(h.libs);
    if (h.PtlState == 2) h.libs.protocol.ReqCancelJob();
    if (h.PtlState >= 1) h.libs.protocol.End();
    h.PtlState = 0;
    resetPanel();
    return refuse("\t\t[Device I/F] DevIfFileMappingScan() : the band worker did not start");
  }
}

void DevIfMemScnThread(Host* host) {
  BandWorker(*host).run();
  host->FmScanBusy = 0;
  Trace("\t\t\t[Device I/F] DevIfMemScnThread() thread end");
  host->bandEnded = true;
  msg::sendMessage(host->hDlg, DIF_FMSCNEND, 0, 0);
}

}  // namespace scanhost
