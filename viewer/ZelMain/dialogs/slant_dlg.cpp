// The slant dialog.
#include "slant_dlg.h"

#include <plat/ui/metrics.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/page_correction.h>

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dialog_texts.h"

namespace zelmain {

namespace slant_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;
namespace m = plat::ui::metrics;
using D = CZelSlantDlg;

plat::ui::DialogTemplate dialogTemplate() {
  return {{},
          {{Ctl::LText, D::IdMinus, "-"},
           {Ctl::LText, D::IdPlus, "+"},
           {Ctl::LText, D::IdLabel, ""},
           {Ctl::Custom, D::IdSlider, "", {}, ws::TabStop, plat::ui::makeControl<plat::ui::Trackbar>},
           {Ctl::DefPushButton, plat::ui::IDOK, "", {}, ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "", {}, ws::TabStop},
           {Ctl::PushButton, D::IdAuto, "", {}, ws::TabStop},
           {Ctl::AutoCheckBox, D::IdPreview, "", {}, ws::TabStop}}};
}

std::string degrees(int32_t tenths) {
  char text[32];
  std::snprintf(text, sizeof text, "%0.1f", tenths * 0.1);
  return text;
}

}  // namespace slant_dlg

int32_t SlantTenths(double degrees) {
  const double v = std::round(degrees * 10);  // halves away from zero
  return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

bool CZelSlantDlg::CheckArgs(const ZelSlantInfo& i) { return i.image && i.page != 0 && i.previewWindow != 0; }

CZelSlantDlg::CZelSlantDlg(const ZelSlantInfo& i)
    : CZelDialog(dlgsec::AutoSlant, slant_dlg::dialogTemplate()),
      image_(i.image),
      page_(i.page),
      previewWindow_(i.previewWindow),
      angle_(i.angle),
      minimum_(i.minimum),
      maximum_(i.maximum),
      step_(i.step),
      preview_(i.preview != 0),
      slider_(GetDlgItem<plat::ui::Trackbar>(IdSlider),
              [this](int32_t p) { return moved_ ? slant_dlg::degrees(p) : std::to_string(p); },
              [this](int, int32_t position, bool acts) {
                if (!acts || position == angle_) return;
                angle_ = position;
                if (preview_) SendPreview();
              }) {}

void CZelSlantDlg::SendPreview() {
  if (!previewWindow_) return;
  const double tenths = angle_;
  SendCorrectionPreview(previewWindow_, preview::Slant, &tenths, sizeof tenths);
}

void CZelSlantDlg::EndPreview() {
  if (previewWindow_) SendCorrectionPreview(previewWindow_, preview::End, nullptr, 0);
}

bool CZelSlantDlg::OnInitDialog() {
  CheckDlgButton(IdPreview, preview_ ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
  SetCaptionText();
  SetTexts({{IdLabel, "Angle"}, {plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"},
            {IdAuto, "AutoSlantButton"}, {IdPreview, "PreView"}});
  slider_.SetUp(minimum_, maximum_, step_, angle_);
  // The tip shows whole tenths at the start; every move shows degrees.
  moved_ = true;
  onClicked(IdPreview, [this] {
    preview_ = IsDlgButtonChecked(IdPreview) == plat::ui::BST_CHECKED;
    if (preview_) SendPreview();
    else EndPreview();
  });
  onClicked(IdAuto, [this] { OnAutoSlant(); });
  if (preview_) SendPreview();
  LayOut();
  return true;
}

void CZelSlantDlg::OnAutoSlant() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  double degrees = 0;
  const bool found = image_ && ZelILDetectionSlantAngle(image_, page_, &degrees, nullptr) == 0;
  QApplication::restoreOverrideCursor();
  if (!found) return;
  const int32_t v = SlantTenths(degrees);
  if (v == angle_) return;
  slider_.Slider()->setPos(v);
  slider_.Slider()->setToolTip(QString::number(v));
  angle_ = v;
  if (preview_) SendPreview();
}

void CZelSlantDlg::OnOK() {
  preview_ = IsDlgButtonChecked(IdPreview) == plat::ui::BST_CHECKED;
  EndDialog(plat::ui::IDOK);
}

void CZelSlantDlg::LayOut() {
  namespace m = slant_dlg::m;
  const Extent l = TextExtent(IdLabel), mm = TextExtent(IdPlus, "XX"), s = TextExtent(IdSlider, kTwentyX);
  TextExtent(IdMinus);
  const Extent ok = TextExtent(plat::ui::IDOK), cancel = TextExtent(plat::ui::IDCANCEL), automatic = TextExtent(IdAuto);
  const Extent check = TextExtent(IdPreview);
  const int b = ok.cy;
  int a = std::max({ok.cx, cancel.cx, automatic.cx + TextExtent(IdAuto, "XXXX").cx}) + 8;
  int f = check.cx + 16;
  if (f < a) f = a;
  else a = f;
  const int ch = std::max(check.cy, m::systemMetric(m::SM_CYSMSIZE) + 4);
  Place(IdMinus, l.cx + 16, 8, mm.cx, mm.cy);
  Place(IdPlus, s.cx + l.cx - mm.cx + 8, 8, mm.cx, mm.cy);
  Place(IdLabel, 8, mm.cy + 16, l.cx, l.cy);
  Place(IdSlider, l.cx + 8, mm.cy + 8, s.cx, 32);
  const int x = l.cx + s.cx + 24;
  Place(plat::ui::IDOK, x, 8, a, b + 8);
  Place(plat::ui::IDCANCEL, x, b + 24, a, b + 8);
  Place(IdAuto, x, 2 * b + 44, a, b + 8);
  Place(IdPreview, x, 3 * b + 64, f, ch);
  SetClientSize(std::max(x + a, x + f) + 8, 3 * b + 64 + ch + 8);
  MoveToTopLeftOf(plat::ui::widgetOf(previewWindow_));
}

}  // namespace zelmain
