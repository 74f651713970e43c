// The final scan: the save dialog, the output file, and the worker that
// reads the page in bands (or whole, when the device turns it) and writes
// its lines and colour map through the image file library.
#include "scans.h"

#include <scanhost/host.h>
#include "page_acquisition.h"
#include "preview.h"
#include "scan_memory.h"

#include <plat/global_memory.h>
#include <plat/message.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace scanhost {

namespace {

namespace msg = plat::message;
using scanner::DIF_SCNSVEND;
using scanner::kSaveFormats;
using scanner::kSaveFormatText;
using scanner::kScribeFailed;
using scanner::kScribeNoMemory;
using scanner::kScribeNotSupported;
using scanner::MMER_LOWMEMORY;
using scanner::MMER_NONSUPPORT;
using scanner::MMER_OTHER;
using scanner::MMER_SAVE;
using scanner::ScanParaBlock;
using scanner::ScribeColorMap;
using scanner::ScribeSaveNameParam;
using scanner::ScribeScanAccessParam;
using scanner::ScribeScanOpenParam;

// Text longer than the field is cut without notice. At most size - 1 bytes are copied over a
// zeroed field, so the result ends in a zero byte: "abcdef" in a field of 4 becomes "abc". The
// size must be at least 1, or size - 1 wraps.
void copyText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Does nothing unless a scan start left UiRestartReq at 1. Clearing the flag makes a second call
// harmless.
void resetPanel(Host& h) {
  if (h.UiRestartReq != 1) return;
  h.hUserIF = h.libs.panel.RestartUI();
  h.UiRestartReq = 0;
}

// A fixed global block, freed with its owner.
struct GlobalBlock {
  // The destructor frees this handle, so pass the block by reference; a copy would free it twice.
  plat::memory::Global handle = 0;
  explicit GlobalBlock(size_t bytes) : handle(plat::memory::globalAlloc(bytes)) {}
  ~GlobalBlock() { plat::memory::globalFree(handle); }
  uint8_t* bits() const { return plat::memory::globalLock(handle); }
};

// Runs one save on the worker thread. Whichever way run() ends, SaveFileEntry is -1 afterwards,
// the file being either closed or deleted, and a protocol session that started has been ended
// once.
class SaveWorker {
 public:
  explicit SaveWorker(Host& h) : h_(h), panel_(h.libs.panel), ptl_(h.libs.protocol), file_(h.libs.imageFile) {}

  void run() {
    if (!SelectScan(h_, h_.saveSettings, s_)) {  // checked before the start; kept for safety
      panel_.InterruptReq();
      panel_.ErrorMsg(MMER_OTHER);
      return removeFile();
    }
    DevIfSetScanPara(h_, &h_.scanPara, h_.saveSettings);
    h_.scanPara.FinalPass = 1;
    if (ptl_.Start() != 0) {
      panel_.InterruptReq();
      DevIfErrorMsg(h_.libs);
      return removeFile();
    }
    if (ptl_.SetScanPara(&h_.scanPara) != 0) {
      panel_.InterruptReq();
      DevIfErrorMsg(h_.libs);
      ptl_.End();
      return removeFile();
    }
    Stop stop = Stop::None;
    // Only a result of 1 with no stop lets the scan go on. A result of -1 is reported as a device
    // error and sends no cancel; the other failures cancel the job before End.
    const int r = RequestPage(h_, h_.ScanSaveAbort, 0, stop);
    if (stop != Stop::None || r != 1) {
      if (r == -1) {
        DevIfErrorMsg(h_.libs);  // the panel is not told on this path
      } else {
        panel_.InterruptReq();
        ptl_.ReqCancelJob();
      }
      ptl_.End();
      return removeFile();
    }
    const uint32_t turn = h_.pageInfo.Turn;
    // Turns 1 to 3 need the whole page in memory before a line can be written. Any other value
    // takes the band by band path.
    if (turn >= 1 && turn <= 3) {
      turned(turn);
    } else {
      direct();
    }
  }

 private:
  ScribeScanAccessParam strip(uint32_t first, uint32_t count, const GlobalBlock& block, uint32_t bpl,
                              uint32_t lines) const {
    // The line range is inclusive: first 120 with count 40 gives 120 to 159. The last field is the
    // line count of the block passed in, which direct() sets to the full band and turned() to the
    // lines just copied.
    return {1, first, first + count - 1, 1, 1, block.handle, bpl, lines};
  }
  BandLoop loopOver(uint32_t bpl, uint32_t lines) const {
    BandLoop loop;
    loop.type = s_.type();
    loop.invert = h_.saveSettings.Head.Invert;
    loop.bytesPerLine = bpl;
    loop.perBand = LinesPerBlock(lines, bpl);
    loop.end = lines;
    return loop;
  }

