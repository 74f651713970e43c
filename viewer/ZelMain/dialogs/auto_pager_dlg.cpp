// The automatic page-turner and version dialogs.
#include "auto_pager_dlg.h"

#include <plat/ui/scroll_bar.h>

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "dialog_texts.h"

namespace zelmain {

namespace auto_pager_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;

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

plat::ui::DialogTemplate versionTemplate() {
  using D = CZelVersionDlg;
  return {{},
          {{Ctl::Picture, D::IdIcon, ""},
           {Ctl::LText, D::IdTop, ""},
           {Ctl::EtchedHorz, D::IdDark, ""},
           {Ctl::EtchedHorz, D::IdLight, ""},
           {Ctl::LText, D::IdInformation, ""},
           {Ctl::DefPushButton, plat::ui::IDOK, "", {}, ws::TabStop}}};
}

}  // namespace auto_pager_dlg

std::string SecondsText(int32_t tenths) {
  char text[48];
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
                if (acts) speed_ = position;
              }) {}

bool CZelAutoPagerDlg::OnInitDialog() {
  SetCaptionText();
  SetTexts({{plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"}, {IdLabel, "Speed"}});
  SetDlgItemText(IdMinimum, SecondsText(minimum_));
  SetDlgItemText(IdMaximum, SecondsText(maximum_));
  slider_.SetUp(minimum_, maximum_, std::max(maximum_ / 5, 1), speed_);
  slider_.Slider()->setPageSize(2);
  LayOut();
  return true;
}

void CZelAutoPagerDlg::OnOK() {
  speed_ = slider_.Slider()->pos();
  EndDialog(plat::ui::IDOK);
}

void CZelAutoPagerDlg::LayOut() {
  const Extent t = TextExtent(IdLabel);
  const int s = TextExtent(IdSlider, kTwentyX).cx;
  const int h = TextExtent(IdMinimum).cy;
  const int n = TextExtent(IdMaximum).cx;
  const Extent ok = TextExtent(plat::ui::IDOK), cancel = TextExtent(plat::ui::IDCANCEL), ten = TextExtent(plat::ui::IDOK, kTenX);
  const int a = std::max({ok.cx, cancel.cx, ten.cx}), bh = ok.cy + 8;
  const int w = std::max(t.cx + s + 20, 2 * a + 24);
  Place(IdMinimum, t.cx + 10, 8, TextExtent(IdMinimum).cx, h);
  Place(IdMaximum, t.cx + s - n + 10, 8, n, h);
  Place(IdLabel, 8, h + 24, t.cx, t.cy);
  Place(IdSlider, t.cx + 8, h + 10, s + 2, t.cy + 22);
  const int y = h + t.cy + 44, half = w / 2;
  Place(plat::ui::IDOK, (half - a) / 2, y, a, bh);
  Place(plat::ui::IDCANCEL, half + (w - half - a) / 2, y, a, bh);
  SetClientSize(w, y + bh + 8);
}

// ---- the version dialog

CZelVersionDlg::CZelVersionDlg() : CZelDialog(dlgsec::Version, auto_pager_dlg::versionTemplate()) {}

bool CZelVersionDlg::OnInitDialog() {
  SetCaptionText();
  SetTexts({{plat::ui::IDOK, "OkButton"}});
  top_ = Text("TopInfomation") + "  " + Text("Version") + "\n\n" + Text("Copyright");
  information_.clear();
  for (const char* key : {"Information_1", "Information_2", "Information_3", "Information_4"})
    information_ += Text(key) + "\n";
  SetDlgItemText(IdTop, top_);
  SetDlgItemText(IdInformation, information_);
  // Both texts keep to the lines they are given.
  for (int id : {int(IdTop), int(IdInformation)})
    if (auto* label = GetDlgItem<QLabel>(id)) label->setWordWrap(false);
  if (auto* icon = GetDlgItem<QLabel>(IdIcon))
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  LayOut();
  return true;
}

void CZelVersionDlg::LayOut() {
  constexpr int kIcon = 32;
  const Extent line = TextExtent(IdTop, "X");
  const int topWidth = std::max(TextExtent(IdTop, (Text("TopInfomation") + "  " + Text("Version")).c_str()).cx,
                                TextExtent(IdTop, Text("Copyright").c_str()).cx);
  int infoWidth = 0;
  std::istringstream lines(information_);
  for (std::string l; std::getline(lines, l);) infoWidth = std::max(infoWidth, TextExtent(IdInformation, l.c_str()).cx);
  // The label shows a line after each line feed, the last one's too.
  const int infoLines = static_cast<int>(std::count(information_.begin(), information_.end(), '\n')) + 1;
  const int x = kIcon + 24;
  const int content = kIcon + 32 + std::max(topWidth, infoWidth);
  Place(IdIcon, 8, 16, kIcon, kIcon);
  Place(IdTop, x, 16, topWidth, 3 * line.cy);
  const int separator = 16 + 3 * line.cy + 24;
  // One etched line draws both its dark and its light row.
  Place(IdDark, 8, separator, content - 16, 2);
  ShowDlgItem(IdLight, false);
  const int infoTop = separator + 12;
  Place(IdInformation, x, infoTop, infoWidth, std::max(infoLines, 1) * line.cy);
  const Extent ok = TextExtent(plat::ui::IDOK), eleven = TextExtent(plat::ui::IDOK, "XXXXXXXXXXX");
  const int bw = std::max(ok.cx, eleven.cx) + 8, bh = ok.cy + 8;
  const int by = infoTop + std::max(infoLines, 1) * line.cy + 12;
  Place(plat::ui::IDOK, content - bw - 8, by, bw, bh);
  SetClientSize(content, by + bh + 8);
}

}  // namespace zelmain
