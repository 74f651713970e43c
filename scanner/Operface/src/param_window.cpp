// The parameter window "cSCNpara": image type, resolution, paper and unit
// lists, the area lock, the three sliders with value boxes and reset
// buttons, invert and edge enhancement, the output and data size, and the
// action buttons.
#include "geometry.h"
#include "texts.h"
#include "trace.h"
#include "windows.h"

#include <plat/gfx/dc.h>
#include <plat/ui/beep.h>
#include <plat/ui/form_window.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace operface {

namespace {

namespace msg = plat::message;
using scanner::ScanParamRange;
using scanner::ScanTypeEntry;

// The widest digit is measured because digits of a proportional font can differ; the value fields
// of the size line are 12 and 6 of these wide.
int digitWidth() {
  const QFontMetrics m(QApplication::font());
  int d = 0;
  for (char c = '0'; c <= '9'; ++c) d = std::max(d, m.horizontalAdvance(QLatin1Char(c)));
  return d;
}

// Decides once for the whole table whether the slider group exists, so the layout stays put when
// the user changes the type. Controls that the current type lacks are disabled by fillTypes
// instead.
bool anyTypeHasSliders(const scanner::ScanConfigTable& t) {
  for (int i = 0; i < t.TypeNum && i < int(scanner::kMaxTypes); ++i) {
    const ScanTypeEntry& e = t.Types[i];
    if (e.Threshold.Support || e.Brightness.Support || e.Contrast.Support || e.EdgeSupport || e.Invert) return true;
  }
  return false;
}

plat::ui::FormWindow* win(Front& f) { return f.parameters; }
QScrollBar* slider(Front& f, int k) { return win(f)->GetDlgItem<QScrollBar>(para::SliderFirst + k); }

// The layout values of the window.
struct Layout {
  // u0, u1 and u2 are the tops of the slider rows, the automatic exposure button and the output
  // size label. q is the pitch of the buttons in the last row, H the window's height and y0 the
  // base from which the output frame is drawn.
  int u0 = 0, u1 = 0, u2 = 0, q = 0, H = 0, y0 = 0;
  bool autoExposure = false, zoom = false;
};

// Both the control records and the painted frames take their positions from here, so they must see
// the same units, parameterChars and sliders flag. With rh 20 and ch 16 the button is 20 high, u0
// is 110, and with sliders and automatic exposure u1 is 200 and u2 is 230.
Layout layoutOf(const Front& f) {
  const Units u = f.units;
  const PanelConfig& c = panel().config;
  Layout l;
  l.autoExposure = c.AutomaticExposure != 0;
  l.zoom = c.ZoomInOut != 0;
  const int button = u.ch + u.ch / 4;
  l.u0 = 5 * u.rh + u.rh / 2;
  l.u1 = f.sliders ? l.u0 + 4 * u.rh + u.rh / 2 : l.u0;
  l.u2 = l.u1 + (l.autoExposure ? button + u.rh / 2 : 0);
  int Lh = f.sliders ? 9 * u.rh + 2 * (u.rh / 2) : 5 * u.rh + u.rh / 2;
  if (l.autoExposure) Lh += button + u.rh / 2;
  Lh += button + 4 * u.rh + u.rh / 2;
  const double Hmm = panel().table.MaxHeight;
  // The window is at least as tall as the tallest paper at preview scale: a MaxHeight of 297, when
  // the controls need no more than that, gives 292 + 18 = 310.
  l.H = static_cast<int>(std::lround(std::max<double>(Lh, Hmm) * kPreviewScale)) + 18;
  l.q = u.cw * (f.parameterChars - 3) / 4;
  // The output frame moves down past whichever groups are present, so a change to the rows in
  // DescribeParameterWindow needs the matching change here.
  l.y0 = !f.sliders ? 5 * u.rh + u.rh / 4
         : l.autoExposure ? u.rh / 4 + 9 * u.rh + button + 2 * (u.rh / 2)
                          : u.rh / 4 + 9 * u.rh + u.rh / 2;
  return l;
}

void paintParameters(const Front& f, plat::gfx::DeviceContext& dc) {
  const Units u = f.units;
  const Layout l = layoutOf(f);
  const int pww = f.parameterChars;
  const int x1 = u.cw, x2 = u.cw * (pww - 1) - 1;
  LineFrame(dc, x1, u.rh / 2, x2, 5 * u.rh, 2);
  if (f.sliders)
    LineFrame(dc, x1, 5 * u.rh + u.rh / 4, x2, u.rh / 4 + static_cast<int>(std::lround(u.ch / 2.0)) + 9 * u.rh, 2);
  LineFrame(dc, x1, l.y0 + u.ch, x2, l.y0 + 3 * (u.rh / 4) + 3 * u.rh, 2);
  LineFrame(dc, x1, l.H - u.rh / 4 - u.ch / 4 - u.ch - u.rh / 2, x2, l.H - u.rh / 4, 2);
  // WS_BORDER
  const int w = f.parameters->client()->width(), h = f.parameters->client()->height();
  LineFrame(dc, 0, 0, w - 1, h - 1, 0);
}

// ---- the lists

void fillTypes(Front& f) {
  Panel& p = panel();
  plat::ui::FormWindow* w = win(f);
  w->ResetContent(para::ImageType);
  const int n = std::min<int>(p.table.TypeNum, scanner::kMaxTypes);
  for (int i = 0; i < n; ++i)
    w->AddString(para::ImageType, field(p.table.Types[i].Name, sizeof p.table.Types[i].Name));
  // An index outside the list falls back to 0 before SetCurSel and CurrentType read it, so the
  // list and the settings name the same type. An empty table also ends at 0.
  if (p.manInfo.Head.ImageType >= n) p.manInfo.Head.ImageType = 0;
  w->SetCurSel(para::ImageType, p.manInfo.Head.ImageType);
  const ScanTypeEntry& e = CurrentType(p);
  for (int k = 0; k < 3; ++k) {
    const bool on = RangeOf(e, k).Support != 0;
    // The label, slider, value box and reset button of one value are switched together; their ids
    // run in parallel from k.
    for (int id : {5123 + k, para::SliderFirst + k, para::BoxFirst + k, para::ResetFirst + k}) w->EnableDlgItem(id, on);
  }
  w->EnableDlgItem(para::Invert, e.Invert != 0);
  w->EnableDlgItem(para::Edge, e.EdgeSupport != 0);
  // reload sets the marks of supported boxes and skips the others, so a mark left from the
  // previous type has to be cleared here. The setting in the record stays as it is.
  if (!e.Invert) w->CheckDlgButton(para::Invert, 0);
  if (!e.EdgeSupport) w->CheckDlgButton(para::Edge, 0);
  RebuildMenu(f);
}

void fillResolutions(Front& f) {
  Panel& p = panel();
  plat::ui::FormWindow* w = win(f);
  const ScanTypeEntry& e = CurrentType(p);
  w->ResetContent(para::Resolution);
  const int n = std::min<int>(e.ResolutionNum, scanner::kMaxResolutions);
  for (int i = 0; i < n; ++i) w->AddString(para::Resolution, field(e.Resolutions[i].Name, sizeof e.Resolutions[i].Name));
  // An index past the end moves to the last entry: index 5 with three resolutions becomes 2. This
  // depends on the current type, so fillTypes has to run first when the type may have changed.
  if (n > 0 && p.manInfo.Head.Resolution >= n) p.manInfo.Head.Resolution = static_cast<uint8_t>(n - 1);
  w->SetCurSel(para::Resolution, p.manInfo.Head.Resolution);
}

void fillPapers(Front& f) {
  Panel& p = panel();
  plat::ui::FormWindow* w = win(f);
  w->ResetContent(para::Paper);
  const int n = std::min<int>(p.table.PaperNum, scanner::kMaxPapers);
  for (int i = 0; i < n; ++i) w->AddString(para::Paper, field(p.table.PaperName[i], 40));
  // An unknown paper shows the first entry in the list without changing PaperSize in the record.
  w->SetCurSel(para::Paper, p.manInfo.PaperSize < n ? p.manInfo.PaperSize : 0);
}

// The configuration numbers the units the other way round from the record: DefUnit 0 means 1,
// inches, and other values mean 0, millimetres.
uint8_t defaultUnit() { return panel().config.DefUnit == 0 ? 1 : 0; }

void fillUnits(Front& f) {
  plat::ui::FormWindow* w = win(f);
  w->ResetContent(para::Unit);
  for (const std::string& text : panel().config.Units) w->AddString(para::Unit, text);
  // Filling the list also resets the unit: entry 0 stands for the default unit, and onCombo relies
  // on that order when it maps an entry back.
  panel().manInfo.Units = defaultUnit();
  w->SetCurSel(para::Unit, 0);
}

// ---- the size display

enum SizeMode { kPaperChosen = 0, kAreaChanged = 1, kResolutionChanged = 2, kUnitChanged = 3 };

// Brings the size record, the working area and the two texts into line after a change. The mode
// names what is given: the paper sets millimetres and pixels, an area change derives millimetres
// from pixels the caller has stored, a resolution change derives pixels from millimetres, and a
// unit change just formats the texts again.
void sizeDisplay(Front& f, SizeMode mode) {
  Panel& p = panel();
  SizeRecord& s = f.size;
  const scanner::ScanResEntry& r = CurrentResolution(p);
  switch (mode) {
    case kPaperChosen: {
      // The paper comes from the list's selection rather than from PaperSize, so the list must
      // already show the new entry. No selection counts as the first paper.
      const int paper = std::max(0, win(f)->GetCurSel(para::Paper));
      s.wmm = p.table.PaperWidth[paper];
      s.hmm = p.table.PaperHeight[paper];
      const Converted x = Convert(s.wmm, kMmToPxX, r), y = Convert(s.hmm, kMmToPxY, r);
      s.wpx = x.value;
      s.hpx = y.value;
      s.xdpi = x.dpi;
      s.ydpi = y.dpi;
      break;
    }
    case kAreaChanged: {
      const Converted x = Convert(s.wpx, kPxToMmX, r), y = Convert(s.hpx, kPxToMmY, r);
      s.wmm = x.value;
      s.hmm = y.value;
      s.xdpi = x.dpi;
      s.ydpi = y.dpi;
      break;
    }
    case kResolutionChanged: {
      const Converted x = Convert(s.wmm, kMmToPxX, r), y = Convert(s.hmm, kMmToPxY, r);
      s.wpx = x.value;
      s.hpx = y.value;
      WorkArea& a = p.area;
      // The selection keeps its place on the paper, so its origin scales with the resolution: left
      // 100 at 300 dpi becomes 200 at 600. The record must still hold the old dpi here, which is
      // why it is updated last; an old dpi of 0 leaves the origin alone.
      if (s.xdpi > 0) a.left *= x.dpi / s.xdpi;
      if (s.ydpi > 0) a.top *= y.dpi / s.ydpi;
      // The far edges come from the new size and are inclusive: left 200 and width 400 give right
      // 599.
      a.right = a.left + s.wpx - 1;
      a.bottom = a.top + s.hpx - 1;
      s.xdpi = x.dpi;
      s.ydpi = y.dpi;
      break;
    }
    case kUnitChanged: break;
  }
  char text[64];
  // Units 2 shows pixels, 1 inches and the rest millimetres; the record itself keeps both
  // millimetres and pixels.
  if (p.manInfo.Units == 2)
    std::snprintf(text, sizeof text, "%4d x %4d", int(std::lround(s.wpx)), int(std::lround(s.hpx)));
  else if (p.manInfo.Units == 1)
    std::snprintf(text, sizeof text, "%4.1f x %4.1f", s.wmm * kInchPerMm, s.hmm * kInchPerMm);
  else
    std::snprintf(text, sizeof text, "%4.1f x %4.1f", s.wmm, s.hmm);
  win(f)->SetDlgItemText(para::SizeText, text);
  const int bits = CurrentType(p).BitDepth;
  // Negative sizes become 0 first, because converting a negative double to an unsigned integer is
  // undefined.
  const uint64_t width = static_cast<uint64_t>(std::max(0.0, s.wpx));
  // Below 8 bits several pixels share a byte: 2480 pixels at 1 bit are 310 bytes, padded below to
  // 312 because rows end on a multiple of four. A depth of 0 counts as no data and avoids the
  // division by zero.
  uint64_t row = bits >= 8 ? width * bits / 8 : bits > 0 ? width / (8 / bits) : 0;
  row = (row + 3) / 4 * 4;
  const uint64_t bytes = static_cast<uint64_t>(std::max(0.0, s.hpx)) * row;
  // The stored count stops at the largest 32-bit value, while the text is computed from the full
  // 64-bit product and shows at least 1.
  s.bytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
  std::snprintf(text, sizeof text, "%6d", static_cast<int>(std::max<uint64_t>(1, bytes / 1024)));
  win(f)->SetDlgItemText(para::DataSize, text);
}

// ---- the settings

int edgeOnLevel(const ScanTypeEntry& e) {
  // EdgeOn counts tenths above the default level: 5 with a default of 10 gives 1.5 * 10 = 15, held
  // down to EdgeMax.
  const double on = std::lround((panel().config.EdgeOn * 0.1 + 1) * e.EdgeDefault);
  return std::min<int>(static_cast<int>(on), e.EdgeMax);
}

void zoomButtons(Front& f);

// Copies the settings into the sliders, boxes and marks. The reloading flag makes sliderMoved
// ignore the signals this causes; without it, loading would write values back and request
// previews. A type change ends in one preview request, other reloads in an update of the zoom
// buttons.
void reload(Front& f, bool typeChanged) {
  Panel& p = panel();
  plat::ui::FormWindow* w = win(f);
  const ScanTypeEntry& e = CurrentType(p);
  f.reloading = true;
  for (int k = 0; k < 3; ++k) {
    const ScanParamRange& r = RangeOf(e, k);
    if (r.Support) {
      QScrollBar* s = slider(f, k);
      // Positions start at 0, so a range of -50 to 50 becomes 0 to 100 and the value 0 sits at 50.
      // The range is set before the value, because Qt holds a value within the current range.
      s->setRange(0, std::max(0, r.Max - r.Min));
      s->setPageStep(std::max(1, r.Step));
      s->setValue(p.manInfo.Head.Values[k] - r.Min);
    }
    w->SetDlgItemInt(para::BoxFirst + k, p.manInfo.Head.Values[k]);
  }
  if (e.Invert) w->CheckDlgButton(para::Invert, p.manInfo.Head.Invert == 1);
  if (e.EdgeSupport) w->CheckDlgButton(para::Edge, p.manInfo.Head.EdgeEnhancement != e.EdgeDefault);
  f.reloading = false;
  if (typeChanged) {
    RequestPreview(scanner::MMPR_PARACHG);
    return;
  }
  zoomButtons(f);
}

// "ZoomIn" unless the preview resolution is the largest, "ZoomOut" unless
// it is 25; the focus moves off a button that goes off.
void zoomButtons(Front& f) {
  plat::ui::FormWindow* w = win(f);
  if (!panel().config.ZoomInOut) return;
  const uint32_t dpi = panel().manInfo.Prescan.PreviewDpi;
  // The focus is read before the buttons change, since Qt moves it away from a widget that is
  // being disabled.
  QWidget* focused = w->focusWidget();
  const bool inOn = dpi < MaxPreviewDpi(), outOn = dpi > 25;
  w->EnableDlgItem(para::ZoomIn, inOn);
  w->EnableDlgItem(para::ZoomOut, outOn);
  if (focused == w->GetDlgItem(para::ZoomIn) && !inOn) w->GotoDlgCtrl(para::ZoomOut);
  if (focused == w->GetDlgItem(para::ZoomOut) && !outOn) w->GotoDlgCtrl(para::ZoomIn);
}

// Every change of a slider's position, by the user or through a reset or
// a value box, sets the value and its box and asks for a preview.
void sliderMoved(Front& f, int k, int position) {
  if (f.reloading) return;
  Panel& p = panel();
  const ScanParamRange& r = RangeOf(CurrentType(p), k);
  const int value = position + r.Min;
  // An unchanged value stops here, so it costs no preview request.
  if (p.manInfo.Head.Values[k] == value) return;
  p.manInfo.Head.Values[k] = value;
  win(f)->SetDlgItemInt(para::BoxFirst + k, value);
  RequestPreview(scanner::MMPR_PARACHG);
}

void setThroughSlider(Front& f, int k, int value) {
  const ScanParamRange& r = RangeOf(CurrentType(panel()), k);
  // Clamping needs Min not above Max in the table's range record.
  value = std::clamp(value, r.Min, r.Max);
  QScrollBar* s = slider(f, k);
  s->setFocus(Qt::OtherFocusReason);
  // The new position makes the slider signal, and sliderMoved then stores the value and requests
  // the preview; nothing is stored here.
  s->setValue(value - r.Min);
  // A position that does not change sends no signal, so the box is written again: with the value
  // at a maximum of 255, a typed 999 turns back into 255.
  win(f)->SetDlgItemInt(para::BoxFirst + k, panel().manInfo.Head.Values[k]);
}

void applyBox(Front& f, int k) {
  plat::ui::FormWindow* w = win(f);
  const int id = para::BoxFirst + k;
  const std::string text = w->GetDlgItemText(id);
  // Text that is not a number is replaced by the stored value and changes nothing else.
  if (ValidNumberText(text)) setThroughSlider(f, k, ParseNumber(text));
  else w->SetDlgItemInt(id, panel().manInfo.Head.Values[k]);
  // setThroughSlider has given the focus to the slider, so it is brought back to the box.
  w->GotoDlgCtrl(id);
}

void zoom(Front& f, bool in) {
  uint32_t& dpi = panel().manInfo.Prescan.PreviewDpi;
  // Steps double or halve from 25, so 25, 50 and 100 are reached in both directions. At a limit
  // the request beeps and leaves the resolution alone, which also covers calls that do not depend
  // on the button's enabled state.
  if (in ? dpi >= MaxPreviewDpi() : dpi < 26) {
    plat::ui::messageBeep();
    return;
  }
  dpi = in ? dpi * 2 : dpi / 2;
  RequestPreview(scanner::MMPR_ZOOMREQ);
  zoomButtons(f);
}

void choosePaper(Front& f, int entry) {
  Panel& p = panel();
  // The selection belongs to the mouse during a drag, so a paper choice is ignored until it ends.
  if (PreviewDragging(f) || entry < 0) return;
  Trace("<<<SCNparaCmd() IDC_COMBO+2");
  const bool changed = p.manInfo.PaperSize != entry;
  p.manInfo.PaperSize = static_cast<uint8_t>(entry);
  sizeDisplay(f, kPaperChosen);
  // A paper choice selects the whole sheet, even when the same paper is chosen again. The size
  // record was refreshed just before, and the edges are inclusive.
  p.area = {0, 0, f.size.wpx - 1, f.size.hpx - 1};
  PreviewSelChange(f, true);
  // A different paper makes the shown image stale, so the preview returns to 25 dots per inch and
  // is requested anew.
  if (changed) {
    p.manInfo.Prescan.PreviewDpi = 25;
    RequestPreview(scanner::MMPR_PARACHG);
  }
}

void chooseType(Front& f, int entry) {
  Panel& p = panel();
  if (entry < 0) return;
  p.manInfo.Head.ImageType = static_cast<uint8_t>(entry);
  // The order matters: fillTypes settles the type, fillResolutions then fits the resolution index
  // to it, and sizeDisplay rescales the area from the resulting entry.
  fillTypes(f);
  fillResolutions(f);
  fillUnits(f);
  sizeDisplay(f, kResolutionChanged);
  PreviewRepaint(f);
  // Closing the tone windows must not send requests of its own: RequestPreview returns while
  // suppress is set, and reload sends the one request for the new type afterwards.
  p.suppress = true;
  CloseToneWindows(f, false, true);
  p.suppress = false;
  win(f)->GotoDlgCtrl(para::ImageType);
  reload(f, true);
}

void onCombo(Front& f, int id) {
  Panel& p = panel();
  const int entry = win(f)->GetCurSel(id);
  switch (id) {
    case para::ImageType: chooseType(f, entry); break;
    // A new resolution rescales the area and the texts without asking for a preview.
    case para::Resolution:
      if (entry < 0) return;
      p.manInfo.Head.Resolution = static_cast<uint8_t>(entry);
      sizeDisplay(f, kResolutionChanged);
      break;
    case para::Paper: choosePaper(f, entry); break;
    case para::Unit: {
      // The list shows the default unit, then the other of inches and millimetres, then pixels: a
      // default of 1 gives 1, 0, 2.
      const uint8_t units[3] = {defaultUnit(), static_cast<uint8_t>(1 - defaultUnit()), 2};
      if (entry < 0 || entry > 2) return;
      p.manInfo.Units = units[entry];
      sizeDisplay(f, kUnitChanged);
      PreviewRepaint(f);
      break;
    }
    default: break;
  }
}

void toggleEdge(Front& f) {
  Panel& p = panel();
  const ScanTypeEntry& e = CurrentType(p);
  uint8_t& edge = p.manInfo.Head.EdgeEnhancement;
  // A level other than the default counts as on, whatever set it, so the first toggle returns to
  // the default and the next one goes to edgeOnLevel. The mark follows the resulting level, which
  // the cap at EdgeMax can make equal to the default.
  edge = edge != e.EdgeDefault ? e.EdgeDefault : static_cast<uint8_t>(edgeOnLevel(e));
  win(f)->CheckDlgButton(para::Edge, edge != e.EdgeDefault);
  RequestPreview(scanner::MMPR_PARACHG);
}

// Enter acts on the control with the focus: a value box is applied, a list closes its popup, and
// an id within the button ranges is run as a command. Elsewhere it has no effect.
void onEnter(Front& f) {
  plat::ui::FormWindow* w = win(f);
  QWidget* focused = w->focusWidget();
  const int id = focused ? plat::ui::controlId(focused) : 0;
  if (id >= para::BoxFirst && id < para::BoxFirst + 3) return applyBox(f, id - para::BoxFirst);
  if (auto* combo = qobject_cast<QComboBox*>(focused)) return combo->hidePopup();
  if ((id >= para::AutoExposure && id <= para::ZoomIn + 1) || (id >= para::Exit && id <= para::ResetFirst + 2))
    w->command(id);
}

// The invisible first and last edits pass the focus on (tab wrap): on to
// the preview's scroll bars while they are shown, else round to the other
// end of this window.
void wrapFocus(Front& f, bool first) {
  // The hidden first edit is reached by tabbing backwards, so it leads to the far end, and the
  // hidden last edit leads to the start.
  if (PreviewFocusBar(f, !first)) return;
  ParameterFocusEnd(f, first);
}

// The handlers keep a pointer to f, so f must outlive the window. They look up the current type
// when they run, which lets them stay connected while the type changes.
void connect(Front& f) {
  plat::ui::FormWindow* w = win(f);
  Front* fp = &f;
  w->onClicked(para::AutoExposure, [] { RequestPreview(scanner::MMPR_ATEXPREQ); });
  w->onClicked(para::Scan, [] {
    // The selection is written into the record before the scan request is sent, since the receiver
    // handles the message before sendMessage returns.
    StoreArea(panel().manInfo, panel().area);
    // The atomic handle is read once, so the tested value is also the one used.
    if (const HWND front = panel().front) msg::sendMessage(front, scanner::MIF_FINALSCANREQ, 0, 0);
  });
  w->onClicked(para::Preview, [] {
    panel().manInfo.Prescan.PreviewDpi = 25;
    RequestPreview(scanner::MMPR_SCNREQ);
  });
  w->onClicked(para::ZoomIn, [fp] { zoom(*fp, true); });
  w->onClicked(para::ZoomOut, [fp] { zoom(*fp, false); });
  w->onClicked(para::Exit, [] {
    // Exit is posted rather than sent, so this click handler returns before the request is
    // handled.
    if (const HWND front = panel().front) msg::postMessage(front, scanner::MIF_ENDREQ, 0, 0);
  });
  for (int k = 0; k < 3; ++k) {
    w->onClicked(para::ResetFirst + k,
                 [fp, k] { setThroughSlider(*fp, k, RangeOf(CurrentType(panel()), k).Default); });
    // The window is the context object of the connection, so the slot is dropped together with it.
    QObject::connect(slider(f, k), &QScrollBar::valueChanged, w, [fp, k](int pos) { sliderMoved(*fp, k, pos); });
  }
  w->onClicked(para::Lock, [fp] {
    // The box style leaves the mark to the program, so the handler flips the state and then sets
    // the mark from it.
    fp->areaLock = !fp->areaLock;
    win(*fp)->CheckDlgButton(para::Lock, fp->areaLock);
  });
  w->onClicked(para::Invert, [fp] {
    uint8_t& invert = panel().manInfo.Head.Invert;
    invert = invert ? 0 : 1;
    win(*fp)->CheckDlgButton(para::Invert, invert);
    RequestPreview(scanner::MMPR_PARACHG);
  });
  w->onClicked(para::Edge, [fp] { toggleEdge(*fp); });
  // The loop needs the ids of the four lists to be consecutive, from ImageType to Unit.
  for (int id = para::ImageType; id <= para::Unit; ++id)
    w->onCommand(id, plat::ui::cbn::SelChange, [fp, id] { onCombo(*fp, id); });
  w->onClicked(plat::ui::IDOK, [fp] { onEnter(*fp); });
  w->onCommand(para::WrapFirst, plat::ui::en::SetFocus, [fp] { wrapFocus(*fp, true); });
  w->onCommand(para::WrapLast, plat::ui::en::SetFocus, [fp] { wrapFocus(*fp, false); });
}

}  // namespace

