#pragma once
// Page surfaces on screen: QImage views of their memory, and a widget that
// shows one.
#include <plat/export.h>
#include <plat/gfx/surface.h>

#include <QImage>
#include <QWidget>

class QPainter;

namespace plat::ui {

// An image over the surface's memory, without a copy, rows in memory order
// (a bottom-up surface comes out upside down); the surface must outlive it.
PLAT_EXPORT QImage memoryImage(const gfx::Surface& s);
// The picture the right way up: shared for top-down surfaces, a copy for
// bottom-up ones.
PLAT_EXPORT QImage toImage(const gfx::Surface& s);
// Paints the part `clip` of the surface, rows in memory order as
// memoryImage gives them, at the same place of the painter's device.  A
// three-byte surface is first copied into the screen's four-byte pixels,
// so that the painter copies whole rows instead of converting them in
// bands handed to the toolkit's worker threads (each paint of a small
// window then waited for them).
PLAT_EXPORT void drawSurface(QPainter& painter, const QRect& clip, const gfx::Surface& s);

// Shows a surface at a zoom factor, reading its memory directly when
// painting.  Call update() after drawing into the surface.
class PLAT_EXPORT SurfaceView : public QWidget {
 public:
  explicit SurfaceView(QWidget* parent = nullptr);
  // The surface to show (not owned; null shows nothing).
  void setSurface(const gfx::Surface* surface);
  void setZoom(double zoom);
  double zoom() const { return zoom_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const gfx::Surface* surface_ = nullptr;
  double zoom_ = 1.0;
};

}  // namespace plat::ui
