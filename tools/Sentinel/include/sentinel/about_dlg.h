#pragma once
// The status monitor's about box: the icon it is given at the left, the
// application name, version and copyright lines beside it, and OK.  The
// caption and the OK text come from [AboutDialog] and replace the box's own
// only when they are not empty; the three lines are always set.
#include <plat/ui/dialog.h>

#include <QIcon>

#include <string>

namespace sentinel {

class CAboutDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplate = 100;
  static constexpr int kIconId = 1051, kAppNameId = 1052, kVersionId = 1053, kCopyRightId = 1054;
  // The caption of template 100.
  static constexpr const char* kDefaultCaption = "About Sentinel";

  explicit CAboutDlg(QWidget* parent = nullptr) : Dialog(parent) {}

  void SetTexts(std::string caption, QIcon icon, std::string appName, std::string version, std::string copyRight,
                std::string okText);

 protected:
  bool OnInitDialog() override;

 private:
  std::string caption_, appName_, version_, copyRight_, okText_;
  QIcon icon_;
};

}  // namespace sentinel
