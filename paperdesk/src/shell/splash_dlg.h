#pragma once
// CSplashDlg: the borderless white window shown while the program starts:
// the logo, a start-up message line, the product name with its version and
// the notice line.
#include <plat/ui/dialog.h>

#include <QPixmap>

#include <string>

#include "window_layout.h"

namespace paperdesk {

class CSplashDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 154;
  enum { IdMessage = 1054, IdVersion = 1005, IdNotice = 1047 };

  explicit CSplashDlg(QWidget* parent = nullptr);
  ~CSplashDlg() override;

  // Reads the texts and creates the window, shown; false when it cannot be.
  bool Create(int templateId, QWidget* parent);
  // Shows message n (1 to 5; any other n empties the line) and paints at
  // once when the message changed; 0 when the window does not exist.
  int SetMessage(unsigned n);
  bool DestroyWindow();

  unsigned currentMessage() const { return current_; }
  const std::string& versionText() const { return version_; }
  CharCell cell() const { return cell_; }

 protected:
  bool OnInitDialog() override;
  void paintEvent(QPaintEvent* e) override;

 private:
  std::string version_, notice_;
  std::string messages_[5];
  unsigned current_ = 0;
  CharCell cell_;
  QPixmap logo_;
  bool exists_ = false;
  bool painted_ = false;  // a message was set and painted
};

}  // namespace paperdesk
