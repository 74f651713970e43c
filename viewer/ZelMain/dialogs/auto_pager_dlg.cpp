// The automatic page-turner and version dialogs.
#include "auto_pager_dlg.h"

#include <plat/ui/screen.h>
#include <plat/ui/scroll_bar.h>

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <cstdio>

#include "dialog_texts.h"

namespace zelmain {

namespace auto_pager_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;

// Lets the user pick a page-turning interval, held in tenths of a second, on a slider between two
// limits, and builds the version box. The constructor ties the slider to speed_, OnInitDialog
// fills in texts and range and then lays the controls out, and OnOK takes the final position.
// Captions come from the dialog texts, so the template leaves them empty.
plat::ui::DialogTemplate pagerTemplate() {
  using D = CZelAutoPagerDlg;
  return {{},
          {{Ctl::LText, D::IdMinimum, ""},
           {Ctl::LText, D::IdMaximum, ""},
           {Ctl::LText, D::IdLabel, ""},
           {Ctl::Custom, D::IdSlider, "", {}, ws::TabStop, plat::ui::makeControl<plat::ui::Trackbar>},
           {Ctl::DefPushButton, plat::ui::IDOK, "", {}, ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "", {}, ws::TabStop}}};
}

}  // namespace auto_pager_dlg

std::string SecondsText(int32_t tenths) {
  char text[48];
  // The value is in tenths: 15 gives "1.5 sec".
  std::snprintf(text, sizeof text, "%0.1f sec", tenths * 0.1);
  return text;
}

CZelAutoPagerDlg::CZelAutoPagerDlg(int32_t minimum, int32_t maximum, int32_t speed)
    : CZelDialog(dlgsec::AutoPager, auto_pager_dlg::pagerTemplate()),
      minimum_(minimum),
      maximum_(maximum),
      speed_(speed),
      slider_(GetDlgItem<plat::ui::Trackbar>(IdSlider), [](int32_t p) { return SecondsText(p); },
              [this](int, int32_t position, bool acts) {
                // Only positions reported with the flag set are taken over while the slider moves;
                // OnOK reads the slider itself, so the last position counts in any case.
                if (acts) speed_ = position;
              }) {}

bool CZelAutoPagerDlg::OnInitDialog() {
  SetCaptionText();
  SetTexts({{plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"}, {IdLabel, "Speed"}});
  SetDlgItemText(IdMinimum, SecondsText(minimum_));
  SetDlgItemText(IdMaximum, SecondsText(maximum_));
  // A fifth of the maximum, but at least 1: a maximum of 50 gives 10, while 3 would come out as 0.
  slider_.SetUp(minimum_, maximum_, std::max(maximum_ / 5, 1), speed_);
  slider_.Slider()->setPageSize(2);
  // The layout measures the controls' texts, so it must follow the calls that set them.
  LayOut();
  return true;
}

void CZelAutoPagerDlg::OnOK() {
  speed_ = slider_.Slider()->pos();
  EndDialog(plat::ui::IDOK);
}

void CZelAutoPagerDlg::LayOut() {
  const Extent t = TextExtent(IdLabel);
  // The slider has no text to measure, so a sample text gives its width.
  const int s = TextExtent(IdSlider, kTwentyX).cx;
  const int h = TextExtent(IdMinimum).cy;
  const int n = TextExtent(IdMaximum).cx;
  const Extent ok = TextExtent(plat::ui::IDOK), cancel = TextExtent(plat::ui::IDCANCEL), ten = TextExtent(plat::ui::IDOK, kTenX);
  // Both buttons get the width of the wider caption, and no less than that of the sample text.
  const int a = std::max({ok.cx, cancel.cx, ten.cx}), bh = ok.cy + 8;
  // Wide enough for the title whole in the window manager's title bar, the
  // slider's row in the middle.
  const int row = t.cx + s + 20;
  // The widest of the slider row, the two buttons and the title bar decides. With a label of 40, a
  // slider of 160, buttons of 70 and a title bar of 260 these are 220, 164 and 260, so the row
  // starts at x = 20.
  const int w = std::max({row, 2 * a + 24, plat::ui::titleBarWidth(windowTitle().toStdString())});
  const int x = (w - row) / 2;
  Place(IdMinimum, x + t.cx + 10, 8, TextExtent(IdMinimum).cx, h);
  // The maximum's text ends at x + t.cx + s + 10, exactly the slider's right edge.
  Place(IdMaximum, x + t.cx + s - n + 10, 8, n, h);
  Place(IdLabel, x + 8, h + 24, t.cx, t.cy);
  Place(IdSlider, x + t.cx + 8, h + 10, s + 2, t.cy + 22);
  // Each button is centred in its own half. In an odd width the right half takes the extra pixel:
  // 261 splits into 130 and 131.
  const int y = h + t.cy + 44, half = w / 2;
  Place(plat::ui::IDOK, (half - a) / 2, y, a, bh);
  Place(plat::ui::IDCANCEL, half + (w - half - a) / 2, y, a, bh);
  SetClientSize(w, y + bh + 8);
}

// ---- the version dialog

std::unique_ptr<plat::ui::AboutBox> MakeVersionDialog(QWidget* parent) {
  const auto text = [](std::string_view key) { return DialogText(dlgsec::Version, key); };
  // Missing keys leave empty lines; the line breaks stay.
  std::string information;
  for (const char* key : {"Information_1", "Information_2", "Information_3", "Information_4"})
    information += text(key) + "\n";
  // The box is only built here; the caller owns it and has to show it.
  auto box = std::make_unique<plat::ui::AboutBox>(
      std::vector<plat::ui::AboutBox::Text>{
          {kVersionTop, text("TopInfomation") + "  " + text("Version") + "\n\n" + text("Copyright")},
          {kVersionInformation, information}},
      QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation), kVersionIcon, parent);
  box->setCaption(text("Caption"));
  box->setOkText(text("OkButton"));
  return box;
}

}  // namespace zelmain
