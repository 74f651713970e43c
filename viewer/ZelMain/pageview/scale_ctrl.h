#pragma once
// The zoom scale control: a numeric edit of the zoom in percent, a "%"
// label and a slider whose lower half covers 0 to 100 percent and upper
// half 100 percent to the maximum; every zoom the user types or slides to
// goes to the parent as zelmsg::DisplayInfo.
#include <plat/gfx/fonts.h>
#include <zelmain/scale_ctrl.h>

#include <QLineEdit>
#include <QWidget>

#include <cstdint>

class QLabel;

namespace plat::ui {
class Trackbar;
}

namespace zelmain {

class CZelScaleCtrl;

// The value edit: digits only, Enter confirms a value within the limits.
class CZelScaleEdit : public QLineEdit {
 public:
  explicit CZelScaleEdit(CZelScaleCtrl* owner);
  void SetValues(int32_t value, int32_t minimum, int32_t maximum);
  int32_t Value() const { return value_; }
  void ShowValue();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  CZelScaleCtrl* owner_;
  int32_t value_ = 10000, minimum_ = 100, maximum_ = 100000;
};

class CZelScaleCtrl : public QWidget {
 public:
  explicit CZelScaleCtrl(QWidget* parent);
  ~CZelScaleCtrl() override;

  void SetInfo(const ZelScaleInfo& info);
  void GetInfo(ZelScaleInfo& info) const;
  // The size the control needs: the widest zoom text and room around it.
  void NeedSize(int32_t& width, int32_t& height) const;
  void LayOut();

  int32_t Position() const { return position_; }
  int32_t Minimum() const { return minimum_; }
  int32_t Maximum() const { return maximum_; }
  plat::ui::Trackbar* Slider() const { return slider_; }
  CZelScaleEdit* Edit() const { return edit_; }
  // The slider position of a zoom and the zoom of a slider position (both
  // also set the slider's page and line sizes).
  int32_t SliderOfZoom(int32_t zoom);
  int32_t ZoomOfSlider(int32_t position);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  int64_t OnMessage(uint32_t message);
  void OnSlider(int code, int32_t position);
  void SetSlider();
  void Report(int32_t zoom);
  QSize TextExtent(const QString& text) const;

  int32_t position_ = 10000, maximum_ = 100000, minimum_ = 100;
  CZelScaleEdit* edit_ = nullptr;
  QLabel* label_ = nullptr;
  plat::ui::Trackbar* slider_ = nullptr;
  int32_t last_ = 0;  // the slider position last set or seen
};

CZelScaleCtrl* scaleCtrlOf(QWidget* w);

}  // namespace zelmain
