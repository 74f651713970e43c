// The environment property dialog.
#include "env_dlg.h"

#include <QComboBox>

#include <algorithm>
#include <iterator>

#include "dialog_texts.h"

namespace zelmain {

namespace env_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;
using D = CZelEnvPropertyDlg;

// Lets the user edit the environment record: five check boxes and a ruler unit. info_ is the
// working copy between the caller's record and the controls, and ExchangeEnvInfo moves data both
// ways, touching the controls only once open_ is set. The caller loads the record before DoModal,
// OnInitDialog replays it into the controls, OnOK reads them back into info_, and the caller then
// fetches the result. The template carries no texts or positions; OnInitDialog sets the texts
// first, because LayOut measures them.
plat::ui::DialogTemplate dialogTemplate() {
  return {{},
          {{Ctl::GroupBox, D::IdThumbGroup, ""},
           {Ctl::AutoCheckBox, D::IdThumbImages, "", {}, ws::TabStop},
           {Ctl::AutoCheckBox, D::IdThumbAnnotations, "", {}, ws::TabStop},
           {Ctl::GroupBox, D::IdPageGroup, ""},
           {Ctl::AutoCheckBox, D::IdContinuous, "", {}, ws::TabStop | ws::Hidden},
           {Ctl::AutoCheckBox, D::IdGrayScale, "", {}, ws::TabStop},
           {Ctl::AutoCheckBox, D::IdQuality, "", {}, ws::TabStop},
           {Ctl::GroupBox, D::IdRulerGroup, ""},
           {Ctl::LText, D::IdUnitLabel, ""},
           {Ctl::ComboBox, D::IdUnits, "", {}, ws::TabStop | plat::ui::cbs::DropDownList},
           {Ctl::DefPushButton, plat::ui::IDOK, "", {}, ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "", {}, ws::TabStop}}};
}

// The check boxes in the order of the record's first five values.
constexpr int kBoxes[] = {D::IdThumbImages, D::IdThumbAnnotations, D::IdContinuous, D::IdGrayScale, D::IdQuality};

// box is an index into kBoxes, so both arrays must keep the same order: box 2 is IdContinuous
// there and continuous here. An index past 4 is out of range.
int32_t* valueOf(ZelEnvInfo& r, size_t box) {
  int32_t* values[] = {&r.thumbImages, &r.thumbAnnotations, &r.continuous, &r.grayScale, &r.quality};
  return values[box];
}

}  // namespace env_dlg

CZelEnvPropertyDlg::CZelEnvPropertyDlg() : CZelDialog(dlgsec::Environment, env_dlg::dialogTemplate()) {}

