#pragma once
// CVersionDialog: the About box: the logo, the version line, the notice,
// up to five information lines and OK, sized to its texts.
#include <plat/ui/dialog.h>

#include <QPixmap>

#include <string>

#include "window_layout.h"

namespace paperdesk {

class CVersionDialog : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 110;
  enum { IdOk = 1001, IdVersion = 1005, IdNotice = 1047, IdInformation = 1049 };

  explicit CVersionDialog(QWidget* parent = nullptr);
  ~CVersionDialog() override;

  const VersionLayout& layout() const { return layout_; }
  int informationLines() const { return informationLines_; }

 protected:
  bool OnInitDialog() override;
  void paintEvent(QPaintEvent* e) override;

 private:
  struct Texts {
    std::string caption, versionInformation, information[5], ok;
  };
  Texts texts_;
  std::string versionLine_, notice_;
  int informationLines_ = 0;
  CharCell cell_;
  VersionLayout layout_;
  QPixmap logo_;
};

}  // namespace paperdesk
