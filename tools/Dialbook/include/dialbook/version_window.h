#pragma once
// The version dialog of the address-book editor: the tools' version window
// with MFPADDCM.CFG's [VersionWindow] texts.
#include <plat/ui/about_box.h>

#include <memory>

namespace dialbook {

class CAddrCommonCfg;

// Controls of the version dialog.
inline constexpr int kVersionIcon = 1051, kVersionAppName = 1052, kVersionVersion = 1053, kVersionCopyright = 1054,
                     kVersionCopyright2 = 1032;

// The dialog, captioned [VersionWindow] Title, showing `icon` (the main
// window's large icon) and the texts AppName, Version, Copyright and Copyrigh2.
std::unique_ptr<plat::ui::AboutBox> MakeVersionDialog(const CAddrCommonCfg& common, const QIcon& icon,
                                                      QWidget* parent = nullptr);

}  // namespace dialbook
