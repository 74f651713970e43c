// The page number dialog.
#include "select_page_dlg.h"

#include <plat/ui/screen.h>
#include <zelcmn/document.h>

#include <QScrollBar>

#include <algorithm>

#include "dialog_texts.h"
#include "num_edit.h"

namespace zelmain {

namespace select_page_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;

plat::ui::DialogTemplate dialogTemplate() {
  using D = CZelSelectPageDlg;
  return {{},
          {{Ctl::LText, D::IdLabel, ""},
           {Ctl::Custom, D::IdPage, "", {}, ws::TabStop, plat::ui::makeControl<CZelNumEdit>},
           {Ctl::UpDown, D::IdSpin, ""},
           {Ctl::DefPushButton, plat::ui::IDOK, "", {}, ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "", {}, ws::TabStop}}};
}

}  // namespace select_page_dlg

CZelSelectPageDlg::CZelSelectPageDlg(ZelImgHandle* image, int32_t page)
    : CZelDialog(dlgsec::SelectPage, select_page_dlg::dialogTemplate()), image_(image), page_(page) {}

bool CZelSelectPageDlg::OnInitDialog() {
  if (image_) {
    uint32_t count = 0;
    if (ZelILGetPageCount(image_, &count) == 0) maximum_ = count;
  }
  SetCaptionText();
  SetTexts({{IdLabel, "PageNoTitle", IdPage}, {plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"}});
  // The arrows step within 16 bits, as the up-down control's range does.
  auto* spin = GetDlgItem<QScrollBar>(IdSpin);
  spin->setRange(1, int(std::min<uint32_t>(std::max<uint32_t>(maximum_, 1), 0x7FFF)));
  spin->setValue(int(int16_t(page_ & 0xFFFF)));
  QObject::connect(spin, &QScrollBar::valueChanged, this,
                   [this](int position) { SetDlgItemText(IdPage, std::to_string(position & 0xFFFF)); });
  auto* edit = GetDlgItem<CZelNumEdit>(IdPage);
  edit->SetValue(uint32_t(page_));
  edit->SetRange(1, maximum_);
  LayOut();
  return true;
}

void CZelSelectPageDlg::OnOK() {
  const auto* edit = GetDlgItem<CZelNumEdit>(IdPage);
  if (edit->HasValue()) {
    page_ = int32_t(edit->Value());
    if (edit->Value() >= 1 && edit->Value() <= maximum_) {
      EndDialog(plat::ui::IDOK);
      return;
    }
  }
  ShowDialogErrorWarning("IllegalPageNo");
}

void CZelSelectPageDlg::LayOut() {
  const Extent label = TextExtent(IdLabel);
  const Extent six = TextExtent(IdPage, "XXXXXX");
  const int editWidth = six.cx, editHeight = six.cy + 4;
  const int arrows = TextExtent(IdLabel, "XX").cx;
  const Extent ok = TextExtent(plat::ui::IDOK), cancel = TextExtent(plat::ui::IDCANCEL);
  const int widest = std::max(ok.cx, cancel.cx), buttonHeight = std::max(ok.cy, cancel.cy) + 8;
  // Wide enough for the title whole in the window manager's title bar.
  const int title = plat::ui::titleBarWidth(windowTitle().toStdString());
  const int row = label.cx + editWidth + arrows;
  const int width = std::max({row + 18, 2 * widest + 56, title});
  const int x = row + 2 < width ? (width - row) / 2 : 8;
  Place(IdLabel, x, 8, label.cx, label.cy);
  Place(IdPage, x + label.cx + 2, 6, editWidth, editHeight + 2);
  Place(IdSpin, x + label.cx + 2 + editWidth, 6, arrows, editHeight + 2);
  const int buttonY = label.cy + 28, buttonWidth = widest + 16, half = width / 2;
  Place(plat::ui::IDOK, (half - buttonWidth) / 2, buttonY, buttonWidth, buttonHeight);
  Place(plat::ui::IDCANCEL, half + (width - half - buttonWidth) / 2, buttonY, buttonWidth, buttonHeight);
  SetClientSize(width, buttonY + buttonHeight + 8);
}

}  // namespace zelmain
