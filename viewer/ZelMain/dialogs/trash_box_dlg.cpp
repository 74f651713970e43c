// The trash box dialog.
#include "trash_box_dlg.h"

#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <plat/ui/screen.h>

#include <algorithm>

#include "dialog_texts.h"
#include "image_list_wnd.h"

namespace zelmain {

namespace trash_box_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;
namespace m = plat::ui::metrics;

QWidget* makeList() { return new CZelTrashListStatic(nullptr); }

plat::ui::DialogTemplate dialogTemplate() {
  using D = CZelTrashBoxDlg;
  return {{},
          {{Ctl::Custom, D::IdList, "", {}, ws::TabStop, makeList},
           {Ctl::PushButton, D::IdRestore, "", {}, ws::TabStop},
           {Ctl::PushButton, D::IdEmpty, "", {}, ws::TabStop},
           {Ctl::DefPushButton, plat::ui::IDCANCEL, "", {}, ws::TabStop}}};
}

int cellsWide(int width, int thumb) { return (width + thumb - 1) / thumb; }

}  // namespace trash_box_dlg

CZelTrashBoxDlg::CZelTrashBoxDlg() : CZelDialog(dlgsec::Trash, trash_box_dlg::dialogTemplate()) {}

CZelTrashListStatic* CZelTrashBoxDlg::List() const { return GetDlgItem<CZelTrashListStatic>(IdList); }

void CZelTrashBoxDlg::ExchangeTrashInfo(ZelTrashInfo& r, int direction) {
  if (direction == 1) {
    info_ = r;
    image_ = r.image;
    page_ = r.page;
    thumbSize_ = r.thumbSize;
    if (open_) ShowTrash();
    return;
  }
  if (open_) page_ = List()->GetCurrentPage();
  info_.page = page_;
  info_.result = result_;
  r.page = page_;
  r.result = result_;
}

void CZelTrashBoxDlg::ShowTrash() {
  List()->SetImage(image_, thumbSize_);
  List()->SetCurrentPage(page_);
}

bool CZelTrashBoxDlg::OnInitDialog() {
  SetCaptionText();
  SetTexts({{IdRestore, "UnDeleteButton"}, {IdEmpty, "AllWasteButton"}, {plat::ui::IDCANCEL, "CancelButton"}});
  onClicked(IdRestore, [this] { Restore(); });
  onClicked(IdEmpty, [this] { EmptyTrash(); });
  LayOut();
  open_ = true;
  ExchangeTrashInfo(info_, 1);
  return true;
}

void CZelTrashBoxDlg::Restore() {
  ExchangeTrashInfo(info_, 0);
  if (page_ == 0) return;
  result_ = zeltrash::Restore;
  EndDialog(plat::ui::IDOK);
}

void CZelTrashBoxDlg::EmptyTrash() {
  if (!image_) return;
  if (ShowDialogNoticeBox("DeleteTrash", plat::ui::mb::IconWarning | plat::ui::mb::OkCancel) != plat::ui::id::Ok)
    return;
  result_ = zeltrash::Empty;
  EndDialog(plat::ui::IDOK);
}

void CZelTrashBoxDlg::OnCancel() {
  result_ = zeltrash::Cancelled;
  EndDialog(plat::ui::IDCANCEL);
}

void CZelTrashBoxDlg::done(int r) {
  // After the window has gone the record gets the page of the last exchange.
  open_ = false;
  CZelDialog::done(r);
}

void CZelTrashBoxDlg::LayOut() {
  namespace m = trash_box_dlg::m;
  const int u = std::max(thumbSize_, 1);
  // The maximised window's height is the screen's.
  const int maximised = plat::ui::primaryScreenSize().height;
  int d = maximised < 4 * u + 152 ? trash_box_dlg::cellsWide(maximised - 100, u) * (u + 12) + 4 : 4 * u + 52;
  const Extent restore = TextExtent(IdRestore), empty = TextExtent(IdEmpty), cancel = TextExtent(plat::ui::IDCANCEL);
  const int e = std::max({restore.cx + 8, empty.cx + 8, cancel.cx + 8, TextExtent(IdRestore, kTenX).cx});
  if (d < 3 * e + 30) d = trash_box_dlg::cellsWide(3 * e + 30, u) * (u + 12) + 4;
  listWidth_ = d;
  const int bar = m::systemMetric(m::SM_CYHSCROLL);
  Place(IdList, 10, 5, d, bar + u + 20);
  const int y = bar + u + 35;
  Place(IdRestore, 10, y, e, restore.cy + 8);
  Place(IdEmpty, e + 20, y, e, empty.cy + 8);
  Place(plat::ui::IDCANCEL, d + 10 - e, y, e, cancel.cy + 8);
  SetClientSize(d + 20, y + restore.cy + 8 + 10);
}

}  // namespace zelmain
