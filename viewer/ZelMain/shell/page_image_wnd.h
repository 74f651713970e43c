#pragma once
// The page image window: the page view (the page scroll window) with a
// horizontal ruler along its top and a vertical one along its left edge,
// kept in step with the page view's image position, resolutions and zoom,
// inside a sunken border.  The page view's notices go on to the parent.
#include <plat/message.h>
#include <zelcmn/win32.h>

#include <QWidget>

#include <cstdint>

#include "frame_records.h"

namespace zelmain {

class CZelPageImageWnd : public QWidget {
 public:
  explicit CZelPageImageWnd(QWidget* parent);
  ~CZelPageImageWnd() override;

  // False when the window, its handle or the page view could not be made.
  bool Create(const RECT& rect, const ZelPageImageWndInfo& info);
  void ShowRulers(bool show);
  RECT GetPageRect() const;

  QWidget* PageView() const { return page_; }
  QWidget* HorizontalRuler() const { return hRuler_; }
  QWidget* VerticalRuler() const { return vRuler_; }
  plat::message::HWND Handle() const { return handle_; }
  // The rulers follow the page view (as after its paint notice).
  void FollowPageView();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  int64_t OnMessage(uint32_t message, uint64_t wParam, int64_t lParam);
  void Relayout();

  plat::message::HWND handle_ = 0;
  QWidget* hRuler_ = nullptr;
  QWidget* vRuler_ = nullptr;
  QWidget* page_ = nullptr;
  bool followPending_ = false;
};

// The page view's defaults when the record gives none.
ZelPageScrollInfo pageViewDefaults();

}  // namespace zelmain
