// The link page.
#include "ant_link_page.h"

#include <plat/ui/dialogs.h>

#include <algorithm>
#include <string>

#include "dialog_texts.h"
#include "zel_dialog.h"

namespace zelmain {

CZelChildDialog* CZelAntLinkPage::Create(QWidget* parent) {
  using plat::ui::Ctl;
  auto* w = new CZelChildDialog(dlgsec::Annotation,
                                {{},
                                 {{Ctl::LText, IdLabel, ""},
                                  {Ctl::EditText, IdPath, "", {}, plat::ui::ws::TabStop},
                                  {Ctl::PushButton, IdBrowse, "", {}, plat::ui::ws::TabStop}}},
                                parent);
  window_ = w;
  w->SetTexts({{IdLabel, "FileName", IdPath}, {IdBrowse, "SelectObject"}});
  // The path kept from the last exchange or save is shown again in each new window.
  w->SetDlgItemText(IdPath, target_);
  w->onClicked(IdBrowse, [this] { Browse(); });
  return w;
}

// The dialog starts from the path in the edit, and the chosen one goes back only there; target_
// follows at the next Save.
void CZelAntLinkPage::Browse() {
  if (!window_) return;
  plat::ui::FileDialog d;
  d.fileName = window_->GetDlgItemText(IdPath);
  // A failed or cancelled dialog leaves the path as it was.
  if (std::optional<std::string> path = plat::ui::openFileName(window_, d)) window_->SetDlgItemText(IdPath, *path);
}

void CZelAntLinkPage::Exchange(ZelAntPropertyInfo& r, int direction) {
  if (direction == 1) {
    kind_ = r.linkKind;
    // A null string in the record becomes an empty one. The second text has no control here and is
    // only carried through.
    target_ = r.linkTarget ? r.linkTarget : "";
    second_ = r.linkText2 ? r.linkText2 : "";
    present_ = r.hasLink;
    if (window_) window_->SetDlgItemText(IdPath, target_);
    return;
  }
  Save();
  r.linkKind = kind_;
  // The record gets pointers into this page's strings, so Save must come first, and they hold only
  // until the strings change or the page is gone.
  r.linkTarget = target_.c_str();
  r.linkText2 = second_.c_str();
  r.hasLink = present_;
}

void CZelAntLinkPage::Save() {
  if (window_) target_ = window_->GetDlgItemText(IdPath);
}

Extent CZelAntLinkPage::MinimumSize() const {
  if (!window_) return {};
  const Extent browse = window_->TextExtent(IdBrowse);
  const Extent label = window_->TextExtent(IdLabel);
  const Extent x50 = window_->TextExtent(IdPath, std::string(50, 'X').c_str());
  return {browse.cx + x50.cx + 42, label.cy + x50.cy + 16};
}

void CZelAntLinkPage::Layout(const QRect& r) {
  CZelChildDialog* w = window_;
  if (!w) return;
  const int W = std::max(r.width(), MinimumSize().cx);
  const Extent label = w->TextExtent(IdLabel);
  const Extent browse = w->TextExtent(IdBrowse);
  const Extent edit = w->TextExtent(IdPath, "X");
  w->Place(IdLabel, 10, 5, label.cx, label.cy);
  const int y = label.cy + 5, h = edit.cy + 6;
  // The button is placed from the right edge and the edit takes what is left: with a width of 400
  // and a button text of 74, the button starts at 310 and the edit runs from 10 to 300.
  const int bx = W - 10 - (browse.cx + 6);
  w->Place(IdBrowse, bx, y, browse.cx + 6, h);
  w->Place(IdPath, 10, y, bx - 10 - 10, h);
  w->setGeometry(r.x(), r.y(), W, r.height());
}

}  // namespace zelmain