  void direct() {
    const uint32_t bpl = s_.bytesPerLine(), lines = s_.height;
    BandLoop loop = loopOver(bpl, lines);
    // One block serves the whole page: each band is read into its start and written to the file
    // before the next one overwrites it. That is why the lambda for loop.at ignores the line
    // number and loop.room is always a full band.
    const GlobalBlock band(size_t(bpl) * loop.perBand);
    if (!band.bits()) return lowMemory();
    loop.at = [&](uint32_t) { return band.bits(); };
    loop.room = [&](uint32_t, uint32_t) { return loop.perBand; };
    loop.step = [&](uint8_t*, uint32_t stored, uint32_t done) {
      const ScribeScanAccessParam a = strip(done, stored, band, bpl, loop.perBand);
      return file_.WriteFile(h_.SaveFileEntry, &a) == 1;
    };
    // The division is done in double, since done / lines in integers would stay 0 until the last
    // line: 825 of 3300 lines gives 25.
    loop.progress = [&](uint32_t done) { return static_cast<int32_t>(static_cast<double>(done) / lines * 100); };
    uint32_t done = 0;
    int r = 0;
    switch (RunBandLoop(h_, h_.ScanSaveAbort, loop, done, r)) {
      case Stop::None:
        panel_.CheckUI(loop.progress(done));
        // The file holds a single page, so the job is dropped if the device has not ended this
        // page or has another one waiting.
        if (r != 1 || h_.scanData.NextPage == 1) ptl_.ReqCancelJob();
        ptl_.End();
        return finishFile();
      case Stop::Device:
        panel_.InterruptReq();
        DevIfErrorMsg(h_.libs);
        ptl_.End();
        return removeFile();
      case Stop::Step:  // the file could not take the lines
        panel_.InterruptReq();
        panel_.ErrorMsg(MMER_SAVE);
        ptl_.ReqCancelJob();
        ptl_.End();
        return removeFile();
      // Cancelled at the panel or by the abort flag: the job is dropped and the file removed, with
      // no error message.
      default:
        panel_.InterruptReq();
        ptl_.ReqCancelJob();
        ptl_.End();
        return removeFile();
    }
  }

  void turned(uint32_t turn) {
    TurnedPage t = SetUpTurnedPage(h_.scanPara, s_, turn);
    std::unique_ptr<uint8_t[]> upright(new (std::nothrow) uint8_t[size_t(t.upright.bytesPerLine) * t.upright.lines]);
    std::unique_ptr<uint8_t[]> scanned(new (std::nothrow) uint8_t[size_t(t.scanned.bytesPerLine) * t.scanned.lines]);
    const uint32_t sbpl = t.scanned.bytesPerLine, slines = t.scanned.lines;
    BandLoop loop = loopOver(sbpl, slines);
    const uint32_t bpl = t.upright.bytesPerLine, lines = t.upright.lines;
    // perBand was worked out from the scanned line length, but this block holds upright lines. The
    // write loop below must therefore keep to the same perBand, or its copy would run past the
    // block.
    const GlobalBlock band(size_t(bpl) * loop.perBand);
    // The three allocations are tested together; whichever succeeded are released by their owners
    // on return.
    if (!upright || !scanned || !band.bits()) return lowMemory();
    t.upright.bits = upright.get();
    t.scanned.bits = scanned.get();
    // Samples of types 14 to 21 are widened in the loop, before the turn.
    loop.at = [&](uint32_t done) { return scanned.get() + size_t(sbpl) * done; };
    // Bands go straight to their place in the page buffer, so the room left is the rest of the
    // page, not one band.
    loop.room = [&](uint32_t done, uint32_t) { return slines - done; };
    // Reading fills the first half of the progress range and writing the second: 500 of 2000 lines
    // gives 12, the fraction being dropped.
    loop.progress = [&](uint32_t done) { return static_cast<int32_t>(static_cast<double>(done) / slines * 50); };
    uint32_t done = 0;
    int r = 0;
    const Stop stop = RunBandLoop(h_, h_.ScanSaveAbort, loop, done, r);
    if (stop == Stop::Device) {
      panel_.InterruptReq();
      DevIfErrorMsg(h_.libs);
      ptl_.End();
      return removeFile();
    }
    if (stop != Stop::None) {
      panel_.InterruptReq();
      ptl_.ReqCancelJob();
      ptl_.End();
      return removeFile();
    }
    panel_.CheckUI(50);
    if (r != 1 || h_.scanData.NextPage == 1) ptl_.ReqCancelJob();
    // The device is finished with here. Failures from this point on only have the panel and the
    // file to deal with, and must not cancel or end the session again.
    ptl_.End();
    if (h_.libs.conversion.Rotate(t.kind, &t.scanned, &t.upright) != 1) {
      panel_.InterruptReq();
      panel_.ErrorMsg(MMER_OTHER);
      return removeFile();
    }
    // The turned copy is no longer needed, so its memory is given back before the file is written.
    scanned.reset();
    int32_t progress = 50;
    for (done = 0; done < lines;) {
      // Only the low byte of the panel's answer counts, and 0xFF there means cancel. Both cancel
      // sources are polled before each band.
      if (static_cast<int8_t>(panel_.CheckUI(progress)) == -1 || h_.ScanSaveAbort.load() == 1) {
        panel_.InterruptReq();
        return removeFile();
      }
      // The last band may be short: 1000 lines with a perBand of 300 are written as 300, 300, 300
      // and 100.
      const uint32_t n = std::min(loop.perBand, lines - done);
      std::memcpy(band.bits(), upright.get() + size_t(bpl) * done, size_t(bpl) * n);
      const ScribeScanAccessParam a = strip(done, n, band, bpl, n);
      if (file_.WriteFile(h_.SaveFileEntry, &a) != 1) {
        panel_.InterruptReq();
        panel_.ErrorMsg(MMER_SAVE);
        return removeFile();
      }
      done += n;
      progress = 50 + static_cast<int32_t>(static_cast<double>(done) / lines * 50);
    }
    panel_.CheckUI(progress);
    finishFile();
  }

