// The black-and-white conversion dialog.
#include "mono_dlg.h"

#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/window_handle.h>

#include <QComboBox>

#include <algorithm>

#include "correction_dlg.h"
#include "dialog_texts.h"

namespace zelmain {

namespace mono_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;
namespace m = plat::ui::metrics;
using D = CZelMonoDlg;

// Apart from the minus and plus signs the controls start without text or place: OnInitDialog fills
// in the texts and LayOut the positions. Each radio button opens a group of its own, so checking
// one does not clear the others; MethodClicked does that.
plat::ui::DialogTemplate dialogTemplate() {
  return {{},
          {{Ctl::GroupBox, D::IdThresholdGroup, ""},
           {Ctl::AutoRadioButton, D::IdThreshold, "", {}, ws::TabStop | ws::Group},
           {Ctl::LText, D::IdSliderLabel, ""},
           {Ctl::LText, D::IdMinus, "-"},
           {Ctl::LText, D::IdPlus, "+"},
           {Ctl::Custom, D::IdSlider, "", {}, ws::TabStop, plat::ui::makeControl<plat::ui::Trackbar>},
           {Ctl::GroupBox, D::IdDitherGroup, ""},
           {Ctl::AutoRadioButton, D::IdDither, "", {}, ws::TabStop | ws::Group},
           {Ctl::LText, D::IdPatternLabel, ""},
           {Ctl::ComboBox, D::IdPatterns, "", {}, ws::TabStop | plat::ui::cbs::DropDownList},
           {Ctl::AutoRadioButton, D::IdError, "", {}, ws::TabStop | ws::Group},
           {Ctl::GroupBox, D::IdErrorGroup, "", {}, ws::Hidden},
           {Ctl::LText, D::IdModeLabel, "", {}, ws::Hidden},
           {Ctl::ComboBox, D::IdModes, "", {}, ws::TabStop | ws::Hidden | plat::ui::cbs::DropDownList},
           {Ctl::DefPushButton, plat::ui::IDOK, "", {}, ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "", {}, ws::TabStop},
           {Ctl::AutoCheckBox, D::IdPreview, "", {}, ws::TabStop}}};
}

}  // namespace mono_dlg

// The base class comes first, so the trackbar exists by the time the slider member looks it up.
// The callback drops repeated positions, so a preview goes out only when the position differs from
// the one held in info_.
CZelMonoDlg::CZelMonoDlg()
    : CZelDialog(dlgsec::Mono, mono_dlg::dialogTemplate()),
      slider_(GetDlgItem<plat::ui::Trackbar>(IdSlider), [this](int32_t p) { return TipValue(p); },
              [this](int, int32_t position, bool acts) {
                if (!acts || position == info_.position) return;
                info_.position = position;
                if (info_.preview) SendPreview();
              }) {}

// With a maximum of 100, position 70 reads 20 and position 30 reads -20.
std::string CZelMonoDlg::TipValue(int32_t position) const { return std::to_string(position - info_.maximum / 2); }

// Direction 1 carries the record into the dialog, any other value carries the dialog into the
// record. While the controls are not yet set up only info_ takes part, and OnInitDialog passes it
// on to them later.
void CZelMonoDlg::ExchangeMonoInfo(ZelMonoInfo& r, int direction) {
  using plat::ui::BST_CHECKED;
  using plat::ui::BST_UNCHECKED;
  if (direction == 1) {
    info_ = r;
    if (!open_) return;
    CheckDlgButton(IdThreshold, r.method == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IdDither, r.method == 1 ? BST_CHECKED : BST_UNCHECKED);
    // A method other than 0 and 1 shows as error diffusion, and is read back as 2.
    CheckDlgButton(IdError, r.method != 0 && r.method != 1 ? BST_CHECKED : BST_UNCHECKED);
    slider_.SetUp(r.minimum, r.maximum, r.step, r.position);
    auto select = [this](int id, int32_t data) {
      // The selection is cleared first, so a number that no item carries leaves the list without a
      // selection rather than with the previous one.
      SetCurSel(id, -1);
      for (int i = 0; i < GetCount(id); ++i)
        if (GetItemData(id, i) == data) {
          SetCurSel(id, i);
          break;
        }
    };
    select(IdPatterns, r.pattern);
    select(IdModes, r.mode);
    CheckDlgButton(IdPreview, r.preview ? BST_CHECKED : BST_UNCHECKED);
    UpdateEnables();
    return;
  }
  // Reading the controls also refreshes info_. SendPreview, MethodClicked and the list handlers
  // rely on this and ignore the record they pass.
  if (open_) {
    info_.method = IsDlgButtonChecked(IdThreshold) == BST_CHECKED ? 0 : IsDlgButtonChecked(IdDither) == BST_CHECKED ? 1 : 2;
    info_.position = slider_.Slider()->pos();
    const int pattern = GetCurSel(IdPatterns);
    // An empty selection is stored as -1, which select turns back into no selection.
    info_.pattern = pattern < 0 ? -1 : int32_t(GetItemData(IdPatterns, pattern));
    // The error-diffusion list offers no modes: the mode the record came
    // with stays, so that the conversion gets one it knows.
    const int mode = GetCurSel(IdModes);
    if (mode >= 0) info_.mode = int32_t(GetItemData(IdModes, mode));
    info_.preview = IsDlgButtonChecked(IdPreview) == BST_CHECKED ? 1 : 0;
  }
  // Only what the user can change is written back; the record's range, step and preview window
  // stay as the caller has them.
  r.method = info_.method;
  r.pattern = info_.pattern;
  r.mode = info_.mode;
  r.position = info_.position;
  r.preview = info_.preview;
}

