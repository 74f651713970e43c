#include <toollib/version_dlg.h>

#include <QLabel>

#include <algorithm>

namespace toollib {

bool CVersionDlg::OnInitDialog() {
  using plat::ui::Ctl;
  // In dialog units: the icon at the left, one line a text beside it, OK
  // under the last line at the right.
  constexpr int kMargin = 7, kLine = 10, kTextLeft = 40, kTextWidth = 170;
  addItem<QLabel>({Ctl::Picture, kIconId, "", {kMargin, kMargin, 21, 20}})->setPixmap(icon_.pixmap(32, 32));
  int y = kMargin;
  for (size_t i = 0; i < texts_.size(); ++i, y += kLine)
    addItem({Ctl::LText, kFirstTextId + static_cast<int>(i), texts_[i].c_str(),
             {kTextLeft, y, kTextWidth, 8}, plat::ui::ss::NoPrefix});
  const int bottom = std::max(y, kMargin + 24) + 4;
  addItem({Ctl::DefPushButton, plat::ui::IDOK, "OK", {kTextLeft + kTextWidth - 50, bottom, 50, 14}});
  setDialogSize(kTextLeft + kTextWidth + kMargin, bottom + 14 + kMargin);
  return true;
}

}  // namespace toollib
