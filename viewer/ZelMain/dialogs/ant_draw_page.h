#pragma once
// The draw tab of the annotation property dialog: line style, weight and
// colour, fill colour and half-tone, arrow heads.  The page object keeps
// the draw part across the dialog's runs; its window is made by each run
// (Create) and goes with the dialog's window.  Which controls are usable
// follows the kind's rules and the chosen line style and fill.
#include <zelmain/ant_property.h>

#include <QPointer>
#include <QRect>

#include <cstdint>

#include "text_fit.h"

namespace zelmain {

class CZelChildDialog;

class CZelAntDrawPage {
 public:
  enum : int {
    IdStyleLabel = 2049, IdWeightLabel = 2042, IdLineColorLabel = 2052, IdFillLabel = 2054, IdArrowLabel = 2059,
    IdStyle = 2051, IdLineColor = 2053, IdFill = 2055, IdArrow = 2061, IdWeight = 2044, IdWeightSpin = 2047,
    IdHalfTone = 2056, IdSeparator1 = 2057, IdSeparator2 = 2058
  };

  // The draw part of the record in, or back into it; controls are read or
  // set while the page's window exists.
  void Exchange(ZelAntPropertyInfo& record, int direction);
  // The controls into the working form while the window exists.
  void Save();
  // The page's window inside the dialog's.
  CZelChildDialog* Create(QWidget* parent);
  CZelChildDialog* Window() const { return window_; }
  // The least room the page needs, measured once.
  Extent MinimumSize();
  // Places the controls and moves the page to the rectangle.
  void Layout(const QRect& r);

  // The working form, as the last exchange or control change left it.
  int32_t Kind() const { return kind_; }
  int32_t LineStyle() const { return style_; }
  int32_t LineWeight() const { return weight_; }
  uint32_t FillColor() const { return fill_; }
  int32_t FillMode() const { return fillMode_; }
  bool HasDraw() const { return present_ != 0; }
  void SetHasDraw(bool on) { present_ = on ? 1 : 0; }

 private:
  void InitWindow();
  void ToControls();
  void FromControls();
  void ApplyEnableRules();
  void WeightEdited();

  int32_t kind_ = 3, style_ = kLineSolid, weight_ = 1;
  uint32_t lineColor_ = 0, fill_ = 0xFFFFFF;
  int32_t fillMode_ = kFillNone, arrow_ = 0;
  int32_t extent1_ = 0, extent2_ = 0, present_ = 0;
  Extent minimum_{};
  bool setting_ = false;
  QPointer<CZelChildDialog> window_;
};

}  // namespace zelmain
