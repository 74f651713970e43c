// The TWAIN source's requests: open, enable, disable, the table, the scan
// settings and palettes through its mappings, and the transfers.
#include <scanhost/host.h>

#include "trace.h"

#include <plat/bytes.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scanhost {

namespace {

namespace msg = plat::message;
using scanner::DevIfColorPalette;
using scanner::DevIfDevInfoGet;
using scanner::DevIfFileMapScn;
using scanner::DevIfScnPara;
using scanner::DIF_CLOSEDS;
using scanner::DIF_END;
using scanner::E_ManInfo;
using scanner::E_ManInfoV1;
using scanner::kDevIfColorPalette;
using scanner::kDevIfDevInfoGet;
using scanner::kDevIfMsgProcRtnCd;
using scanner::kDevIfScnParaGet;
using scanner::kDevIfScnParaSet;
using scanner::kMaxPapers;
using scanner::kMaxResolutions;
using scanner::kMaxTypes;
using scanner::MIF_FINALSCANREQ;
using scanner::MMER_OTHER;
using scanner::ScanArea;
using scanner::ScanConfigTable;
using scanner::ScanParaBlock;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;
using scanner::SelArea;
using scanner::TIF_READY;

// A mapping that ScanSource created, opened and mapped whole; `size` is the
// least it must hold.
enum class Opened { Ok, NoMapping, NotMapped };
// The caller owns both objects and may use the view only after Ok. The size is tested on the
// mapping and again on the view, so offsets within `size` bytes stay inside the mapped memory.
Opened openMapping(const char* name, size_t size, plat::ipc::FileMapping& mapping, plat::ipc::MappedView& view) {
  if (plat::ipc::FileMapping::open(name, mapping) != plat::ipc::Result::Ok) return Opened::NoMapping;
  if (mapping.size() < size || mapping.map(view) != plat::ipc::Result::Ok || view.size() < size) {
    mapping.close();
    return Opened::NotMapped;
  }
  return Opened::Ok;
}

// A resolution entry of the table in dots per inch; false when the indexes
// name none.
bool resolutionDpi(const ScanConfigTable& table, uint8_t type, uint8_t resolution, double& x, double& y) {
  // The table's own count and the array's capacity are both tested, here and for the resolution,
  // so neither index can run past its array.
  if (type >= table.TypeNum || type >= kMaxTypes) return false;
  const ScanTypeEntry& t = table.Types[type];
  if (resolution >= t.ResolutionNum || resolution >= kMaxResolutions) return false;
  const ScanResEntry& r = t.Resolutions[resolution];
  // Unit 0 is converted by 25.4, so 10 dots there become 254 per inch; other units are taken as
  // they stand.
  const double scale = r.Unit == 0 ? 25.4 : 1.0;
  x = static_cast<double>(r.XResolution) * scale;
  y = static_cast<double>(r.YResolution) * scale;
  // A resolution of 0 counts as unknown, because OnSetScanPara divides by the current one.
  return x > 0 && y > 0;
}

int32_t trunc32(double v) { return static_cast<int32_t>(std::trunc(v)); }

}  // namespace

void Host::OnOpenDs() {
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  // The answer travels in the first byte of this mapping. Without it the source cannot be
  // answered, so the host shows the box and asks itself to end.
  if (openMapping(kDevIfMsgProcRtnCd, 1, mapping, view) != Opened::Ok) {
    ErrorBox(MMER_OTHER);
    Post(DIF_END);
    return;
  }
  libs.panel.GetParameter(CurrentBlock());
  if (routines.RestoreSettings(*this) == 1) {
    // The restored settings are handed to the panel and read back, so the Host's block continues
    // with the panel's own view of them.
    libs.panel.SetParameter(CurrentBlock());
    libs.panel.GetParameter(CurrentBlock());
    view.data()[0] = 1;
  } else {
    Post(DIF_CLOSEDS);
    view.data()[0] = 0;
  }
}

