#pragma once
// The tools' version window: the program's texts beside the icon it is
// given (the main window's large icon) and an OK button.
#include <plat/ui/dialog.h>

#include <QIcon>

#include <string>
#include <vector>

namespace toollib {

class CVersionDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplate = 100;
  static constexpr int kIconId = 1000, kFirstTextId = 1001;
  CVersionDlg(std::vector<std::string> texts, QIcon icon, QWidget* parent = nullptr)
      : Dialog(parent), texts_(std::move(texts)), icon_(std::move(icon)) {}

 protected:
  bool OnInitDialog() override;

 private:
  std::vector<std::string> texts_;
  QIcon icon_;
};

}  // namespace toollib