void CZelEnvPropertyDlg::ExchangeEnvInfo(ZelEnvInfo& r, int direction) {
  if (direction == 1) {
    info_ = r;
    // Before OnInitDialog there are no controls to fill, so storing the record is enough.
    if (!open_) return;
    for (size_t i = 0; i < std::size(env_dlg::kBoxes); ++i)
      CheckDlgButton(env_dlg::kBoxes[i], *env_dlg::valueOf(info_, i) ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
    // The selection is cleared first, so a unit the list does not have leaves the box empty
    // instead of showing a wrong one.
    SetCurSel(IdUnits, -1);
    for (int i = 0; i < GetCount(IdUnits); ++i)
      if (GetItemData(IdUnits, i) == info_.rulerUnit) {
        SetCurSel(IdUnits, i);
        break;
      }
    return;
  }
  if (open_) {
    for (size_t i = 0; i < std::size(env_dlg::kBoxes); ++i)
      *env_dlg::valueOf(info_, i) = IsDlgButtonChecked(env_dlg::kBoxes[i]) == plat::ui::BST_CHECKED ? 1 : 0;
    const int unit = GetCurSel(IdUnits);
    // No unit chosen (the record named none the list has): the record's stays.
    if (unit >= 0) info_.rulerUnit = int32_t(GetItemData(IdUnits, unit));
  }
  // The record is replaced as a whole except for runMode, which keeps what the caller's record
  // holds at this moment.
  const int32_t runMode = r.runMode;
  r = info_;
  r.runMode = runMode;
}

bool CZelEnvPropertyDlg::OnInitDialog() {
  SetCaptionText();
  SetTexts({{IdThumbGroup, "PageList"}, {IdThumbImages, "VisibleThumbnailImage"},
            {IdThumbAnnotations, "VisibleAnnotation"}, {IdPageGroup, "PageImage"},
            {IdContinuous, "ScrollOfContinualPage"}, {IdGrayScale, "Grayscale"}, {IdQuality, "Quality"},
            {IdRulerGroup, "Ruler"}, {IdUnitLabel, "UnitType", IdUnits}});
  ResetContent(IdUnits);
  const std::pair<int, const char*> units[] = {{0, "UnitIsMiliMeter"}, {1, "UnitIsInch"}, {2, "UnitIsPixel"}};
  // The unit's number is stored as item data, and ExchangeEnvInfo searches by it, not by list
  // position: rulerUnit 1 selects the inch entry.
  for (const auto& [data, key] : units) SetItemData(IdUnits, AddString(IdUnits, Text(key)), data);
  SetTexts({{plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"}});
  // Set after the unit list is filled and before the exchange, which would otherwise return
  // without touching the controls.
  open_ = true;
  ZelEnvInfo in = info_;
  ExchangeEnvInfo(in, 1);
  // The template creates this box with ws::Hidden, so it has to be shown explicitly.
  ShowDlgItem(IdContinuous, true);
  LayOut();
  return true;
}

void CZelEnvPropertyDlg::OnOK() {
  ZelEnvInfo out = info_;
  // Called for its effect on info_, which takes over the state of the controls; the local copy is
  // then dropped.
  ExchangeEnvInfo(out, 0);
  EndDialog(plat::ui::IDOK);
}

void CZelEnvPropertyDlg::LayOut() {
  const int t = TextExtent(IdUnitLabel).cy;
  auto e = [this](int id) { return CheckExtent(GetDlgItem(id)); };
  const Extent e75 = e(IdThumbImages), e76 = e(IdThumbAnnotations), e80 = e(IdContinuous), e85 = e(IdGrayScale),
               e87 = e(IdQuality);
  auto* units = GetDlgItem<QComboBox>(IdUnits);
  const Extent k = GetComboExtent(units, -1), kd = GetComboExtent(units, 0);
  const Extent ok = ButtonExtent(GetDlgItem(plat::ui::IDOK), kTenX), cancel = ButtonExtent(GetDlgItem(plat::ui::IDCANCEL), kTenX);
  const int b = std::max(ok.cx, cancel.cx), bh = ok.cy;
  const int label = TextExtent(IdUnitLabel).cx;
  // The group width g is the widest need of the three groups and the button pair. With needs of
  // 160, 180 and 130 and buttons 80 wide, 2 * 80 + 30 = 190 wins and the client width d is 220.
  // Each button is centred in its half of 110, which puts OK at 15 and Cancel at 125.
  const int g = std::max({std::max({TextExtent(IdThumbGroup).cx, e75.cx, e76.cx}) + 10,
                          std::max({TextExtent(IdPageGroup).cx, e80.cx, e85.cx, e87.cx}) + 20,
                          std::max(TextExtent(IdRulerGroup).cx, label + k.cx) + 10, 2 * b + 30});
  const int d = g + 30;
  const int h = 2 * e75.cy + e76.cy + e80.cy + e85.cy + e87.cy + 3 * t + bh + 102;
  Place(IdThumbImages, 20, t + 10, e75.cx, e75.cy);
  const int y1 = t + e75.cy + 15;
  Place(IdThumbAnnotations, 20, y1, e76.cx, e76.cy);
  const int y2 = y1 + e76.cy;
  // Placed after its contents because its height depends on them: from 5 with height y2 it ends at
  // y2 + 5, leaving a gap of 5 before the page group at y2 + 10.
  Place(IdThumbGroup, 10, 5, g, y2);
  const int y4 = y2 + t + 15;
  Place(IdContinuous, 20, y4, e80.cx, e80.cy);
  Place(IdGrayScale, 20, y4 + e80.cy + 5, e85.cx, e85.cy);
  const int y5 = y4 + e80.cy + e85.cy + 10;
  Place(IdQuality, 20, y5, e87.cx, e87.cy);
  const int y6 = y5 + e87.cy;
  Place(IdPageGroup, 10, y2 + 10, g, (y6 + 5) - (y2 + 10));
  const int y8 = y6 + t + 20;
  Place(IdUnitLabel, 20, y8, label, t);
  FitComboItemHeights(units);
  PlaceCombo(IdUnits, label + 20, y8 - 2, k.cx, k.cy, kd.cy);
  const int y9 = y8 + k.cy + 8;
  Place(IdRulerGroup, 10, y6 + 10, g, y9 - (y6 + 10));
  Place(plat::ui::IDOK, (d / 2 - b) / 2, y9 + 15, b, bh);
  Place(plat::ui::IDCANCEL, d / 2 + (d / 2 - b) / 2, y9 + 15, b, bh);
  // h counts the first check box's height twice, in place of the unit list's, so it differs from
  // the buttons' real bottom margin by e75.cy - k.cy + 9. With heights 17 and 24 h is 2 larger and
  // is used; with 17 and 30 the real bottom is 4 lower, and the maximum keeps the buttons from
  // being cut off.
  SetClientSize(d, std::max(h, y9 + 15 + bh + 10));
}

}  // namespace zelmain
