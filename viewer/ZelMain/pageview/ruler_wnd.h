#pragma once
// The ruler window along the top (horizontal) or the left (vertical) edge
// of its parent, with ticks and numbers in millimetres, inches or image
// pixels for the page's position, size, resolution and zoom.
#include <plat/gfx/fonts.h>
#include <plat/gfx/surface.h>
#include <zelmain/ruler.h>

#include <QWidget>

#include <cstdint>

namespace zelmain {

class CZelRulerWnd : public QWidget {
 public:
  explicit CZelRulerWnd(QWidget* parent);
  ~CZelRulerWnd() override;

  int SetInfo(const ZelRulerInfo& info);
  void GetInfo(ZelRulerInfo& info) const;
  // Along the parent's top or left edge.
  void Place();
  bool Vertical() const { return orientation_ != 0; }
  int32_t Thickness() const { return thickness_; }
  // The picture as last painted.
  const plat::gfx::Surface& Picture() const { return surface_; }
  // Draws the ruler into `s` (of the client size).
  void Draw(plat::gfx::Surface& s) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  int32_t orientation_ = 1;
  int32_t unit_ = 2;
  int32_t xDpi_ = 72, yDpi_ = 72;
  int32_t zoom_ = 10000;
  int32_t origin_ = 0;
  int32_t extent_ = 0;
  int32_t thickness_ = 18;
  plat::gfx::fonts::LogFontA font_{};
  bool hasFont_ = false;
  plat::gfx::Surface surface_;
};

CZelRulerWnd* rulerOf(QWidget* w);

}  // namespace zelmain
