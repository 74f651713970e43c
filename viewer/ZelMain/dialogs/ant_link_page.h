#pragma once
// The link tab of the annotation property dialog: the file an active item
// opens, typed or chosen in the file dialog.
#include <zelmain/ant_property.h>

#include <QPointer>
#include <QRect>

#include <cstdint>
#include <string>

#include "text_fit.h"

namespace zelmain {

class CZelChildDialog;

class CZelAntLinkPage {
 public:
  enum : int { IdLabel = 2210, IdPath = 2208, IdBrowse = 2209 };

  void Exchange(ZelAntPropertyInfo& record, int direction);
  // The edit's path into the working form while the window exists.
  void Save();
  CZelChildDialog* Create(QWidget* parent);
  CZelChildDialog* Window() const { return window_; }
  Extent MinimumSize() const;
  void Layout(const QRect& r);

  const std::string& Target() const { return target_; }
  bool HasLink() const { return present_ != 0; }
  void SetHasLink(bool on) { present_ = on ? 1 : 0; }

 private:
  void Browse();

  int32_t kind_ = 0, present_ = 0;
  std::string target_, second_;
  QPointer<CZelChildDialog> window_;
};

}  // namespace zelmain