void Host::OnEnableDs(uint64_t wParam, int64_t lParam) {
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  if (openMapping(kDevIfMsgProcRtnCd, 1, mapping, view) != Opened::Ok) {
    ErrorBox(MMER_OTHER);
    return;
  }
  const auto eventWindow = static_cast<HWND>(lParam);
  // A wParam of 1 opens the panel, and the event window is remembered only if that worked. Other
  // values go straight to a scan without a panel.
  if (wParam == 1) {
    hUserIF = libs.panel.OpenUI(hDlg, ExecMd);
    if (hUserIF) {
      hTwnIF = eventWindow;
      view.data()[0] = 1;
    } else {
      ErrorBox(MMER_OTHER);
      view.data()[0] = 0;
    }
    return;
  }
  view.data()[0] = 1;
  // The window is stored before the request is posted, because OnFinalScanRequest refuses a
  // transfer to the source while hTwnIF is 0.
  hTwnIF = eventWindow;
  Post(MIF_FINALSCANREQ);
}

void Host::OnDisableDs(HWND hwnd) {
  // A second DIF_DISABLEDS finds nothing open and changes nothing.
  if (hUserIF) {
    TraceWindow("\t\t[Device I/F Procedure DIF_DISABLEDS] DIF_UICLOSE message send", hwnd);
    libs.panel.CloseUI();
    hUserIF = 0;
  }
  // Cleared even when no panel was open, since OnEnableDs also sets it for a scan without one.
  hTwnIF = 0;
}

void Host::OnGetDevIf() {
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  const Opened o = openMapping(kDevIfDevInfoGet, sizeof(DevIfDevInfoGet), mapping, view);
  // A mapping that cannot be opened brings up the box; one that is too small or cannot be mapped
  // just ends the request, with Valid left as it was.
  if (o == Opened::NoMapping) ErrorBox(MMER_OTHER);
  if (o != Opened::Ok) return;
  std::memcpy(view.data() + offsetof(DevIfDevInfoGet, Table), &table, sizeof table);
  view.data()[offsetof(DevIfDevInfoGet, Valid)] = 1;
}

void Host::OnGetScanPara() {
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  const Opened o = openMapping(kDevIfScnParaGet, sizeof(DevIfScnPara), mapping, view);
  if (o == Opened::NoMapping) ErrorBox(MMER_OTHER);
  if (o != Opened::Ok) return;
  libs.panel.GetParameter(CurrentBlock());
  DevIfScnPara reply;
  // The source's block is copied in first, so fields not assigned below go back with the values it
  // wrote.
  std::memcpy(&reply, view.data(), sizeof reply);
  reply.Flag = 1;
  if (NewPanel()) {
    reply.Para.Head = manInfo.Head;
    reply.Para.PaperSize = manInfo.PaperSize;
    reply.Para.Area = manInfo.Area;
  } else {
    reply.Para.Head = manInfoV1.Head;
    reply.Para.Area = manInfoV1.Area;  // the paper byte stays as the source wrote it
  }
  std::memcpy(view.data(), &reply, sizeof reply);
}

