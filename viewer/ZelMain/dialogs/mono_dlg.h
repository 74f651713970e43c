#pragma once
// The black-and-white conversion dialog (template 2127): a simple
// threshold on a slider, a dither pattern or error diffusion, with a live
// preview in the page view of the record's preview window.
#include <zelmain/correction_dialogs.h>

#include "correction_preview.h"
#include "zel_dialog.h"

namespace zelmain {

class CZelMonoDlg : public CZelDialog {
 public:
  enum : int {
    IdThresholdGroup = 2090, IdDitherGroup = 2091, IdErrorGroup = 2092, IdThreshold = 2093, IdDither = 2094,
    IdError = 2095, IdPatternLabel = 2096, IdModeLabel = 2097, IdPatterns = 2067, IdModes = 2068,
    IdSliderLabel = 2180, IdSlider = 2182, IdPreview = 2184, IdMinus = 2213, IdPlus = 2214
  };
  CZelMonoDlg();

  void ExchangeMonoInfo(ZelMonoInfo& record, int direction);
  CZelValueSlider& Slider() { return slider_; }
  // The tooltip's value: the position's distance from the slider's middle.
  std::string TipValue(int32_t position) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void UpdateEnables();
  void SendPreview();
  void EndPreview();
  void SendOrEnd();
  void MethodClicked(int id);
  void LayOut();

  ZelMonoInfo info_{0, 0, 0, 0, 0, 100, 20, 0, 0};
  bool open_ = false;
  CZelValueSlider slider_;
};

}  // namespace zelmain
