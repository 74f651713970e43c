#pragma once
// The status monitor's about box: the suite's about box with the icon it is
// given, the application name, version and copyright lines, and OK.  The
// caption and the OK text come from [AboutDialog] and replace the box's own
// only when they are not empty; the three lines are always set.
#include <plat/ui/about_box.h>

#include <memory>
#include <string>

namespace sentinel {

inline constexpr int kAboutIconId = 1051, kAboutAppNameId = 1052, kAboutVersionId = 1053, kAboutCopyRightId = 1054;
// The box's own caption.
inline constexpr const char* kAboutCaption = "About Sentinel";

struct AboutTexts {
  std::string caption, appName, version, copyRight, okText;
};

std::unique_ptr<plat::ui::AboutBox> MakeAboutBox(const AboutTexts& texts, const QIcon& icon,
                                                 QWidget* parent = nullptr);

}  // namespace sentinel