void Host::OnSetScanPara() {
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  const Opened o = openMapping(kDevIfScnParaSet, sizeof(DevIfScnPara), mapping, view);
  if (o == Opened::NoMapping) ErrorBox(MMER_OTHER);
  if (o != Opened::Ok) return;
  DevIfScnPara request;
  // Works on a private copy, so the values that are checked are the ones used, whatever the other
  // process writes meanwhile.
  std::memcpy(&request, view.data(), sizeof request);
  const ScanParaBlock& want = request.Para;
  // Indexes from another process: each must name an entry of the table.
  double newX = 0, newY = 0;
  // The paper index counts for the newer panel only; the older one has no paper setting to check.
  const bool known = resolutionDpi(table, want.Head.ImageType, want.Head.Resolution, newX, newY) &&
                     (!NewPanel() || (want.PaperSize < table.PaperNum && want.PaperSize < kMaxPapers));
  int32_t accepted = 0;
  if (known && NewPanel()) {
    // The request is tried on a copy. If the panel refuses it, manInfo still holds the settings
    // that were in force.
    E_ManInfo copy = manInfo;
    copy.Head = want.Head;
    copy.PaperSize = want.PaperSize;
    copy.Area = want.Area;
    const SelArea whole{static_cast<int32_t>(want.Area.Left),  0, static_cast<int32_t>(want.Area.Top),    0,
                        static_cast<int32_t>(want.Area.Right), 0, static_cast<int32_t>(want.Area.Bottom), 0};
    copy.Sel = whole;
    double curX = 0, curY = 0;
    if (resolutionDpi(table, manInfo.Head.ImageType, manInfo.Head.Resolution, curX, curY)) {
      const double rX = newX / curX, rY = newY / curY;
      const ScanArea& a = manInfo.Area;
      const double x = a.Left * rX, y = a.Top * rY;
      const double w = (static_cast<double>(a.Right) - a.Left + 1) * rX;
      const double h = (static_cast<double>(a.Bottom) - a.Top + 1) * rY;
      // Tests whether the wanted area is the current one scaled. From 300 to 600 dpi the ratio is
      // 2: Left 100 and Right 199 give x = 200 and w = 200, so a wanted Left of 200 and Right of
      // 399 match.
      const bool same = trunc32(x) == static_cast<int32_t>(want.Area.Left) &&
                        trunc32(x + w - 1 + 0.5) == static_cast<int32_t>(want.Area.Right) &&
                        trunc32(y) == static_cast<int32_t>(want.Area.Top) &&
                        trunc32(y + h - 1 + 0.5) == static_cast<int32_t>(want.Area.Bottom);
      if (same) {
        // The same area at the new resolution keeps its hundredths, scaled.
        const SelArea& s = manInfo.Sel;
        const double left = s.Left_W + s.Left_F / 100.0, top = s.Top_W + s.Top_F / 100.0;
        const double right = s.Right_W + s.Right_F / 100.0, bottom = s.Bottom_W + s.Bottom_F / 100.0;
        // Continues that case with hundredths: a selection from 100.25 to 199.25 gives sx = 200.5
        // and sw = 200. The left edge is stored as 200 and 50, the right as 399 and 50.
        const double sx = left * rX, sy = top * rY;
        const double sw = (right - left + 1) * rX, sh = (bottom - top + 1) * rY;
        SelArea& c = copy.Sel;
        c.Left_W = trunc32(sx);
        c.Left_F = trunc32((sx - c.Left_W) * 100 + 0.5);
        c.Top_W = trunc32(sy);
        c.Top_F = trunc32((sy - c.Top_W) * 100 + 0.5);
        c.Right_W = trunc32(sx + sw - 1);
        c.Right_F = trunc32((sx + sw - 1 - c.Right_W) * 100 + 0.5);
        c.Bottom_W = trunc32(sy + sh - 1);
        c.Bottom_F = trunc32((sy + sh - 1 - c.Bottom_W) * 100 + 0.5);
      }
    }
    accepted = libs.panel.SetParameter(&copy);
    if (accepted == 1) {
      manInfo.Head = want.Head;
      manInfo.PaperSize = want.PaperSize;
      manInfo.Area = want.Area;
      manInfo.Sel = whole;
    }
  } else if (known) {
    E_ManInfoV1 copy = manInfoV1;
    copy.Head = want.Head;
    copy.Area = want.Area;
    accepted = libs.panel.SetParameter(&copy);
    if (accepted == 1) {
      manInfoV1.Head = want.Head;
      manInfoV1.Area = want.Area;
    }
  }
  // The flag is the whole answer: an unknown index leaves `accepted` at 0 and reads the same as a
  // refusal by the panel.
  view.data()[offsetof(DevIfScnPara, Flag)] = accepted == 1 ? 1 : 0;
}

void Host::OnGetPalette() {
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  if (openMapping(kDevIfColorPalette, sizeof(DevIfColorPalette), mapping, view) != Opened::Ok) {
    ErrorBox(MMER_OTHER);
    return;
  }
  uint8_t* p = view.data();
  const uint8_t type = p[offsetof(DevIfColorPalette, ImageType)];
  if (type > 22) return;  // no such image type: the palette stays not valid
  ImgCvPalette palette{};
  libs.conversion.GetPalette(type, &palette);
  // The count is capped at 256 before it is published and before it drives the copy, so both
  // agree.
  const uint16_t count = std::min<uint16_t>(palette.count, 256);
  plat::bytes::putLe16(p + offsetof(DevIfColorPalette, Count), count);
  uint8_t* entries = p + offsetof(DevIfColorPalette, Entries);
  for (uint16_t i = 0; i < count; ++i) {
    entries[3 * i] = palette.entries[i].red;
    entries[3 * i + 1] = palette.entries[i].green;
    entries[3 * i + 2] = palette.entries[i].blue;
  }
  // Set after the count and the entries, so a source that waits for it does not pick up a
  // half-written palette.
  p[offsetof(DevIfColorPalette, Valid)] = 1;
}

