#include <toollib/busy_close.h>

#include <plat/ui/application.h>
#include <plat/ui/message_box.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

namespace toollib {

namespace {

// How often a held forced end looks whether the editor is idle again.
constexpr int kIdleLookMs = 100;

}  // namespace

CBusyCloseGuard::CBusyCloseGuard(QWidget& window, std::function<bool()> busy, std::function<bool()> exchanging)
    : QObject(&window), window_(window), busy_(std::move(busy)), exchanging_(std::move(exchanging)) {
  window.installEventFilter(this);
}

bool CBusyCloseGuard::eventFilter(QObject* watched, QEvent* e) {
  if (watched != &window_ || e->type() != QEvent::Close || !Busy()) return false;
  e->ignore();
  if (plat::ui::Application::endForced() && !pending_) {
    pending_ = true;
    CloseWhenIdle();
  }
  return true;
}

bool CBusyCloseGuard::Busy() const {
  // A modal box or dialog over the editor is a command's that has not
  // ended: the command goes on once it returns.
  const QWidget* modal = QApplication::activeModalWidget();
  return busy_() || (modal && modal != &window_);
}

void CBusyCloseGuard::CloseWhenIdle() {
  QTimer::singleShot(kIdleLookMs, this, [this] {
    // A box cancelled now ends its loop only once this returns: the close
    // waits for a later look, when the command has gone on from it.
    if (plat::ui::Application::endSignalled() && !(exchanging_ && exchanging_()) && CancelOpenBox())
      return CloseWhenIdle();
    if (Busy()) return CloseWhenIdle();
    pending_ = false;
    // A destroyed window that the refused close made anew is its user's
    // again: nothing is closed then.  A signal's end stays asked for.
    using plat::ui::Application;
    if ((Application::endSignalled() || Application::endForced()) && window_.isVisible()) window_.close();
  });
}

bool CBusyCloseGuard::CancelOpenBox() {
  // The topmost one: a box a dialog opened goes first, the dialog at a
  // later look.  A dialog's cancel is its own (OnCancel), which may refuse.
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == &window_) return false;
  if (modal != cancelled_)
    std::fprintf(stderr, "The session ends: \"%s\" is cancelled.\n", modal->windowTitle().toStdString().c_str());
  cancelled_ = modal;
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  else modal->close();
  return true;
}

}  // namespace toollib
