#pragma once
// Counts the paint events a widget gets while the counter lives: a window
// that goes on painting during a wait shows it here.
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace testkit {

class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget& w) { w.installEventFilter(this); }
  int paints() const { return paints_; }
  bool eventFilter(QObject*, QEvent* e) override {
    paints_ += e->type() == QEvent::Paint;
    return false;
  }

 private:
  int paints_ = 0;
};

}  // namespace testkit
