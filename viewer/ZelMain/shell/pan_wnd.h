#pragma once
// The pan window: the current page reduced to fit its picture area, the
// page view's visible part framed on it.  Docked it is a child of the
// owner with a caption strip of its own (grip bars and a close button);
// floating a tool window of the owner.  The same object serves both forms.
#include <plat/gfx/surface.h>
#include <zelmain/pan_ctrl.h>

#include <QWidget>

#include <cstdint>

struct ZelImgHandle;

namespace zelmain {

class CZelPanWnd : public QWidget {
 public:
  CZelPanWnd(QWidget* owner, int32_t mode, const RECT& floating, const RECT& docked);
  ~CZelPanWnd() override;

  void SetInfo(const ZelPanInfo& info);
  void GetInfo(ZelPanInfo& info) const;
  void Refresh();
  // The other form (or the same) at the rectangle; the content is kept.
  bool SwitchMode(const RECT& rect, int32_t mode);

  bool Floating() const { return mode_ == zelpan::Floating; }
  QSize FloatingSize() const { return floatingSize_; }
  QSize DockedSize() const { return dockedSize_; }
  // Where things lie, in client coordinates (for tests).
  RECT ContentArea() const;
  RECT PictureArea() const;
  RECT PageRect() const { return pageRect_; }
  RECT FrameRect() const;
  RECT DragRect() const { return dragRect_; }
  RECT CloseButton() const;
  int HitTest(QPoint p) const;
  int32_t Scale() const { return scale_; }
  const plat::gfx::Surface& Picture() const { return surface_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Notify(uint32_t message, uint64_t wParam, int64_t lParam);
  void Rebuild();
  void FreePicture();
  void Paint();
  void ShowCursor(int kind);
  void SetVisibleFrom(int32_t left, int32_t top);
  bool InCaptionDrag(QPoint p) const;

  QWidget* owner_ = nullptr;
  ZelImgHandle* image_ = nullptr;
  uint32_t imageRecord_ = 0;
  int32_t page_ = 0, zoom_ = 0, source_ = 0, annotations_ = 0;
  RECT visible_{};
  bool rebuild_ = false;
  int32_t mode_ = zelpan::Floating;
  BITMAPINFOHEADER* picture_ = nullptr;
  void* bits_ = nullptr;
  RECT pageRect_{};
  int32_t scale_ = 0;
  QSize floatingSize_, dockedSize_;
  // The drag: 0 none, 1 move, 2 top-left, 3 top-right, 4 bottom-right, 5 bottom-left.
  int kind_ = 0;
  QPoint start_;
  RECT startFrame_{}, dragRect_{};
  bool closePressed_ = false, closePushed_ = false, captionDrag_ = false;
  int cursorKind_ = -1;
  plat::gfx::Surface surface_;
};

CZelPanWnd* panWndOf(QWidget* w);

}  // namespace zelmain