void Host::OnFinalScanRequest() {
  libs.panel.GetParameter(CurrentBlock());
  const uint8_t destination = NewPanel() ? manInfo.Destination : manInfoV1.Destination;
  // Destination 1 is the TWAIN source, as DevIfRestoreSettings sets it; other destinations are
  // handled by the host's own final scan.
  if (destination != 1) {
    routines.FinalScan(*this);
    return;
  }
  if (!hTwnIF) {
    ErrorBox(MMER_OTHER);
    return;
  }
  // Starts at 1, which counts as failure below, so a question that leaves the status untouched
  // ends in the error box.
  uint8_t status = 1;
  uint16_t rtnCd = 0;
  AskEventWindow(TIF_READY, status, rtnCd);
  // Status 2 posts the same request again, so the question is repeated from the message loop
  // instead of waiting here. With other statuses besides 1, a return code of 1 means there is
  // nothing more to do.
  if (status == 2) {
    Post(MIF_FINALSCANREQ);
  } else if (status == 1 || rtnCd != 1) {
    ErrorBox(MMER_OTHER);
  }
}

void Host::OnFileMapScan() {
  plat::ipc::FileMapping mapping;
  plat::ipc::MappedView view;
  if (openMapping(kDevIfMsgProcRtnCd, 1, mapping, view) != Opened::Ok) {
    ErrorBox(MMER_OTHER);
    return;
  }
  // The byte reports only whether the band was started; its result is delivered later by
  // OnFileMapScanEnd.
  view.data()[0] = routines.StartBand(*this) == 1 ? 1 : 0;
}

void Host::OnFileMapScanEnd() {
  // The exchange takes the mark and clears it in one step, so a repeated end message cannot add
  // the same band's lines twice.
  if (!bandEnded.exchange(false)) return;  // no band of ours ended
  const BandResult* result = &band;
  if (fmView && fmView.size() >= sizeof(DevIfFileMapScn)) {
    uint8_t* p = fmView.data();
    // Shared ending for bands that did not succeed: it leaves the code for the source, closes the
    // protocol and resets its state.
    const auto end = [&](uint8_t code) {
      p[offsetof(DevIfFileMapScn, Result)] = code;
      if (libs.protocol.End) libs.protocol.End();
      PtlState = 0;
    };
    switch (result->Result) {
      case 0: {
        p[offsetof(DevIfFileMapScn, Result)] = 0;
        p[offsetof(DevIfFileMapScn, NextPage)] = result->NextPage;
        uint8_t* delivered = p + offsetof(DevIfFileMapScn, LinesDelivered);
        // The count adds up over the bands of a page: after 1000, 1000 and 1000 lines, a band of
        // 300 brings it to 3300.
        const uint32_t lines = plat::bytes::le32(delivered) + result->Lines;
        plat::bytes::putLe32(delivered, lines);
        if (result->PaletteCount != 0) {
          const uint16_t count = std::min<uint16_t>(result->PaletteCount, 256);
          plat::bytes::putLe16(p + offsetof(DevIfFileMapScn, PaletteCount), count);
          std::memcpy(p + offsetof(DevIfFileMapScn, Palette), result->Palette, 3u * count);
        }
        ScanParaBlock para;
        std::memcpy(&para, p + offsetof(DevIfFileMapScn, Para), sizeof para);
        // The protocol is closed once the whole area has been delivered and no page follows. With
        // Top 0 and Bottom 3299, that is at 3300 lines. The sum is done in 64 bits so that adding
        // 1 cannot wrap to 0.
        if (static_cast<uint64_t>(lines) == uint64_t{para.Area.Bottom} - para.Area.Top + 1 && result->NextPage == 0) {
          if (libs.protocol.End) libs.protocol.End();
          PtlState = 0;
        }
        break;
      }
      case 1: end(1); break;
      case 2: end(2); break;
      case 3:
        // The panel is told of the interruption first; the source then sees the same code as for
        // result 1.
        libs.panel.InterruptReq();
        end(1);
        break;
      default: break;
    }
  }
  // The image is flushed, unmapped and closed before Done is set below, so a source that waits for
  // Done finds the band's data in place.
  if (imageView) imageView.flush();
  imageView.unmap();
  imageMapping.close();
  Trace("\t\t[Device I/F] Scanning image file close.");
  if (fmView && fmView.size() >= sizeof(DevIfFileMapScn)) fmView.data()[offsetof(DevIfFileMapScn, Done)] = 1;
  fmView.unmap();
  fmMapping.close();
  // Comes last, when both mappings are closed and an end that was put off can go ahead.
  RepostDeferredEnd();
}

}  // namespace scanhost
