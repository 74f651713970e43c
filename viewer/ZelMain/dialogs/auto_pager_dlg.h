#pragma once
// The automatic page-turner dialog (template 2105): the interval, in
// tenths of a second, on a slider whose ends show their times; and the
// version dialog: the suite's about box with the program's name, version
// and information texts from the cfg file.
#include <plat/ui/about_box.h>

#include <cstdint>
#include <memory>
#include <string>

#include "correction_preview.h"
#include "zel_dialog.h"

namespace zelmain {

class CZelAutoPagerDlg : public CZelDialog {
 public:
  enum : int { IdSlider = 2098, IdLabel = 2230, IdMinimum = 2231, IdMaximum = 2232 };
  CZelAutoPagerDlg(int32_t minimum, int32_t maximum, int32_t speed);

  int32_t Speed() const { return speed_; }
  CZelValueSlider& Slider() { return slider_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void LayOut();

  int32_t minimum_, maximum_, speed_;
  CZelValueSlider slider_;
};

// The version dialog's controls: the icon, the name, version and
// copyright, and the information lines.
inline constexpr int kVersionIcon = 2000, kVersionTop = 2191, kVersionInformation = 2192;
std::unique_ptr<plat::ui::AboutBox> MakeVersionDialog(QWidget* parent = nullptr);

// "%0.1f sec" of tenths of a second.
std::string SecondsText(int32_t tenths);

}  // namespace zelmain