  // Reached only after the page was requested and before any band is read, so the job has to be
  // cancelled before the session ends.
  void lowMemory() {
    panel_.InterruptReq();
    panel_.ErrorMsg(MMER_LOWMEMORY);
    ptl_.ReqCancelJob();
    ptl_.End();
    removeFile();
  }

  // The colour map (types 0 to 13), then the close; the panel hears of
  // success only when the file has its name.
  void finishFile() {
    ImgCvPalette palette{};
    h_.libs.conversion.GetPalette(s_.type(), &palette);
    if (palette.count > 0) {
      ScribeColorMap map{};
      map.One = 1;
      // Capped at 256 entries, which also bounds the copy loop below.
      map.Count = std::min<uint16_t>(palette.count, 256);
      for (uint16_t k = 0; k < map.Count; ++k)
        map.Entries[k][0] = palette.entries[k].red, map.Entries[k][1] = palette.entries[k].green,
        map.Entries[k][2] = palette.entries[k].blue;
      if (file_.WriteColorMap(h_.SaveFileEntry, &map) == 0) {
        panel_.InterruptReq();
        panel_.ErrorMsg(MMER_SAVE);
        return removeFile();
      }
    }
    const int32_t closed = file_.CloseFile(h_.SaveFileEntry);
    // Forgotten whatever the close returned, so that nothing later uses or deletes an entry
    // already handed to CloseFile.
    h_.SaveFileEntry = -1;
    if (closed == 1) {
      panel_.SuccessReq();
    } else {
      panel_.InterruptReq();
      panel_.ErrorMsg(MMER_SAVE);
    }
  }

  void removeFile() {
    // A negative entry means no file is open, so a repeated call does nothing.
    if (h_.SaveFileEntry >= 0) file_.DeleteFile(h_.SaveFileEntry);
    h_.SaveFileEntry = -1;
  }

  Host& h_;
  const PanelEntries& panel_;
  const ProtocolEntries& ptl_;
  const ImageFileEntries& file_;
  ScanSelection s_;
};

}  // namespace

