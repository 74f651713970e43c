// The correction dialogs: what they share, then each one's rows, preview
// block and layout.
#include "correction_dlg.h"

#include <plat/bytes.h>
#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/window_handle.h>

#include <algorithm>

#include "dialog_texts.h"
#include "hue_bar.h"

namespace zelmain {

namespace {
// A slider's height; the next row starts below it.
constexpr int kSliderHeight = 32;
}  // namespace

namespace correction_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;
namespace m = plat::ui::metrics;

// A hidden row still gets all four controls, so each row has a slider and the indices of rows_,
// sliders_ and specs_ keep matching.
plat::ui::DialogTemplate dialogTemplate(const std::vector<CZelCorrectionDlg::Row>& rows, int previewId) {
  plat::ui::DialogTemplate t;
  for (const CZelCorrectionDlg::Row& r : rows) {
    const uint32_t hidden = r.shown ? 0 : ws::Hidden;
    t.items.push_back({Ctl::LText, r.label, "", {}, hidden});
    t.items.push_back({Ctl::LText, r.minus, "-", {}, hidden});
    t.items.push_back({Ctl::LText, r.plus, "+", {}, hidden});
    t.items.push_back({Ctl::Custom, r.slider, "", {}, ws::TabStop | hidden, plat::ui::makeControl<plat::ui::Trackbar>});
  }
  t.items.push_back({Ctl::DefPushButton, plat::ui::IDOK, "", {}, ws::TabStop});
  t.items.push_back({Ctl::PushButton, plat::ui::IDCANCEL, "", {}, ws::TabStop});
  t.items.push_back({Ctl::AutoCheckBox, previewId, "", {}, ws::TabStop});
  return t;
}

QWidget* makeHueBar() { return new CZelHueBar; }

}  // namespace correction_dlg

// Each value becomes four bytes, lowest first, whatever the machine's own order: 300 gives 2C 01
// 00 00. A negative value passes as its two's complement.
std::vector<uint8_t> PreviewWords(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> out;
  for (int32_t w : words) plat::bytes::appendLe32(out, uint32_t(w));
  return out;
}

// The base class builds the template from rows before the members are initialised, so moving rows
// into rows_ afterwards is sound. There must be at least as many specs as rows; further specs have
// no slider and keep the value they came with. The preview gets its values through a virtual call,
// which must not run before the derived dialog is constructed.
CZelCorrectionDlg::CZelCorrectionDlg(int section, plat::message::HWND owner, uint64_t kind, std::vector<Row> rows,
                                     int previewId, std::vector<ZelSliderSpec> specs, int32_t preview)
    : CZelDialog(section, correction_dlg::dialogTemplate(rows, previewId)),
      owner_(owner),
      rows_(std::move(rows)),
      specs_(std::move(specs)),
      previewId_(previewId),
      previewOn_(preview != 0),
      preview_(owner, kind, [this] { return PreviewValues(); }, preview != 0) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    sliders_.push_back(std::make_unique<CZelValueSlider>(
        GetDlgItem<plat::ui::Trackbar>(rows_[i].slider), [](int32_t p) { return std::to_string(p); },
        [this, i](int, int32_t position, bool acts) {
          // Moving follows every report, but the stored values change only on one that acts.
          // Dragging from 50 to 60 can thus redraw the dialog's own display many times while the
          // spec stays at 50; the acting report then stores 60.
          Moving(i, position);
          if (!acts) return;
          bool changed = false;
          // All sliders are compared, not just the one that moved, so a position not yet stored is
          // picked up too and one Changed call covers them together. The loop runs over sliders_
          // because specs_ can be longer.
          for (size_t j = 0; j < sliders_.size(); ++j) {
            const int32_t now = sliders_[j]->Slider()->pos();
            if (now != specs_[j].value) specs_[j].value = now, changed = true;
          }
          if (changed) preview_.Changed();
        }));
  }
  onClicked(previewId_, [this] {
    previewOn_ = IsDlgButtonChecked(previewId_) == plat::ui::BST_CHECKED;
    preview_.Switch(previewOn_);
  });
}

CZelCorrectionDlg::~CZelCorrectionDlg() = default;

