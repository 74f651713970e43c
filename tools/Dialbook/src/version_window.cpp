#include <dialbook/version_window.h>

#include <dialbook/common_cfg.h>

#include <QString>

namespace dialbook {

std::unique_ptr<toollib::CVersionDlg> MakeVersionDialog(const CAddrCommonCfg& common, const QIcon& icon,
                                                        QWidget* parent) {
  const auto text = [&](const char* key) { return common.Get("[VersionWindow]", key); };
  auto dlg = std::make_unique<toollib::CVersionDlg>(
      std::vector<toollib::CVersionDlg::Text>{{kVersionAppName, text("AppName")},
                                              {kVersionVersion, text("Version")},
                                              {kVersionCopyright, text("Copyright")},
                                              {kVersionCopyright2, text("Copyrigh2")}},
      icon, kVersionIcon, parent);
  dlg->setWindowTitle(QString::fromStdString(text("Title")));
  return dlg;
}

}  // namespace dialbook
