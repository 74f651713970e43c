#include <toollib/busy_close.h>

#include <plat/ui/application.h>

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace toollib {

namespace {

// How often a held forced end looks whether the editor is idle again.
constexpr int kIdleLookMs = 100;

}  // namespace

CBusyCloseGuard::CBusyCloseGuard(QWidget& window, std::function<bool()> busy)
    : QObject(&window), window_(window), busy_(std::move(busy)) {
  window.installEventFilter(this);
}

bool CBusyCloseGuard::eventFilter(QObject* watched, QEvent* e) {
  if (watched != &window_ || e->type() != QEvent::Close || !busy_()) return false;
  e->ignore();
  if (plat::ui::Application::endForced() && !pending_) {
    pending_ = true;
    CloseWhenIdle();
  }
  return true;
}

void CBusyCloseGuard::CloseWhenIdle() {
  QTimer::singleShot(kIdleLookMs, this, [this] {
    if (busy_()) return CloseWhenIdle();
    pending_ = false;
    // A destroyed window that the refused close made anew is its user's
    // again: nothing is closed then.
    if (plat::ui::Application::endForced() && window_.isVisible()) window_.close();
  });
}

}  // namespace toollib
