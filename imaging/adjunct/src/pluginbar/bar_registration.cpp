// The running bar's registration after its window's first exposure.
#include "pluginbar/bar_registration.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <adjunct/pluginbar/bar_state.h>

namespace adjunct::pluginbar {
namespace {

// Lives on the bar window: watches its top-level window, which has a
// window of the window system only once it is shown.
class Registration : public QObject {
 public:
  explicit Registration(QWidget* bar) : QObject(bar), top_(bar->window()) {
    if (QWindow* w = top_->windowHandle(); w && w->isExposed()) registerSoon();
    else watch();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == top_ && e->type() == QEvent::Show) watch();
    else if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) registerSoon();
    return false;
  }

 private:
  void watch() {
    top_->installEventFilter(this);
    if (QWindow* w = top_->windowHandle(); w && !watched_) {
      w->installEventFilter(this);
      watched_ = w;
    }
  }
  void registerSoon() {
    top_->removeEventFilter(this);
    if (watched_) watched_->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] {
      BarState& bar = barState();
      if (bar.barCreated && !bar.running) RegisterRunningPluginBar(bar);
      deleteLater();
    });
  }
  QPointer<QWidget> top_;
  QPointer<QWindow> watched_;
};

}  // namespace

void registerWhenShown(QWidget* bar) { new Registration(bar); }

}  // namespace adjunct::pluginbar