// Reads the radio buttons and not info_, so it must run after they have been set. Each method's
// labels and inputs are usable only while that method is chosen.
void CZelMonoDlg::UpdateEnables() {
  const bool threshold = IsDlgButtonChecked(IdThreshold) == plat::ui::BST_CHECKED;
  const bool dither = IsDlgButtonChecked(IdDither) == plat::ui::BST_CHECKED;
  const bool error = IsDlgButtonChecked(IdError) == plat::ui::BST_CHECKED;
  for (int id : {int(IdSliderLabel), int(IdSlider), int(IdMinus), int(IdPlus)}) EnableDlgItem(id, threshold);
  for (int id : {int(IdPatternLabel), int(IdPatterns)}) EnableDlgItem(id, dither);
  for (int id : {int(IdModeLabel), int(IdModes)}) EnableDlgItem(id, error);
}

// Sends nothing without a preview window. The exchange brings info_ up to date with the controls,
// and the block is then built from info_, not from the local copy.
void CZelMonoDlg::SendPreview() {
  if (!info_.previewWindow) return;
  ZelMonoInfo out = info_;
  ExchangeMonoInfo(out, 0);
  // The receiver gets the numbers by position, so their order is part of the message: method,
  // pattern, mode, maximum, position.
  const std::vector<uint8_t> block = PreviewWords({info_.method, info_.pattern, info_.mode, info_.maximum, info_.position});
  SendCorrectionPreview(info_.previewWindow, preview::Mono, block.data(), block.size());
}

void CZelMonoDlg::EndPreview() {
  if (info_.previewWindow) SendCorrectionPreview(info_.previewWindow, preview::End, nullptr, 0);
}

// Decides by info_.preview, so the controls have to be exchanged before it is called; otherwise a
// click on the preview box would act on its former state.
void CZelMonoDlg::SendOrEnd() {
  if (info_.preview) SendPreview();
  else EndPreview();
}