void ParameterFocusEnd(Front& f, bool last) {
  plat::ui::FormWindow* w = win(f);
  if (!w) return;
  if (!last) return w->GotoDlgCtrl(para::ImageType);
  // A zoom button at its limit is disabled: the other one takes the focus.
  if (!panel().config.ZoomInOut) return w->GotoDlgCtrl(para::Exit);
  w->GotoDlgCtrl(w->IsDlgItemEnabled(para::ZoomOut) ? para::ZoomOut : para::ZoomIn);
}

// Accepts up to 7 characters, digits with an optional leading sign. An empty text and a lone sign
// pass too, so ParseNumber has to cope with both.
bool ValidNumberText(const std::string& text) {
  if (text.size() > 7) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!(c >= '0' && c <= '9') && !(i == 0 && (c == '+' || c == '-'))) return false;
  }
  return true;
}

uint32_t MaxPreviewDpi() {
  // Each step doubles the resolution from 25: ZoomInMax 4 gives 200, and 1 gives 25, which leaves
  // no room to zoom in. The clamp to 8 caps the result at 3200.
  const int steps = std::clamp(panel().config.ZoomInMax, 1, 8);
  return 25u << (steps - 1);
}

void RequestPreview(uint8_t reason) {
  Panel& p = panel();
  // A suppressed request leaves the record untouched, including its reason.
  if (p.suppress) return;
  p.manInfo.Prescan.Request = reason;
  // The area and the preview copy are brought up to date before the message goes out, because the
  // receiver works on the record during sendMessage. Without a front window the record is still
  // updated.
  StoreArea(p.manInfo, p.area);
  FillPreviewCopy(p.manInfo, p.table);
  if (const HWND front = p.front) msg::sendMessage(front, scanner::MIF_PRESCANREQ, 0, 0);
}

