#include <sentinel/about_dlg.h>

#include <QLabel>

namespace sentinel {

void CAboutDlg::SetTexts(std::string caption, QIcon icon, std::string appName, std::string version,
                         std::string copyRight, std::string okText) {
  caption_ = std::move(caption);
  icon_ = std::move(icon);
  appName_ = std::move(appName);
  version_ = std::move(version);
  copyRight_ = std::move(copyRight);
  okText_ = std::move(okText);
}

bool CAboutDlg::OnInitDialog() {
  using plat::ui::Ctl;
  // Template 100, in dialog units: the 32 x 32 icon at the left, the three
  // lines beside it, OK at the right below them.
  setWindowTitle(QString::fromStdString(caption_.empty() ? kDefaultCaption : caption_));
  addItem<QLabel>({Ctl::Picture, kIconId, "", {11, 17, 21, 20}})->setPixmap(icon_.pixmap(32, 32));
  const int ids[] = {kAppNameId, kVersionId, kCopyRightId};
  const std::string* texts[] = {&appName_, &version_, &copyRight_};
  for (int i = 0; i < 3; ++i)
    addItem({Ctl::LText, ids[i], texts[i]->c_str(), {40, 10 + 12 * i, 150, 8}, plat::ui::ss::NoPrefix});
  addItem({Ctl::DefPushButton, plat::ui::IDOK, okText_.empty() ? "OK" : okText_.c_str(), {178, 50, 50, 14}});
  setDialogSize(235, 71);
  return true;
}

}  // namespace sentinel
