#pragma once
// Whether a window goes on painting while the windows' thread waits: every
// few milliseconds, once `waiting()` holds, the widget is asked to repaint;
// the paint comes only if the event loop runs during the wait, and `then`
// runs once it came (a close asked for during the wait, a release of the
// wait).
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace testkit {

class RepaintWhileWaiting : public QObject {
 public:
  RepaintWhileWaiting(QWidget& w, std::function<bool()> waiting, std::function<void()> then = {})
      : widget_(w), waiting_(std::move(waiting)), then_(std::move(then)) {
    w.installEventFilter(this);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(5);
  }
  // The widget painted during the wait.
  bool repainted() const { return repainted_; }
  bool eventFilter(QObject*, QEvent* e) override {
    paints_ += e->type() == QEvent::Paint;
    return false;
  }

 private:
  void poll() {
    if (!waiting_()) return;
    if (asked_ < 0) {
      asked_ = paints_;
      widget_.update();
      return;
    }
    if (paints_ == asked_) return;
    timer_.stop();
    repainted_ = true;
    if (then_) then_();
  }

  QWidget& widget_;
  std::function<bool()> waiting_;
  std::function<void()> then_;
  QTimer timer_;
  int paints_ = 0, asked_ = -1;
  bool repainted_ = false;
};

}  // namespace testkit
