#pragma once
// The automatic page-turner dialog (template 2105): the interval, in
// tenths of a second, on a slider whose ends show their times; and the
// version dialog (template 137): the program's name, version and
// information texts from the cfg file.
#include <cstdint>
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

class CZelVersionDlg : public CZelDialog {
 public:
  enum : int { IdIcon = 2000, IdTop = 2191, IdInformation = 2192, IdDark = 2229, IdLight = 2227 };
  CZelVersionDlg();

 protected:
  bool OnInitDialog() override;

 private:
  void LayOut();
  std::string top_, information_;
};

// "%0.1f sec" of tenths of a second.
std::string SecondsText(int32_t tenths);

}  // namespace zelmain
