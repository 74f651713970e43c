#pragma once
// Drag feedback drawn over a widget the Win32 way: rectangles and lines
// that invert what lies under them, drawn and erased in place (drawing the
// same shape again erases it, as DrawFocusRect and R2_NOT lines do), for
// rubber bands, splitter bands, frames being moved and the ellipses of
// shapes being dragged.  The feedback lies
// on an overlay above the widget's children and takes no input.
#include <plat/export.h>

#include <QLine>
#include <QRect>
#include <QWidget>

#include <vector>

namespace plat::ui {

class PLAT_EXPORT DragFeedback : public QWidget {
 public:
  // Covers `over` (and follows its size) until destroyed.
  explicit DragFeedback(QWidget* over);

  // A rectangle's outline `thickness` pixels wide, inside `r`.
  void invertRect(const QRect& r, int thickness = 1);
  void invertLine(const QLine& line, int thickness = 1);
  // The outline of the ellipse inscribed in `r`.
  void invertEllipse(const QRect& r, int thickness = 1);
  // Erases everything drawn.
  void eraseAll();
  bool empty() const { return shapes_.empty(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  enum class Kind { Rect, Line, Ellipse };
  struct Shape {
    Kind kind;
    QRect rect;
    QLine segment;
    int thickness;
    bool operator==(const Shape&) const = default;
  };
  void toggle(const Shape& s);

  std::vector<Shape> shapes_;
};

}  // namespace plat::ui