bool CZelCorrectionDlg::OnInitDialog() {
  CheckDlgButton(previewId_, previewOn_ ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
  SetCaptionText();
  SetTexts({{plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"}, {previewId_, "PreView"}});
  for (const Row& r : rows_) SetTexts({{r.label, r.key}});
  // The hidden rows are set up as well, since OnOK reads the position of every slider back into
  // its spec.
  for (size_t i = 0; i < rows_.size(); ++i)
    sliders_[i]->SetUp(specs_[i].minimum, specs_[i].maximum, specs_[i].step, specs_[i].value);
  preview_.Opened();
  LayOut();
  return true;
}

// The positions are read straight from the sliders, so a movement whose acting report has not come
// yet still counts.
void CZelCorrectionDlg::OnOK() {
  previewOn_ = IsDlgButtonChecked(previewId_) == plat::ui::BST_CHECKED;
  for (size_t i = 0; i < sliders_.size(); ++i) specs_[i].value = sliders_[i]->Slider()->pos();
  EndDialog(plat::ui::IDOK);
}

// L is the widest shown label, so a long hidden one does not widen the dialog: shown labels of 40
// and 60 beside a hidden one of 90 give 60. The other row sizes come from the first row, which
// must exist. B is the width of the preview box and serves for both buttons too.
CZelCorrectionDlg::Measures CZelCorrectionDlg::Measure(int sliderChars) const {
  namespace m = correction_dlg::m;
  Measures r{};
  for (const Row& row : rows_)
    if (row.shown) r.L = std::max(r.L, TextExtent(row.label).cx);
  r.Lh = TextExtent(rows_.front().label).cy;
  const Extent xx = TextExtent(rows_.front().plus, "XX");
  r.Mw = xx.cx, r.Mh = xx.cy;
  r.S = TextExtent(rows_.front().slider, std::string(size_t(sliderChars), 'X').c_str()).cx;
  const Extent check = TextExtent(previewId_);
  r.B = check.cx + 16;
  r.Oh = TextExtent(plat::ui::IDOK).cy;
  r.Ch = std::max(check.cy, m::systemMetric(m::SM_CYSMSIZE) + 4);
  return r;
}

// The return value is the lower edge of the preview box, from which the callers work out their
// height. With Oh 16 and Ch 20, OK runs from 8 to 32, Cancel from 40 to 64 and the box from 76 to
// 96.
int CZelCorrectionDlg::PlaceButtons(const Measures& m, int x) {
  Place(plat::ui::IDOK, x, 8, m.B, m.Oh + 8);
  Place(plat::ui::IDCANCEL, x, m.Oh + 24, m.B, m.Oh + 8);
  Place(previewId_, x, 2 * m.Oh + 44, m.B, m.Ch);
  return 2 * m.Oh + 44 + m.Ch;
}

void CZelCorrectionDlg::PlaceRow(const Row& r, const Measures& m, int markX, int markY, int labelY, int sliderY) {
  Place(r.minus, markX, markY, m.Mw, m.Mh);
  // The plus sign ends flush with the slider: with L 60, S 200 and Mw 20 the slider spans 68 to
  // 268 and the sign 248 to 268.
  Place(r.plus, m.L + m.S - m.Mw + 8, markY, m.Mw, m.Mh);
  Place(r.label, 8, labelY, m.L, m.Lh);
  Place(r.slider, m.L + 8, sliderY, m.S, kSliderHeight);
}

// ---- hue and chroma

CZelColorDlg::CZelColorDlg(const ZelColorInfo& i)
    : CZelCorrectionDlg(dlgsec::Color, i.owner, preview::Colour,
                        {{IdHue, IdHueLabel, "Hue", 2215, 2216},
                         {IdChroma, IdChromaLabel, "Chorma", 2217, 2218},
                         {IdBrightness, IdBrightnessLabel, "Brightness", 2211, 2212, false}},
                        IdPreview, {i.hue, i.chroma, i.brightness}, i.preview) {
  // The base class's template covers the rows and buttons alone, so the two bars are added here.
  addItem({correction_dlg::Ctl::Custom, IdUpperBar, "", {}, 0, correction_dlg::makeHueBar});
  addItem({correction_dlg::Ctl::Custom, IdLowerBar, "", {}, 0, correction_dlg::makeHueBar});
}

CZelHueBar* CZelColorDlg::UpperBar() const { return GetDlgItem<CZelHueBar>(IdUpperBar); }
CZelHueBar* CZelColorDlg::LowerBar() const { return GetDlgItem<CZelHueBar>(IdLowerBar); }

bool CZelColorDlg::OnInitDialog() {
  // Both bars start from the same values, including the brightness that has no visible slider.
  // Moving changes the lower one alone, so the upper one keeps the opening colours for comparison.
  for (CZelHueBar* bar : {UpperBar(), LowerBar()}) {
    bar->SetMaxima(specs_[0].maximum, specs_[1].maximum, specs_[2].maximum);
    bar->SetValues(specs_[0].value, specs_[1].value, specs_[2].value);
    bar->Load(kHueStripResource);
  }
  return CZelCorrectionDlg::OnInitDialog();
}

// The row numbers follow the order of the rows in the constructor; reordering them there would
// send a value to the wrong setter.
void CZelColorDlg::Moving(size_t row, int32_t position) {
  CZelHueBar* bar = LowerBar();
  if (row == 0) bar->SetHue(position);
  else if (row == 1) bar->SetChroma(position);
  else bar->SetBrightness(position);
  // Painting at once, rather than queueing an update, lets the bar keep up with a drag.
  bar->repaint();
}

// Each maximum precedes its value, and the hidden brightness is sent as well, so the block always
// has six words.
std::vector<uint8_t> CZelColorDlg::PreviewValues() const {
  return PreviewWords({specs_[0].maximum, specs_[0].value, specs_[1].maximum, specs_[1].value, specs_[2].maximum,
                       specs_[2].value});
}

void CZelColorDlg::LayOut() {
  const Measures m = Measure(20);
  PlaceRow(rows_[0], m, m.L + 24, 4, m.Mh + 12, m.Mh + 4);
  // The second row starts below the first row's label or its slider, whichever reaches lower. With
  // Lh and Mh at 16 both give 52; at 20 the label side wins with 60 against 56.
  const int y = std::max(m.Lh + m.Mh + 20, m.Mh + 4 + kSliderHeight);
  PlaceRow(rows_[1], m, m.L + 16, y, y + m.Mh + 8, y + m.Mh);
  const int x = m.L + m.S + 24;
  const int checkBottom = PlaceButtons(m, x);
  const int t = 12 + std::min(y + m.Mh + 32, checkBottom);
  Place(IdUpperBar, 8, t, x + m.B - 8, m.Lh);
  Place(IdLowerBar, 8, t + m.Lh + 8, x + m.B - 8, m.Lh);
  SetClientSize(x + m.B + 8, t + 2 * m.Lh + 16);
  MoveToTopLeftOf(plat::ui::widgetOf(owner_));
}

// ---- brightness and contrast

CZelContrastDlg::CZelContrastDlg(const ZelContrastInfo& i)
    : CZelCorrectionDlg(dlgsec::Contrast, i.owner, preview::Contrast,
                        {{IdBrightness, IdBrightnessLabel, "Brightness", 2215, 2216},
                         {IdContrast, IdContrastLabel, "Contrast", 2217, 2218}},
                        IdPreview, {i.brightness, i.contrast, i.third, i.fourth, i.fifth}, i.preview) {}

// The last three pairs have no sliders here, so they go out with the values the caller passed in.
std::vector<uint8_t> CZelContrastDlg::PreviewValues() const {
  // The page view takes the pairs as the tone levels in their order:
  // brightness, contrast, then the third, fourth and fifth values.
  return PreviewWords({specs_[0].maximum, specs_[0].value, specs_[1].maximum, specs_[1].value, specs_[2].maximum,
                       specs_[2].value, specs_[3].maximum, specs_[3].value, specs_[4].maximum, specs_[4].value});
}

void CZelContrastDlg::LayOut() {
  const Measures m = Measure(20);
  PlaceRow(rows_[0], m, m.L + 16, 2, m.Mh + 10, m.Mh + 2);
  const int y = std::max(m.Lh + m.Mh + 18, m.Mh + 2 + kSliderHeight);
  PlaceRow(rows_[1], m, m.L + 16, y, y + m.Mh + 8, y + m.Mh);
  const int x = m.L + m.S + 24;
  const int checkBottom = PlaceButtons(m, x);
  // The taller column sets the height: y + m.Mh is the top of the second slider, 32 its height and
  // 16 the margin. With Lh, Mh and Oh at 16 and Ch at 20 that is 114 against 104 for the buttons.
  SetClientSize(x + m.B + 8, std::max(y + m.Mh + 32 + 16, checkBottom + 8));
  MoveToTopLeftOf(plat::ui::widgetOf(owner_));
}

// ---- edge enhancement and noise removal

CZelEdgeDlg::CZelEdgeDlg(const ZelEdgeInfo& i)
    : CZelCorrectionDlg(dlgsec::Edge, i.owner, preview::Edge, {{IdEdge, IdLabel, "Edge", 2213, 2214}}, IdPreview,
                        {i.edge}, i.preview),
      kind_(i.kind) {}

// The block is the kind and then the value, without a maximum.
std::vector<uint8_t> CZelEdgeDlg::PreviewValues() const { return PreviewWords({kind_, specs_[0].value}); }

void CZelEdgeDlg::LayOut() {
  const Measures m = Measure(20);
  PlaceRow(rows_[0], m, m.L + 16, 8, m.Mh + 16, m.Mh + 8);
  const int x = m.L + m.S + 24;
  // PlaceButtons does its placing while this argument is evaluated, and its result gives the
  // height.
  SetClientSize(x + m.B + 8, PlaceButtons(m, x) + 8);
  MoveToTopLeftOf(plat::ui::widgetOf(owner_));
}

CZelNoiseDlg::CZelNoiseDlg(const ZelNoiseInfo& i)
    : CZelCorrectionDlg(dlgsec::MedianFilter, i.owner, preview::Noise, {{IdNoise, IdLabel, "Noize", 2213, 2214}},
                        IdPreview, {i.noise}, i.preview) {}

std::vector<uint8_t> CZelNoiseDlg::PreviewValues() const { return PreviewWords({specs_[0].value}); }

void CZelNoiseDlg::LayOut() {
  const Measures m = Measure(19);
  PlaceRow(rows_[0], m, m.L + 16, 8, m.Mh + 16, m.Mh + 8);
  // The slider ends at L + S + 8, so the buttons stand 8 pixels from it, where the other
  // correction dialogs leave 16.
  const int x = m.L + m.S + 16;
  SetClientSize(x + m.B + 8, PlaceButtons(m, x) + 8);
  MoveToTopLeftOf(plat::ui::widgetOf(owner_));
}

}  // namespace zelmain
