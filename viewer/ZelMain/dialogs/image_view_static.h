#pragma once
// A static control that shows one borrowed DIB at its actual size or
// fitted to the client area, its width or its height, with scroll bars
// while the picture is larger than the area.
#include <plat/gfx/surface.h>
#include <zelcmn/win32.h>

#include <QWidget>

#include <cstdint>

namespace plat::ui {
class ScrollBar;
}

namespace zelmain {

class CZelImageViewStatic : public QWidget {
 public:
  // The fit modes.
  enum Mode : int32_t { ActualSize = 0, FitArea = 1, FitWidth = 2, FitHeight = 3 };

  explicit CZelImageViewStatic(QWidget* parent = nullptr);
  // The picture (header with its colour table, and bits), not owned.
  void SetImage(const BITMAPINFOHEADER* header, const void* bits);
  void SetFitMode(int32_t mode);
  int32_t FitMode() const { return mode_; }
  int32_t ContentWidth() const { return contentWidth_; }
  int32_t ContentHeight() const { return contentHeight_; }
  plat::ui::ScrollBar* VerticalBar() const { return vbar_; }
  plat::ui::ScrollBar* HorizontalBar() const { return hbar_; }
  // The area left to the picture beside the shown bars.
  int ClientWidth() const;
  int ClientHeight() const;
  // The client area as painted.
  void Draw(plat::gfx::Surface& s) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void Relayout();
  void OnScroll(plat::ui::ScrollBar* bar, int code, int32_t track);
  void PlaceBars();

  const BITMAPINFOHEADER* header_ = nullptr;
  const void* bits_ = nullptr;
  int32_t mode_ = ActualSize;
  int32_t contentWidth_ = 0, contentHeight_ = 0;
  plat::ui::ScrollBar* vbar_;
  plat::ui::ScrollBar* hbar_;
};

}  // namespace zelmain
