#include <toollib/version_dlg.h>

#include <QLabel>

namespace toollib {

bool CVersionDlg::OnInitDialog() {
  constexpr int kLine = 20, kTextLeft = 64, kTextWidth = 260;
  QLabel* icon = addLabel(kIconId, "", QRect(16, 16, 32, 32));
  icon->setPixmap(icon_.pixmap(32, 32));
  int y = 16;
  for (size_t i = 0; i < texts_.size(); ++i, y += kLine)
    addLabel(kFirstTextId + static_cast<int>(i), texts_[i].c_str(), QRect(kTextLeft, y, kTextWidth, kLine));
  const int bottom = std::max(y, 56) + 8;
  addButton(plat::ui::IDOK, "OK", QRect(kTextLeft + kTextWidth - 80, bottom, 80, 26));
  setFixedSize(kTextLeft + kTextWidth + 16, bottom + 26 + 12);
  return true;
}

}  // namespace toollib
