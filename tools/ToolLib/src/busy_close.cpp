#include <toollib/busy_close.h>

#include <plat/ui/application.h>
#include <plat/ui/message_box.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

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
    if (Busy()) return CloseWhenIdle();
    pending_ = false;
    // A destroyed window that the refused close made anew is its user's
    // again: nothing is closed then.  A signal's end stays asked for.
    using plat::ui::Application;
    if ((Application::endSignalled() || Application::endForced()) && window_.isVisible()) window_.close();
  });
}

int EditorMessageBox(QWidget* parent, std::string_view text, std::string_view caption, unsigned style) {
  if (!plat::ui::Application::endForced()) return plat::ui::messageBox(parent, text, caption, style);
  std::fprintf(stderr, "%s: %s\n", std::string(caption).c_str(), std::string(text).c_str());
  const std::unique_ptr<QMessageBox> box = plat::ui::buildMessageBox(parent, text, caption, style);
  return plat::ui::resultOf(*box);
}

}  // namespace toollib