int ParameterWidthChars(const Units& u) {
  const PanelConfig& c = panel().config;
  // The character width is a divisor below, so it is kept at 1 or more.
  const int cw = std::max(1, u.cw), d = digitWidth();
  // The four buttons of the last row stand a quarter of (width - 3) cw
  // apart, each that less 1.5 cw (rounded up) at the narrowest.
  int button = 0;
  for (const std::string* t : {&c.ScanButton, &c.PreviewButton, &c.ZoomInButton, &c.ZoomOutButton, &c.ExitButton})
    button = std::max(button, TextWidth(*t) + 8);
  // Rounds up to whole characters: a widest button of 60 with cw 8 needs 4 * 76 = 304 pixels, so
  // 38 + 3 = 41 characters. layoutOf then gets a pitch of 76, and the narrowest button is 76 - 12
  // = 64 wide.
  const int forButtons = (4 * (button + 2 * cw) + cw - 1) / cw + 3;
  // "Width x Height : w x h" from 2 cw and "Data size : n KB" ending 2 cw
  // before the right edge, a character apart.
  const int line = 2 * cw + TextWidth(c.WidthXHeight) + 12 * d + cw + TextWidth(c.ImageSize) + 6 * d +
                   5 * cw;
  const int forSizeLine = (line + cw - 1) / cw;
  // The configured width is a minimum; long texts or a wide font make the window wider.
  return std::max({c.ParameterWindowWidth, forButtons, forSizeLine});
}

