#pragma once
// The tools' version window: the program's texts beside the icon it is
// given (the main window's large icon) and an OK button.  The texts take
// the controls kFirstTextId, kFirstTextId + 1, ... unless the caller names
// each text's control.
#include <plat/ui/dialog.h>

#include <QIcon>

#include <string>
#include <vector>

namespace toollib {

class CVersionDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplate = 100;
  static constexpr int kIconId = 1000, kFirstTextId = 1001;
  struct Text {
    int id;
    std::string text;
  };
  CVersionDlg(const std::vector<std::string>& texts, QIcon icon, QWidget* parent = nullptr);
  CVersionDlg(std::vector<Text> texts, QIcon icon, int iconId, QWidget* parent = nullptr)
      : Dialog(parent), texts_(std::move(texts)), icon_(std::move(icon)), iconId_(iconId) {}

 protected:
  bool OnInitDialog() override;

 private:
  std::vector<Text> texts_;
  QIcon icon_;
  int iconId_ = kIconId;
};

}  // namespace toollib
