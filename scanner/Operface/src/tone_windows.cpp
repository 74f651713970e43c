// The four tone windows: gamma with its curve, hue, saturation and
// luminance with the corrected primaries, highlight and shadow, and the
// drop-out colour.  Each change goes into E_ManInfo at once and asks for a
// preview; Close puts back what the window changed, Apply keeps it.
#include "geometry.h"
#include "icon.h"
#include "texts.h"
#include "windows.h"

#include <plat/gfx/dc.h>
#include <plat/gfx/surface.h>
#include <plat/ui/beep.h>
#include <plat/ui/form_window.h>

#include <QIcon>
#include <QScrollBar>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace operface {

namespace {

using scanner::ScanParamRange;
using scanner::ScanTypeEntry;

// Edits the tone values of panel().manInfo in place while up to four windows are open, each with a
// Tone entry that holds the settings as they were at its opening. OpenToneWindow lays out the
// record, creates the window, fills the entry and then connects the controls. Reset and Enter in a
// box move the slider, and sliderMoved stores the value, renews the box and asks for a preview. A
// window ends through apply or closeRestoring, and both finish in close, which drops the entry and
// the window together.
constexpr int kSlider = 6144, kBox = 4608, kReset = 32, kRadioRed = 4864;
constexpr uint16_t kToneIds[4] = {kGammaId, kColorId, kHighlightId, kDropOutId};

// The fields of E_ManInfo's value array that each window edits.
std::vector<int> valuesOf(uint16_t id) {
  // The place in this list is also the offset from kSlider, kBox and kReset. In the colour window
  // place 1 is Values[5], with slider 6145, box 4609 and Reset button 33.
  switch (id) {
    case kGammaId: return {3};
    case kColorId: return {4, 5, 6};
    case kHighlightId: return {7, 8};
    // The drop-out window has no numbered values; restore treats its one field, DropOutColor,
    // separately.
    default: return {};
  }
}

// The state of one open window. The undo copy is of the whole E_ManInfo, but restore takes back
// just the fields this window edits, so closing one window leaves the changes made in another.
struct Tone {
  uint16_t id = 0;
  std::unique_ptr<scanner::E_ManInfo> undo;
  std::vector<int> values;
  bool setting = false;  // the window sets its sliders: no requests
};

// An entry lives from OpenToneWindow to close. Indexing with an id that has none would create an
// empty entry, so apply and closeRestoring use find, and a second call for the same window does
// nothing.
std::map<uint16_t, Tone>& tones() {
  static std::map<uint16_t, Tone> t;
  return t;
}

scanner::E_ManInfo& info() { return panel().manInfo; }

// Ends the entry, so references and iterators into it are dead afterwards and callers finish with
// them first. It may run inside a handler of the window itself, because destroy defers the
// deletion.
void close(Front& f, uint16_t id) {
  tones().erase(id);
  f.records.destroy(id);
}

// Puts back the window's fields; true when any differed.
bool restore(const Tone& t) {
  if (!t.undo) return false;
  scanner::ScanSettingsHead& head = info().Head;
  bool changed = false;
  for (int k : t.values) {
    // The comparison has to precede the copy, and the result accumulates: one differing field is
    // enough to report a change.
    changed |= head.Values[k] != t.undo->Head.Values[k];
    head.Values[k] = t.undo->Head.Values[k];
  }
  if (t.id == kDropOutId) {
    changed |= head.DropOutColor != t.undo->Head.DropOutColor;
    head.DropOutColor = t.undo->Head.DropOutColor;
  }
  return changed;
}

// With ask false the values still go back, but no preview is requested; CloseToneWindows uses it
// that way.
void closeRestoring(Front& f, uint16_t id, bool ask) {
  auto it = tones().find(id);
  if (it == tones().end()) return;
  const bool changed = restore(it->second);
  close(f, id);
  if (changed && ask) RequestPreview(scanner::MMPR_PARACHG);
}

// Takes the numbers from the boxes, not the sliders, so one typed without Enter counts too. With a
// range of -100 to 100, a typed 300 becomes 100, and text that is no valid number leaves the
// stored value. The drop-out window has no values, so for it this just closes and keeps the
// colour.
void apply(Front& f, uint16_t id) {
  auto it = tones().find(id);
  if (it == tones().end()) return;
  plat::ui::FormWindow* w = f.records.window(id);
  const ScanTypeEntry& e = CurrentType(panel());
  bool changed = false;
  for (size_t i = 0; i < it->second.values.size(); ++i) {
    const int k = it->second.values[i];
    const ScanParamRange& r = RangeOf(e, k);
    const std::string text = w->GetDlgItemText(kBox + int(i));
    int32_t& value = info().Head.Values[k];
    const int wanted = ValidNumberText(text) ? std::clamp(ParseNumber(text), r.Min, r.Max) : value;
    changed |= wanted != value;
    value = wanted;
  }
  close(f, id);
  // Slider moves have asked for their previews already; this one is for a box that differed from
  // the stored value.
  if (changed) RequestPreview(scanner::MMPR_PARACHG);
}

void sliderMoved(Front& f, uint16_t id, size_t i, int position) {
  Tone& t = tones()[id];
  // loadSliders moves the sliders to show stored values, and those moves must not be taken for the
  // user's changes.
  if (t.setting) return;
  const int k = t.values[i];
  // Slider positions start at 0 whatever the range is: with a Min of -50, position 70 means the
  // value 20.
  const int value = position + RangeOf(CurrentType(panel()), k).Min;
  int32_t& stored = info().Head.Values[k];
  if (stored == value) return;
  stored = value;
  if (plat::ui::FormWindow* w = f.records.window(id)) {
    w->SetDlgItemInt(kBox + int(i), value);
    w->client()->update();
  }
  RequestPreview(scanner::MMPR_PARACHG);
}

// Sets a value by moving its slider, so that storing and the preview request stay in sliderMoved.
// The caller's number may lie outside the range; it is clamped here.
void setThroughSlider(Front& f, uint16_t id, size_t i, int value) {
  plat::ui::FormWindow* w = f.records.window(id);
  const int k = tones()[id].values[i];
  const ScanParamRange& r = RangeOf(CurrentType(panel()), k);
  auto* bar = w->GetDlgItem<QScrollBar>(kSlider + int(i));
  bar->setFocus(Qt::OtherFocusReason);
  bar->setValue(std::clamp(value, r.Min, r.Max) - r.Min);
  // A slider that is already at the wanted position sends no signal, so the box is written here as
  // well. With a stored maximum of 100 and a typed 250, the slider stays put and the box returns
  // to 100.
  w->SetDlgItemInt(kBox + int(i), info().Head.Values[k]);
}

// Enter acts on the control with the focus. On a slider it does nothing.
void onEnter(Front& f, uint16_t id) {
  plat::ui::FormWindow* w = f.records.window(id);
  QWidget* focused = w->focusWidget();
  const int c = focused ? plat::ui::controlId(focused) : 0;
  // In the drop-out window Enter applies from anywhere but the Close button, the radio buttons
  // included.
  if (id == kDropOutId) return c == kCancelId ? closeRestoring(f, id, true) : apply(f, id);
  if (c == kOkId) return apply(f, id);
  if (c == kCancelId) return closeRestoring(f, id, true);
  const size_t n = tones()[id].values.size();
  if (c >= kReset && c < kReset + int(n)) return w->command(c);
  if (c >= kBox && c < kBox + int(n)) {
    const size_t i = size_t(c - kBox);
    const std::string text = w->GetDlgItemText(c);
    if (ValidNumberText(text)) setThroughSlider(f, id, i, ParseNumber(text));
    else w->SetDlgItemInt(c, info().Head.Values[tones()[id].values[i]]);
    // setThroughSlider moved the focus to the slider; this brings it back to the box.
    w->GotoDlgCtrl(c);
  }
}

// ---- description

struct Row {
  std::string label;
  int y;
};

PanelControlRecord buttonRecord(uint16_t id, const std::string& text, int x, int y, int w, int h) {
  return {id, cls::Button, style::TabStop, text, int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
}

// The characters from a primary's name to its colour swatch: its name's
// length and one, or more where the name as painted is wider.
int primaryChars(int cw) {
  const auto& d = panel().config.ColorDlg;
  // "Red", "Green" and "Blue" give 5 + 1 = 6. describe and paintPrimaries both use this result,
  // which keeps the painted row within the width laid out for it.
  int a = std::max({1, chars(d.Red), chars(d.Green), chars(d.Blue)}) + 1;
  for (const std::string* name : {&d.Red, &d.Green, &d.Blue}) {
    const int width = std::max(TextWidth(*name), PaintedTextWidth(*name));
    // The width is rounded up to whole characters, and one more is the gap: 50 px at a cw of 8
    // gives 7 + 1 = 8.
    a = std::max(a, (width + cw - 1) / cw + 1);
  }
  return a;
}

// The characters of the gamma window's label column: its label's length,
// or more where the label is wider on the font in use, and one to spare.
int gammaLabelChars(int cw) {
  const std::string& gamma = panel().config.GammaDlg.Gamma;
  // paintGamma calls this too, so the curve stays in line with the controls that describe places
  // by the same number.
  return std::max({6, chars(gamma), (TextWidth(gamma) + cw - 1) / cw + 1});
}

// A Reset button: 2.5 characters, or its text's width on the font in use.
int resetWidth(const std::string& text, int cw) { return std::max(static_cast<int>(2.5 * cw), TextWidth(text) + 8); }

// Fills caption, controls and size anew at each opening, from the configuration and units of that
// moment. Style, class and position are set by OpenToneWindow.
void describe(Front& f, uint16_t id, PanelWindowRecord& r) {
  const Units u = f.units;
  const int cw = u.cw, ch = u.ch, rh = u.rh;
  const PanelConfig& c = panel().config;
  const auto i16 = [](double v) { return static_cast<int16_t>(v); };
  std::vector<PanelControlRecord>& k = r.controls;
  k.clear();
  // These strings hide the functions apply and close within describe.
  std::string apply, close, reset;
  int width = 0, height = 0, buttonsY = 0;
  // L is a copy, so widening it for a long label moves the rows but not the caller's width; the
  // loop after the switch makes up for that. With L 10 and cw 8, the slider spans 104 to 248, the
  // box 256 to 300, and Reset starts at 304.
  const auto sliderRows = [&](int L, const std::vector<Row>& rows) {
    // The labels' column holds the widest label on the font in use.
    for (const Row& row : rows) L = std::max(L, (TextWidth(row.label) + cw - 1) / cw);
    for (size_t i = 0; i < rows.size(); ++i) {
      const int y = rows[i].y;
      // The label's width is capped at L + 1 characters, which ends it where the slider begins.
      k.push_back({uint16_t(5120 + i), cls::Static, 0, rows[i].label, i16(2 * cw), i16(y),
                   i16(std::min(chars(rows[i].label) + 2, L + 1) * cw), i16(ch)});
      k.push_back({uint16_t(kSlider + i), cls::Scrollbar, style::TabStop, "", i16((L + 3) * cw), i16(y), i16(18 * cw),
                   i16(ch)});
      k.push_back({uint16_t(kBox + i), cls::SunkenEdit, style::TabStop, "", i16((L + 22) * cw), i16(y),
                   i16(5 * cw + 4), i16(ch)});
      k.push_back(buttonRecord(uint16_t(kReset + i), reset, (L + 28) * cw, y, resetWidth(reset, cw), ch));
    }
  };
  switch (id) {
    case kGammaId: {
      const auto& d = c.GammaDlg;
      r.caption = d.Caption;
      apply = d.ApplyButton, close = d.CloseButton, reset = d.ResetButton;
      const int L1 = gammaLabelChars(cw), L2 = std::max(11, chars(d.GammaCurve));
      // The curve's title starts at L1 + 21 and is L2 + 2 wide, which leaves two characters at the
      // right edge.
      width = (L2 + L1 + 25) * cw;
      height = int(9.5 * ch);
      buttonsY = 7 * ch;
      k.push_back({5120, cls::Static, 0, d.Gamma, i16(2 * cw), i16(rh / 2), i16((L1 + 2) * cw), i16(ch)});
      k.push_back({kBox, cls::SunkenEdit, style::TabStop, "", i16((L1 + 4) * cw), i16(rh / 2), i16(5 * cw + 4), i16(ch)});
      k.push_back(buttonRecord(kReset, reset, (L1 + 10) * cw, rh / 2, resetWidth(reset, cw), ch));
      k.push_back({5121, cls::Static, 0, "(-)", i16(2 * cw), i16(3 * ch), i16(3 * cw), i16(ch)});
      k.push_back({kSlider, cls::Scrollbar, style::TabStop, "", i16(6 * cw), i16(3 * ch), i16((L1 + 10) * cw), i16(ch)});
      k.push_back({5122, cls::Static, 0, "(+)", i16((L1 + 17) * cw), i16(3 * ch), i16(3 * cw), i16(ch)});
      k.push_back({5123, cls::Static, 0, d.GammaCurve, i16((L1 + 21) * cw), i16(ch - std::lround(ch / 2.0)),
                   i16((L2 + 2) * cw), i16(ch)});
      break;
    }
    case kColorId: {
      const auto& d = c.ColorDlg;
      r.caption = d.Caption;
      apply = d.ApplyButton, close = d.CloseButton, reset = d.ResetButton;
      const int L = std::max({10, chars(d.Hue), chars(d.Saturation), chars(d.Luminance)});
      const int a = primaryChars(cw);
      // The larger of the slider rows' width and that of the three primaries. With L 10, a = 6
      // compares 42 with 39 and keeps 42; a = 8 needs 45.
      const int kw = L + 32 < 3 * a + 21 ? 3 * (a + 7) : L + 32;
      width = (kw + 1) * cw;
      height = int(9.5 * ch);
      buttonsY = 6 * rh;
      sliderRows(L, {{d.Hue, 2 * rh}, {d.Saturation, 3 * rh}, {d.Luminance, 4 * rh}});
      break;
    }
    case kHighlightId: {
      const auto& d = c.HighlightDlg;
      r.caption = d.Caption;
      apply = d.ApplyButton, close = d.CloseButton, reset = d.ResetButton;
      const int L = std::max({10, chars(d.Highlight), chars(d.Shadow)});
      width = (L + 33) * cw;
      height = int(7.5 * ch);
      buttonsY = 4 * rh;
      sliderRows(L, {{d.Highlight, rh}, {d.Shadow, 2 * rh}});
      break;
    }
    default: {
      const auto& d = c.DropOutDlg;
      r.caption = d.Caption;
      apply = d.ApplyButton, close = d.CloseButton;
      const int L = std::max({10, chars(d.RedButton), chars(d.GreenButton), chars(d.BlueButton)}) + 2;
      width = (L + 29) * cw;
      height = int(7.5 * ch);
      buttonsY = 4 * rh + ch;
      // Centres a row of L + 8 characters: the radio button, a gap of one and a swatch of seven.
      // paintDropOut repeats this sum to find its swatches, so the two must change together.
      const int x0 = (width - (L + 8) * cw) / 2;
      const std::string* texts[3] = {&d.RedButton, &d.GreenButton, &d.BlueButton};
      // Not the automatic radio style: checkRadios sets the marks from the stored colour, since a
      // click on the chosen button clears the choice.
      for (int i = 0; i < 3; ++i)
        k.push_back({uint16_t(kRadioRed + i), cls::Button, style::TabStop | style::BS_RADIOBUTTON, *texts[i], i16(x0),
                     i16(i * rh + ch), i16(L * cw), i16(ch)});
      break;
    }
  }
  // The window holds its widest row with two characters to spare.
  for (const PanelControlRecord& c : k) width = std::max(width, c.x + c.width + 2 * cw);
  // The two buttons are added once the width is final, so that they sit around the middle of the
  // widened window. A width of 344 with b 80 puts Apply at 84 and Close at 180.
  const int b = std::max({10, chars(apply) + 2, chars(close) + 2}) * cw;
  const int half = static_cast<int>(std::lround(width / 2.0));
  k.push_back(buttonRecord(kOkId, apply, half - cw - b, buttonsY, b, ch + ch / 4));
  k.push_back(buttonRecord(kCancelId, close, half + cw, buttonsY, b, ch + ch / 4));
  r.width = i16(width);
  r.height = i16(height);
}

// ---- painting

void fill(plat::gfx::DeviceContext& dc, int x1, int y1, int x2, int y2, plat::gfx::Rgb c) {
  dc.fillRect({x1, y1, x2, y2}, plat::gfx::Brush::solid(c));
}

void paintGamma(const Front& f, plat::gfx::DeviceContext& dc) {
  const Units u = f.units;
  const int L1 = gammaLabelChars(u.cw);
  const int x0 = (L1 + 21) * u.cw, y0 = 2 * u.ch, side = 10 * u.cw;
  fill(dc, x0, y0, x0 + side, y0 + side, {255, 255, 255});
  const uint8_t* g = info().Prescan.DisplayGamma;
  // Scales 256 entries to a square of 10 characters, with y growing downwards. With a side of 80,
  // entry 128 of value 128 lands 40 px across and 40 px up from the bottom.
  for (int i = 0; i < 256; ++i)
    dc.surface().setPixel(x0 + side * i / 256, y0 + side - side * g[i] / 256, {0, 0, 0});
  LineFrame(dc, x0, y0, x0 + side, y0 + side, 0);
  for (double share : {0.25, 0.5, 0.75}) {
    const int d = static_cast<int>(std::lround(side * share));
    dc.moveTo(x0 + d, y0);
    dc.lineTo(x0 + d, y0 + side);
    dc.moveTo(x0, y0 + d);
    dc.lineTo(x0 + side, y0 + d);
  }
}

void paintPrimaries(const Front& f, int width, plat::gfx::DeviceContext& dc) {
  const Units u = f.units;
  const auto& d = panel().config.ColorDlg;
  const int a = primaryChars(u.cw);
  // Each primary takes a + 6 characters, the last without its gap, hence 3 * a + 17. With a = 6,
  // cw = 8 and a width of 344, the row starts at 28.
  int x = (width - u.cw - u.cw * (3 * a + 17)) / 2;
  const uint8_t* p = info().Prescan.Primaries;
  const std::string* names[3] = {&d.Red, &d.Green, &d.Blue};
  // The names are drawn without a background of their own; the previous mode is put back
  // afterwards.
  const auto mode = dc.setBackgroundMode(plat::gfx::BackgroundMode::Transparent);
  for (int i = 0; i < 3; ++i) {
    dc.textOut(x, u.ch, *names[i]);
    fill(dc, x + a * u.cw, u.ch, x + (a + 5) * u.cw, 2 * u.ch, {p[3 * i], p[3 * i + 1], p[3 * i + 2]});
    x += (a + 6) * u.cw;
  }
  dc.setBackgroundMode(mode);
}

void paintDropOut(const Front& f, int width, plat::gfx::DeviceContext& dc) {
  const Units u = f.units;
  const auto& d = panel().config.DropOutDlg;
  const int L = std::max({10, chars(d.RedButton), chars(d.GreenButton), chars(d.BlueButton)}) + 2;
  const int x = (width - (L + 8) * u.cw) / 2 + (L + 1) * u.cw;
  const int e = u.ch + static_cast<int>(std::lround(u.ch / 2.0));
  const plat::gfx::Rgb colours[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 3; ++i) fill(dc, x, i * e + u.ch, x + 7 * u.cw, i * e + 2 * u.ch, colours[i]);
}

void checkRadios(plat::ui::FormWindow* w) {
  // 0 marks none of the buttons; 1, 2 and 3 are red, green and blue.
  const uint8_t colour = info().Head.DropOutColor;
  for (int i = 0; i < 3; ++i) w->CheckDlgButton(kRadioRed + i, colour == i + 1);
}

// Sets every slider and box from the values; unsupported ones disabled.
void loadSliders(Front& f, uint16_t id) {
  Tone& t = tones()[id];
  plat::ui::FormWindow* w = f.records.window(id);
  const ScanTypeEntry& e = CurrentType(panel());
  // Set before the range, since a new range can itself move the slider and send a signal.
  t.setting = true;
  for (size_t i = 0; i < t.values.size(); ++i) {
    const ScanParamRange& r = RangeOf(e, t.values[i]);
    const bool on = r.Support != 0;
    if (on) {
      auto* bar = w->GetDlgItem<QScrollBar>(kSlider + int(i));
      bar->setRange(0, std::max(0, r.Max - r.Min));
      bar->setPageStep(std::max(1, r.Step));
      bar->setValue(info().Head.Values[t.values[i]] - r.Min);
    }
    // The gamma box shows its value even when the scan type does not support gamma; other
    // unsupported boxes are left unfilled.
    if (on || id == kGammaId) w->SetDlgItemInt(kBox + int(i), info().Head.Values[t.values[i]]);
    for (int c : {kSlider + int(i), kBox + int(i), kReset + int(i)}) w->EnableDlgItem(c, on);
  }
  t.setting = false;
}

// The colour and highlight windows count as supported when at least one of their values is;
// loadSliders disables the others one by one.
bool supports(const ScanTypeEntry& e, uint16_t id) {
  switch (id) {
    case kGammaId: return e.GammaCurve.Support;
    case kColorId: return e.Hue.Support || e.Saturation.Support || e.Luminance.Support;
    case kHighlightId: return e.Highlight.Support || e.Shadow.Support;
    default: return e.DropOutColor;
  }
}

}  // namespace

void OpenToneWindow(Front& f, uint16_t id) {
  if (f.records.window(id)) {
    plat::ui::messageBeep();
    return;
  }
  PanelWindowRecord* r = f.records.find(id);
  if (!r) return;
  // Windows already open shift the new one by a character and a line each: with cw 8 and ch 16,
  // the first is at (24, 64) and the second at (32, 80), relative to the front window.
  int open = 0;
  for (uint16_t other : kToneIds) open += f.records.window(other) ? 1 : 0;
  r->style = style::Popup | style::Caption | style::SysMenu;
  r->className = id == kGammaId ? "cSCNtdl1" : id == kColorId ? "cSCNtdl2" : id == kHighlightId ? "cSCNtdl3" : "cSCNtdl4";
  r->x = static_cast<int16_t>((open + 3) * f.units.cw);
  r->y = static_cast<int16_t>((open + 4) * f.units.ch);
  // Before create, which takes the title, size and place from the record.
  describe(f, id, *r);
  plat::ui::FormWindow* w = f.records.create(id, f.window);
  if (!w) return;
  w->setWindowIcon(QIcon(QPixmap::fromImage(PanelIconImage())));
  // The entry is filled after the window exists and before any handler is connected, because the
  // handlers index it. The undo copy must be taken before the first change.
  Tone& t = tones()[id];
  t = {};
  t.id = id;
  t.values = valuesOf(id);
  t.undo = std::make_unique<scanner::E_ManInfo>(info());
  f.records.createControls(id);
  Front* fp = &f;
  for (size_t i = 0; i < t.values.size(); ++i) {
    w->LimitText(kBox + int(i), 7);
    // The window is the connection's context object, so the connection ends with it.
    QObject::connect(w->GetDlgItem<QScrollBar>(kSlider + int(i)), &QScrollBar::valueChanged, w,
                     [fp, id, i](int pos) { sliderMoved(*fp, id, i, pos); });
    w->onClicked(kReset + int(i), [fp, id, i] {
      // Range and default are looked up at the click, so they are those of the scan type current
      // then.
      setThroughSlider(*fp, id, i, RangeOf(CurrentType(panel()), tones()[id].values[i]).Default);
    });
  }
  loadSliders(f, id);
  if (id == kDropOutId) {
    checkRadios(w);
    for (int i = 0; i < 3; ++i)
      w->onClicked(kRadioRed + i, [w, i] {
        uint8_t& colour = info().Head.DropOutColor;
        // A click on the chosen colour clears it: with red stored as 1, red gives 0 and blue gives
        // 3.
        colour = colour == i + 1 ? 0 : uint8_t(i + 1);
        checkRadios(w);
        RequestPreview(scanner::MMPR_PARACHG);
      });
  }
  const int width = r->width;
  w->onPaint([fp, id, width](plat::gfx::DeviceContext& dc) {
    if (id == kGammaId) paintGamma(*fp, dc);
    else if (id == kColorId) paintPrimaries(*fp, width, dc);
    else if (id == kDropOutId) paintDropOut(*fp, width, dc);
  });
  w->onClicked(kOkId, [fp, id] { apply(*fp, id); });
  w->onClicked(kCancelId, [fp, id] { closeRestoring(*fp, id, true); });
  w->onClicked(plat::ui::IDCANCEL, [fp, id] { closeRestoring(*fp, id, true); });
  // Close, Escape and the title bar's close box end alike. Should one follow another,
  // closeRestoring finds no entry and returns.
  w->onClose([fp, id] { closeRestoring(*fp, id, true); });
  w->onClicked(plat::ui::IDOK, [fp, id] { onEnter(*fp, id); });
  w->show();
  w->activateWindow();
  if (QWidget* ok = w->GetDlgItem(kOkId)) ok->setFocus(Qt::OtherFocusReason);
}

// Repaints the curve and primaries and resets the radio marks from the current data. Sliders and
// boxes keep what they show, and the highlight window has nothing painted to renew.
void RefreshToneWindows(Front& f) {
  for (uint16_t id : kToneIds) {
    plat::ui::FormWindow* w = f.records.window(id);
    if (!w) continue;
    if (id == kDropOutId) checkRadios(w);
    else if (id != kHighlightId) w->client()->update();
  }
}

// With unsupportedOnly, windows that the current scan type supports stay open. When applying,
// apply may request a preview for each changed window; when restoring, no request is made here.
void CloseToneWindows(Front& f, bool applying, bool unsupportedOnly) {
  const ScanTypeEntry& e = CurrentType(panel());
  for (uint16_t id : kToneIds) {
    if (!f.records.window(id) || (unsupportedOnly && supports(e, id))) continue;
    if (applying) apply(f, id);
    else closeRestoring(f, id, false);
  }
}

}  // namespace operface