// Computes the window's record and its control list without creating widgets, and returns the
// height, or 0 when there is no such record. CreateParameterWindow builds from this record, so
// this must run first, with the units and parameterChars already set.
int DescribeParameterWindow(Front& f) {
  PanelWindowRecord* r = f.records.find(kParameterId);
  if (!r) return 0;
  const Panel& p = panel();
  const PanelConfig& c = p.config;
  const Units u = f.units;
  const int cw = u.cw, ch = u.ch, rh = u.rh;
  // This flag must be set before layoutOf, which reads it to place everything below the lists.
  f.sliders = anyTypeHasSliders(p.table);
  const Layout l = layoutOf(f);
  const int PWW = f.parameterChars, LW = c.ComboBoxTextWidth, CW = c.ComboBoxWidth;
  const int STW = c.ScrollBarTextWidth, SW = c.ScrollBarWidth, VW = c.ScrollBarValBoxWidth;
  const int d = digitWidth();
  const int button = ch + ch / 4;
  const auto i16 = [](double v) { return static_cast<int16_t>(v); };
  r->style = 0;
  r->className = "cSCNpara";
  r->x = 1;
  r->y = 0;
  r->width = i16(PWW * cw - 1);
  r->height = i16(l.H);
  std::vector<PanelControlRecord>& k = r->controls;
  // The list is rebuilt from empty, so a second call does not duplicate controls.
  k.clear();
  const uint32_t tab = style::TabStop;
  // The order of the records becomes the tab order. The two edits without size stand first and
  // last so that tabbing past either end reaches them.
  k.push_back({para::WrapFirst, cls::Edit, tab, "", 0, 0, 0, 0});
  const std::string* labels[3] = {&c.ImageType, &c.Resolution, &c.PaperSize};
  for (int i = 0; i < 3; ++i) {
    k.push_back({uint16_t(5120 + i), cls::Static, 0, *labels[i], i16(2 * cw), i16((i + 1) * rh), i16(LW * cw), i16(ch)});
    k.push_back({uint16_t(para::ImageType + i), cls::Combobox, tab | style::CBS_DROPDOWNLIST, "", i16((LW + 3) * cw),
                 i16((i + 1) * rh), i16(CW * cw), i16(ch + ch / 2)});
  }
  const int lockW = TextWidth(c.Lock) + 2 * cw;
  // Placed from the right, so the check box ends level with the right edge of the lists at (CW +
  // LW + 3) * cw.
  k.push_back({para::Lock, cls::Button, tab | style::BS_CHECKBOX, c.Lock, i16((CW + LW + 3) * cw - lockW),
               i16(4 * rh + rh / 6), i16(lockW), i16(ch)});
  if (f.sliders) {
    const std::string* names[3] = {&c.SliceLevel, &c.Brightness, &c.Contrast};
    for (int i = 0; i < 3; ++i) {
      const int y = l.u0 + i * rh;
      k.push_back({uint16_t(5123 + i), cls::Static, 0, *names[i], i16(2 * cw), i16(y), i16(STW * cw), i16(ch)});
      k.push_back({uint16_t(para::SliderFirst + i), cls::Scrollbar, tab, "", i16((STW + 3) * cw), i16(y),
                   i16(SW * cw), i16(ch)});
      k.push_back({uint16_t(para::BoxFirst + i), cls::SunkenEdit, tab, "", i16((SW + STW + 4) * cw), i16(y),
                   i16((VW - 2) * cw + 4), i16(ch)});
      k.push_back({uint16_t(para::ResetFirst + i), cls::Button, tab, c.ResetButton, i16((VW + SW + STW + 3) * cw),
                   i16(y), i16(static_cast<int>(2.5 * cw)), i16(ch)});
    }
    const int y = l.u0 + rh / 6 + 3 * rh;
    k.push_back({para::Invert, cls::Button, tab | style::BS_CHECKBOX, c.Invert, i16(4 * cw), i16(y),
                 i16(TextWidth(c.Invert) + 2 * cw), i16(ch)});
    const int edgeW = TextWidth(c.EdgeEnhancement) + 2 * cw;
    // Placed from its right end, 4 characters before the window's edge, while Invert starts 4
    // characters from the left.
    k.push_back({para::Edge, cls::Button, tab | style::BS_CHECKBOX, c.EdgeEnhancement, i16((PWW - 4) * cw - edgeW),
                 i16(y), i16(edgeW), i16(ch)});
  }
  if (l.autoExposure)
    k.push_back({para::AutoExposure, cls::Button, tab, c.AutomaticExposureButton, i16(cw), i16(l.u1),
                 i16((PWW - 2) * cw), i16(button)});
  k.push_back({5126, cls::Static, style::SS_CENTER, " " + c.OutputSize + " ", i16(2 * cw), i16(l.u2),
               i16(TextWidth(" " + c.OutputSize + " ") + cw), i16(ch)});
  // The configuration's texts carry their " :" already.
  const std::string& wxh = c.WidthXHeight;
  const std::string& size = c.ImageSize;
  const int y2 = l.u2 + rh;
  k.push_back({5127, cls::Static, 0, wxh, i16(2 * cw), i16(y2), i16(TextWidth(wxh)), i16(ch)});
  // Half a character between a label and the value or list after it.
  const int gap = (cw + 1) / 2;
  // Twelve digit widths hold the 11 characters of the pixel form, four digits, " x " and four
  // digits.
  k.push_back({para::SizeText, cls::Static, 0, "", i16(2 * cw + TextWidth(wxh) + gap), i16(y2), i16(12 * d), i16(ch)});
  // The data size is laid out from the right: with 43 characters, cw 8 and digits of 7, "KB"
  // starts at 304, the six digits at 262, and the label ends at 262.
  k.push_back({5128, cls::Static, 0, size, i16((PWW - 5) * cw - 6 * d - TextWidth(size)), i16(y2),
               i16(TextWidth(size)), i16(ch)});
  k.push_back({para::DataSize, cls::Static, 0, "", i16((PWW - 5) * cw - 6 * d), i16(y2), i16(6 * d), i16(ch)});
  k.push_back({5129, cls::Static, 0, "KB", i16((PWW - 5) * cw), i16(y2), i16(3 * cw), i16(ch)});
  const int yu = l.u2 + rh / 6 + 2 * rh;
  k.push_back({5130, cls::Static, 0, c.Unit, i16((PWW - 14) * cw - TextWidth(c.Unit) - gap), i16(yu), i16(TextWidth(c.Unit)),
               i16(ch)});
  k.push_back({para::Unit, cls::Combobox, tab | style::CBS_DROPDOWNLIST, "", i16((PWW - 14) * cw), i16(yu),
               i16(12 * cw), i16(ch + ch / 2)});
  // The button row is measured from the bottom, so it stays there when the paper's height rather
  // than the controls sets H.
  const int yb = l.H - rh / 2 - ch / 4 - ch;
  const int q = l.q;
  k.push_back({para::Scan, cls::Button, tab, c.ScanButton, i16(2 * cw), i16(yb), i16(q - cw), i16(button)});
  k.push_back({para::Preview, cls::Button, tab, c.PreviewButton, i16(q + 2 * cw), i16(yb),
               i16(q - 3 * static_cast<int>(std::lround(cw / 2.0))), i16(button)});
  if (l.zoom) {
    k.push_back({para::ZoomIn, cls::Button, tab, c.ZoomInButton, i16(2 * q + 2 * cw), i16(yb), i16(q - cw), i16(button)});
    k.push_back({para::ZoomOut, cls::Button, tab, c.ZoomOutButton, i16(3 * q + 2 * cw), i16(yb), i16(q - cw),
                 i16(button)});
  } else {
    // Exit takes the place of ZoomOut, and the third place stays empty.
    k.push_back({para::Exit, cls::Button, tab, c.ExitButton, i16(3 * q + 2 * cw), i16(yb), i16(q - cw), i16(button)});
  }
  k.push_back({para::WrapLast, cls::Edit, tab, "", 0, 0, 0, 0});
  return l.H;
}

