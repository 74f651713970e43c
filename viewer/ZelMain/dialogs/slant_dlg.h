#pragma once
// The slant dialog (template 2119): the angle a page is turned by, in
// tenths of a degree on a slider, measured by the viewer library at the
// press of a button, with a live preview in the page view.
#include <zelmain/correction_dialogs.h>

#include "correction_preview.h"
#include "zel_dialog.h"

namespace zelmain {

class CZelSlantDlg : public CZelDialog {
 public:
  enum : int { IdLabel = 2171, IdSlider = 2169, IdAuto = 2185, IdPreview = 2172, IdMinus = 2213, IdPlus = 2214 };
  explicit CZelSlantDlg(const ZelSlantInfo& info);

  // False for a record without image, page or preview window.
  static bool CheckArgs(const ZelSlantInfo& info);
  int32_t Angle() const { return angle_; }
  bool PreviewOn() const { return preview_; }
  CZelValueSlider& Slider() { return slider_; }
  void OnAutoSlant();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void SendPreview();
  void EndPreview();
  void LayOut();

  ZelImgHandle* image_;
  int32_t page_;
  plat::message::HWND previewWindow_;
  int32_t angle_, minimum_, maximum_, step_;
  bool preview_;
  // The tooltip reads whole tenths as the dialog opens, degrees after a move.
  bool moved_ = false;
  CZelValueSlider slider_;
};

// A slant in degrees as tenths, rounded half away from zero.
int32_t SlantTenths(double degrees);

}  // namespace zelmain
