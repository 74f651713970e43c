#pragma once
// The view and navigation commands: paging by hand and by the automatic
// page turner, zooming in fixed steps, to percentages and to fit the
// window, the toolbars, status bar and thumbnail list shown or hidden, the
// ruler unit and the help; with the zoom setter and the small view
// switches (continuous pages, high-resolution display) the frame shares.
#include <zelcmn/win32.h>

#include <cstdint>

namespace zelmain {

class CMainFrame;

class FrameView {
 public:
  explicit FrameView(CMainFrame& frame) : frame_(frame) {}

  void Register();
  // The zoom (mode 0 fixed, 1 width, 2 height, 3 page, 4 actual size; zoom
  // in 1/100 percent) to the page view and from it to the scale, the
  // thumbnails and the pan window.
  void SetZoom(int32_t mode, int32_t zoom);
  int GetRulerUnit() const;
  void SetRulerUnit(int unit);
  int IsContinuousView() const;
  void SetContinuousView(int on);
  void SetPrintImageView(bool on);
  // The page view's visible rectangle in page pixels.
  RECT VisibleInPageView() const;

 private:
  CMainFrame& frame_;
};

}  // namespace zelmain
