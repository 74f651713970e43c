#include <toollib/version_dlg.h>

#include <QLabel>

#include <algorithm>

namespace toollib {

namespace {

std::vector<CVersionDlg::Text> numberedTexts(const std::vector<std::string>& texts) {
  std::vector<CVersionDlg::Text> out;
  for (size_t i = 0; i < texts.size(); ++i) out.push_back({CVersionDlg::kFirstTextId + static_cast<int>(i), texts[i]});
  return out;
}

}  // namespace

CVersionDlg::CVersionDlg(const std::vector<std::string>& texts, QIcon icon, QWidget* parent)
    : CVersionDlg(numberedTexts(texts), std::move(icon), kIconId, parent) {}

bool CVersionDlg::OnInitDialog() {
  using plat::ui::Ctl;
  // In dialog units: the icon at the left, one line a text beside it, OK
  // under the last line at the right.
  constexpr int kMargin = 7, kLine = 10, kTextLeft = 40, kTextWidth = 170;
  addItem<QLabel>({Ctl::Picture, iconId_, "", {kMargin, kMargin, 21, 20}})->setPixmap(icon_.pixmap(32, 32));
  int y = kMargin;
  for (const Text& t : texts_) {
    addItem({Ctl::LText, t.id, t.text.c_str(), {kTextLeft, y, kTextWidth, 8}, plat::ui::ss::NoPrefix});
    y += kLine;
  }
  const int bottom = std::max(y, kMargin + 24) + 4;
  addItem({Ctl::DefPushButton, plat::ui::IDOK, "OK", {kTextLeft + kTextWidth - 50, bottom, 50, 14}});
  setDialogSize(kTextLeft + kTextWidth + kMargin, bottom + 14 + kMargin);
  return true;
}

}  // namespace toollib
