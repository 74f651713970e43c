/*
 * Builds the version dialog from the [VersionWindow] section of the common configuration, pairing
 * four texts with control ids and adding icon and caption, then hands ownership to the caller.
 */
#include <dialbook/version_window.h>

#include <dialbook/common_cfg.h>

namespace dialbook {

std::unique_ptr<plat::ui::AboutBox> MakeVersionDialog(const CAddrCommonCfg& common, const QIcon& icon,
                                                      QWidget* parent) {
  // Holds common by reference, so it serves only within this call.
  const auto text = [&](const char* key) { return common.Get("[VersionWindow]", key); };
  auto dlg = std::make_unique<plat::ui::AboutBox>(
      std::vector<plat::ui::AboutBox::Text>{{kVersionAppName, text("AppName")},
                                              {kVersionVersion, text("Version")},
                                              {kVersionCopyright, text("Copyright")},
                                              {kVersionCopyright2, text("Copyrigh2")}},
      icon, kVersionIcon, parent);
  dlg->setCaption(text("Title"));
  return dlg;
}

}  // namespace dialbook
