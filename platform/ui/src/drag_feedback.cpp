// Inversion by the difference with white: the overlay paints on the same
// backing store as the widget under it, after it.
#include <plat/ui/drag_feedback.h>

#include <QEvent>
#include <QPainter>
#include <QPen>

namespace plat::ui {

DragFeedback::DragFeedback(QWidget* over) : QWidget(over) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(over->rect());
  over->installEventFilter(this);
  raise();
  show();
}

void DragFeedback::invertRect(const QRect& r, int thickness) { toggle({Kind::Rect, r.normalized(), {}, std::max(1, thickness)}); }

void DragFeedback::invertLine(const QLine& line, int thickness) { toggle({Kind::Line, {}, line, std::max(1, thickness)}); }

void DragFeedback::invertEllipse(const QRect& r, int thickness) {
  toggle({Kind::Ellipse, r.normalized(), {}, std::max(1, thickness)});
}

void DragFeedback::eraseAll() {
  shapes_.clear();
  update();
}

void DragFeedback::toggle(const Shape& s) {
  // Two equal shapes cancel, as a second XOR drawing does.
  if (auto it = std::find(shapes_.begin(), shapes_.end(), s); it != shapes_.end()) {
    shapes_.erase(it);
  } else {
    shapes_.push_back(s);
  }
  raise();
  update();
}

void DragFeedback::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Difference);
  for (const Shape& s : shapes_) {
    if (s.kind == Kind::Line) {
      p.setPen(QPen(Qt::white, s.thickness, Qt::SolidLine, Qt::FlatCap));
      p.drawLine(s.segment);
      continue;
    }
    if (s.kind == Kind::Ellipse) {
      p.setPen(QPen(Qt::white, s.thickness));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(s.rect.adjusted(0, 0, -1, -1));
      continue;
    }
    const QRect& r = s.rect;
    const int t = std::min({s.thickness, (r.width() + 1) / 2, (r.height() + 1) / 2});
    // Four bands that do not overlap, so no pixel is inverted twice.
    p.fillRect(QRect(r.left(), r.top(), r.width(), t), Qt::white);
    p.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), Qt::white);
    p.fillRect(QRect(r.left(), r.top() + t, t, r.height() - 2 * t), Qt::white);
    p.fillRect(QRect(r.right() - t + 1, r.top() + t, t, r.height() - 2 * t), Qt::white);
  }
}

bool DragFeedback::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parent() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  if (watched == parent() && e->type() == QEvent::ChildAdded) raise();
  return false;
}

}  // namespace plat::ui