// Returns once the worker is started, not when the page is saved. Until the worker ends,
// saveSettings and SaveFileEntry are its to use; DIF_SCNSVEND tells the dialog that it is done.
void DevIfScanSave(Host& h) {
  const DriverConfig& c = h.config;
  std::string proposed = c.SaveDirectory;
  // The separator is added only where it is missing; an empty folder proposes the bare file name
  // rather than one at the root.
  if (!proposed.empty() && proposed.back() != '/') proposed += '/';
  proposed += c.SaveFileName;
  auto names = std::make_unique<ScribeSaveNameParam>();
  std::memset(names.get(), 0, sizeof *names);
  copyText(names->Folder, sizeof names->Folder, c.SaveDirectory);
  names->FormatCount = static_cast<uint8_t>(std::min(c.Formats.size(), kSaveFormats));
  for (size_t k = 0; k < names->FormatCount; ++k) {
    copyText(names->FormatName[k], kSaveFormatText, c.Formats[k].Name);
    copyText(names->FormatFilter[k], kSaveFormatText, c.Formats[k].Filter);
    names->FormatType[k] = c.Formats[k].Type;
  }
  ScribeScanOpenParam open{};
  copyText(open.FileName, sizeof open.FileName, proposed);
  const int32_t chosen = h.libs.imageFile.SelectSaveName(h.hUserIF, names.get(), &open);
  if (chosen == kScribeFailed) h.libs.panel.ErrorMsg(MMER_OTHER);
  // Any result but 0 ends the save, and only kScribeFailed shows an error. The panel has not been
  // switched to scanning yet, so there is nothing to reset.
  if (chosen != 0) return;
  h.hUserIF = h.libs.panel.ScanStartReq(h.hDlg);
  // From here on, an early return has to go through resetPanel.
  h.UiRestartReq = 1;

  // The next proposal: the chosen folder and name.
  const std::string name(open.FileName, strnlen(open.FileName, sizeof open.FileName));
  // Searches backwards for the last slash, stopping at index 1: "/home/x/a.img" gives "/home/x"
  // and "a.img". A name with no slash past index 0 leaves the earlier proposal as it was.
  for (size_t i = name.size(); i-- > 1;)
    if (name[i] == '/') {
      h.config.SaveDirectory = name.substr(0, i);
      h.config.SaveFileName = name.substr(i + 1);
      break;
    }

  // The worker reads this copy, so later changes to the panel's own blocks do not reach a running
  // save.
  ScanParaBlock& settings = h.saveSettings;
  settings = {};
  if (h.NewPanel()) {
    settings.Head = h.manInfo.Head;
    settings.PaperSize = h.manInfo.PaperSize;
    settings.Area = h.manInfo.Area;
  } else {
    // The older block has no paper: one past the last in use, whose code
    // is 0 (and past a full list of 64 there is none: code 0 as well).
    settings.Head = h.manInfoV1.Head;
    settings.PaperSize = h.table.PaperNum;
    settings.Area = h.manInfoV1.Area;
  }
  ScanSelection s;
  if (!SelectScan(h, settings, s)) {
    h.libs.panel.ErrorMsg(MMER_OTHER);
    return resetPanel(h);
  }
  open.Access = 2;
  open.BitsPerPixel = s.entry->BitDepth;
  open.Width = s.width;
  open.Height = s.height;
  open.XDpi = FileDpi(*s.resolution, false);
  open.YDpi = FileDpi(*s.resolution, true);
  open.Pages = 1;
  h.SaveFileEntry = h.libs.imageFile.OpenFile(&open);
  // A negative entry is an error code, not a file. It chooses the message and is then replaced by
  // -1, the value for no file.
  if (h.SaveFileEntry < 0) {
    h.libs.panel.ErrorMsg(h.SaveFileEntry == kScribeNoMemory       ? MMER_LOWMEMORY
                          : h.SaveFileEntry == kScribeNotSupported ? MMER_NONSUPPORT
                                                                   : MMER_SAVE);
    h.SaveFileEntry = -1;
    return resetPanel(h);
  }
  // Both flags are set before the thread exists. Set afterwards, they could wipe out an early
  // abort, or leave the busy flag at 1 after a worker that had already finished.
  h.ScanSaveAbort = 0;
  h.ScanSaveBusy = 1;
  try {
    // The thread is detached and nobody joins it, so the Host must outlive the worker.
    std::thread(DevIfScnSvThread, &h).detach();
  } catch (const std::system_error&) {
    DevIfErrorMsg(h.libs);
    h.ScanSaveBusy = 0;
    h.libs.imageFile.DeleteFile(h.SaveFileEntry);
    h.SaveFileEntry = -1;
    resetPanel(h);
  }
}

void DevIfScnSvThread(Host* host) {
  SaveWorker(*host).run();
  // Cleared before the message is sent, so a handler of DIF_SCNSVEND already finds the save idle.
  host->ScanSaveBusy = 0;
  msg::sendMessage(host->hDlg, DIF_SCNSVEND, 0, 0);
}

}  // namespace scanhost