void CreateParameterWindow(Front& f) {
  PanelWindowRecord* r = f.records.find(kParameterId);
  if (!r) return;
  plat::ui::FormWindow* w = f.records.create(kParameterId, f.window);
  if (!w) return;
  w->setParent(f.window->client());
  w->move(r->x, r->y);
  // Must be set before the code below, because win() returns this pointer to connect and to the
  // fill functions.
  f.parameters = w;
  f.records.createControls(kParameterId);
  // Scroll bars, value boxes and buttons keep the record's tab order.
  QWidget* previous = nullptr;
  for (const PanelControlRecord& c : r->controls) {
    QWidget* control = w->GetDlgItem(c.id);
    if (!control) continue;
    // Links each control that was created to the one before it, so a record without a widget does
    // not break the chain.
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  for (int id : {para::Invert, para::Edge})
    if (QWidget* box = w->GetDlgItem(id)) box->setLayoutDirection(Qt::RightToLeft);
  // A check box's mark may need more than the 2 cw beside its text: the
  // box grows away from the edge it is placed against.
  for (int id : {para::Lock, para::Invert, para::Edge}) {
    QWidget* box = w->GetDlgItem(id);
    if (!box || box->sizeHint().width() <= box->width()) continue;
    const int more = box->sizeHint().width() - box->width();
    // Lock and Edge keep their right end and Invert its left: a box at 200 with width 60 that
    // needs 68 moves to 192 and still ends at 260.
    const int x = id == para::Invert ? box->x() : box->x() - more;
    w->placeItem(box, QRect(x, box->y(), box->width() + more, box->height()));
  }
  // The same limit of 7 characters that ValidNumberText accepts.
  for (int k = 0; k < 3; ++k) w->LimitText(para::BoxFirst + k, 7);
  Front* fp = &f;
  w->onPaint([fp](plat::gfx::DeviceContext& dc) { paintParameters(*fp, dc); });
  connect(f);
  Panel& p = panel();
  // Zooming doubles the resolution, so a start at 0 would stay at 0; 25 is the lowest step.
  if (p.manInfo.Prescan.PreviewDpi < 25) p.manInfo.Prescan.PreviewDpi = 25;
  // Types come before resolutions, which depend on them, and papers before sizeDisplay, which
  // reads the paper list.
  fillTypes(f);
  fillResolutions(f);
  fillPapers(f);
  fillUnits(f);
  sizeDisplay(f, kPaperChosen);
  // Opening the window loads the controls without requesting a preview.
  reload(f, false);
  w->show();
  if (QWidget* scan = w->GetDlgItem(para::Scan)) scan->setFocus(Qt::OtherFocusReason);
}

void ParameterSelChange(Front& f) {
  if (!f.parameters) return;
  Trace("<<<SCNparaCmd() IDM_SELCHANGE");
  const WorkArea& a = panel().area;
  // Both edges belong to the selection: left 100 and right 499 are 400 pixels. sizeDisplay then
  // derives the millimetres from these pixels.
  f.size.wpx = a.right - a.left + 1;
  f.size.hpx = a.bottom - a.top + 1;
  sizeDisplay(f, kAreaChanged);
}

void ParameterRefresh(Front& f) {
  if (!f.parameters) return;
  plat::ui::FormWindow* w = win(f);
  Panel& p = panel();
  // The settings may come from the source: the lists follow them.
  if (w->GetCurSel(para::ImageType) != p.manInfo.Head.ImageType) {
    const uint8_t units = p.manInfo.Units;
    fillTypes(f);
    fillResolutions(f);
    p.manInfo.Units = units;
  } else if (w->GetCurSel(para::Resolution) != p.manInfo.Head.Resolution) {
    fillResolutions(f);
  }
  if (w->GetCurSel(para::Paper) != p.manInfo.PaperSize) fillPapers(f);
  // No type change is reported here, so settings that come from the source do not cause a preview
  // request in return.
  reload(f, false);
}

void ParameterChoosePaperAgain(Front& f) {
  // Selects the whole sheet of the listed paper again. When PaperSize already matches, no preview
  // is requested, and a list without a selection changes nothing.
  if (f.parameters) choosePaper(f, win(f)->GetCurSel(para::Paper));
}

void ParameterReset(Front& f) {
  if (!f.parameters) return;
  CloseToneWindows(f, true);
  Panel& p = panel();
  // The defaults come from the first type, because the reset also makes that type current.
  const ScanTypeEntry& e = p.table.Types[0];
  scanner::ScanSettingsHead& head = p.manInfo.Head;
  head.ImageType = head.Resolution = 0;
  // Resets the nine picture values, not just the three that have sliders here.
  for (int k = 0; k < 9; ++k) head.Values[k] = RangeOf(e, k).Default;
  head.EdgeEnhancement = e.EdgeDefault;
  head.Invert = 0;
  head.DropOutColor = 0;
  p.manInfo.Units = defaultUnit();
  p.manInfo.PaperSize = 0;
  fillTypes(f);
  fillResolutions(f);
  fillPapers(f);
  fillUnits(f);
  // PaperSize is already 0, so choosePaper sees no change and sends no request; it selects the
  // whole sheet and leaves the single request to the end.
  choosePaper(f, 0);
  reload(f, false);
  f.areaLock = false;
  win(f)->CheckDlgButton(para::Lock, 0);
  p.manInfo.Prescan.PreviewDpi = 25;
  // Sent last, so the record carries the defaults, the full area and the lowest preview
  // resolution.
  RequestPreview(scanner::MMPR_CLEARREQ);
}

}  // namespace operface