// The buttons are set first because both the exchange and UpdateEnables read the method from them.
void CZelMonoDlg::MethodClicked(int id) {
  for (int other : {int(IdThreshold), int(IdDither), int(IdError)})
    CheckDlgButton(other, other == id ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
  ZelMonoInfo out = info_;
  ExchangeMonoInfo(out, 0);
  UpdateEnables();
  SendOrEnd();
}

bool CZelMonoDlg::OnInitDialog() {
  SetCaptionText();
  SetTexts({{IdThreshold, "SimpleMono"}, {IdSliderLabel, "Threshold"}, {IdDither, "DithMono"},
            {IdPatternLabel, "DithPattern", IdPatterns}, {IdError, "ErrDithMono"}});
  // The list is filled before the exchange below, which finds the record's pattern among the item
  // data; an empty list would leave nothing selected.
  ResetContent(IdPatterns);
  const std::pair<int, const char*> patterns[] = {{0, "DithPattern44"}, {1, "DithPattern44Halftone"}, {2, "DithPattern88Halftone"}};
  for (const auto& [data, key] : patterns) SetItemData(IdPatterns, AddString(IdPatterns, Text(key)), data);
  SetTexts({{plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"}, {IdPreview, "PreView"}});
  // Has to be set before the exchange, which otherwise stores the record and returns without
  // touching the controls.
  open_ = true;
  ZelMonoInfo in = info_;
  ExchangeMonoInfo(in, 1);
  // The handlers are attached after the controls have taken over the record, so they answer to
  // later changes.
  for (int id : {int(IdThreshold), int(IdDither), int(IdError)}) onClicked(id, [this, id] { MethodClicked(id); });
  for (int id : {int(IdPatterns), int(IdModes)})
    onCommand(id, plat::ui::cbn::SelChange, [this] {
      ZelMonoInfo out = info_;
      ExchangeMonoInfo(out, 0);
      UpdateEnables();
      SendOrEnd();
    });
  onClicked(IdPreview, [this] {
    ZelMonoInfo out = info_;
    ExchangeMonoInfo(out, 0);
    SendOrEnd();
  });
  LayOut();
  // A record that comes with the preview switched on is shown converted at once, without waiting
  // for a first change.
  if (info_.preview) SendPreview();
  return true;
}

// The last state of the controls is taken into info_ before the dialog ends.
void CZelMonoDlg::OnOK() {
  ZelMonoInfo out = info_;
  ExchangeMonoInfo(out, 0);
  EndDialog(plat::ui::IDOK);
}

// Measures all texts in the dialog's font first and derives every place from them, so longer texts
// or a larger font widen the groups and move the buttons. Rows are spaced in multiples of the
// radio buttons' text heights.
void CZelMonoDlg::LayOut() {
  namespace m = mono_dlg::m;
  const int cx = m::systemMetric(m::SM_CXSIZE);
  const Extent t2093 = TextExtent(IdThreshold), t2094 = TextExtent(IdDither), t2095 = TextExtent(IdError);
  const Extent t2180 = TextExtent(IdSliderLabel), t2096 = TextExtent(IdPatternLabel), t2097 = TextExtent(IdModeLabel);
  const Extent s20 = TextExtent(IdSlider, kTwentyX);
  const Extent minus = TextExtent(IdMinus), plus = TextExtent(IdPlus);
  const Extent k = GetComboExtent(GetDlgItem<QComboBox>(IdPatterns), -1);
  const Extent kd = GetComboExtent(GetDlgItem<QComboBox>(IdPatterns), 0);
  const Extent k2 = GetComboExtent(GetDlgItem<QComboBox>(IdModes), -1);
  const Extent ok = TextExtent(plat::ui::IDOK), cancel = TextExtent(plat::ui::IDCANCEL), check = TextExtent(IdPreview);
  const int h1 = t2093.cy, h2 = t2094.cy, h3 = t2095.cy;
  const int bw = std::max({ok.cx + 8, cancel.cx + 8, check.cx + TextExtent(IdPreview, "XXX").cx});
  // The groups share the width of the widest row plus 40 for margins. If the threshold radio needs
  // 120 and its label and slider 60 + 140, that row asks for 240.
  const int gw = std::max({std::max(t2093.cx + cx, t2180.cx + s20.cx) + 40, std::max(t2094.cx + cx, t2096.cx + k.cx) + 40,
                           std::max(t2095.cx + cx, t2097.cx + k2.cx) + 40});
  const int needW = std::max({std::max(t2180.cx + s20.cx, t2093.cx) + 40, std::max(t2096.cx + k.cx, t2094.cx) + 40,
                              t2095.cx + 40}) + bw + 50;
  const int needH = 5 * h1 + 4 * h2 + h3 + 70;

  Place(IdThreshold, 20, 5, t2093.cx + cx, h1);
  Place(IdMinus, t2180.cx + 20, h1 + 6, minus.cx, minus.cy);
  Place(IdSlider, t2180.cx + 20, h1 + 6 + minus.cy, s20.cx, t2180.cy + minus.cy + 8);
  Place(IdPlus, t2180.cx + 20 + s20.cx - plus.cx, h1 + 6 + minus.cy - plus.cy, plus.cx, plus.cy);
  Place(IdSliderLabel, 20, h1 + 2 * minus.cy + 10, t2180.cx, t2180.cy);
  Place(IdThresholdGroup, 10, 5, gw, 4 * h1 + 20);
  // With a text height of 16 the threshold group runs from 5 to 89, the dither group starts at y2
  // = 94 and its pattern row at y3 = 125.
  const int y2 = 4 * h1 + 30, y3 = y2 + h2 + 15;
  Place(IdDither, 20, y2, t2094.cx + cx, h2);
  Place(IdPatternLabel, 20, y3, t2096.cx, t2096.cy);
  FitComboItemHeights(GetDlgItem<QComboBox>(IdPatterns));
  PlaceCombo(IdPatterns, t2096.cx + 20, y3 - 2, k.cx, k.cy, kd.cy);
  Place(IdDitherGroup, 10, y2, gw, 3 * h2 + 20);
  Place(IdError, 20, y2 + 3 * h2 + 25, t2095.cx + cx, h3);
  Place(plat::ui::IDOK, gw + 30, 5, bw, ok.cy + 8);
  Place(plat::ui::IDCANCEL, gw + 30, ok.cy + 28, bw, cancel.cy + 8);
  Place(IdPreview, gw + 30, ok.cy + cancel.cy + 51, bw, std::max(check.cy, m::systemMetric(m::SM_CYSMSIZE) + 4));
  // The second width is that of the button column: it starts 30 past the group width and keeps 10
  // free at its right, so the buttons fit even where the row estimate is smaller.
  SetClientSize(std::max(needW, gw + 30 + bw + 10), needH);
  MoveToTopLeftOf(plat::ui::widgetOf(info_.previewWindow));
}

}  // namespace zelmain
