#include "mnemonic_button.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace paperdesk {

namespace {

// The mnemonic of Alt with the key, when it is one of the three taken.
const char* takenMnemonic(const QKeyEvent& e) {
  if (!(e.modifiers() & Qt::AltModifier)) return nullptr;
  switch (e.key()) {
    case Qt::Key_A: return "&A";
    case Qt::Key_O: return "&O";
    case Qt::Key_X: return "&X";
    default: return nullptr;
  }
}

}  // namespace

bool CMnemonicButton::SubclassDlgItem(QAbstractButton* button, std::function<void()> postCommand) {
  if (!button) return false;
  if (button_) button_->removeEventFilter(this);
  button_ = button;
  post_ = std::move(postCommand);
  button->installEventFilter(this);
  return true;
}

bool CMnemonicButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched != button_) return false;
  const QEvent::Type t = event->type();
  if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress && t != QEvent::KeyRelease) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!takenMnemonic(*key)) return false;
  // Taken from the window's shortcuts: the key comes to the button.
  if (t == QEvent::ShortcutOverride) {
    key->accept();
    return true;
  }
  if (t == QEvent::KeyPress) return true;
  return OnSysKeyUp(takenMnemonic(*key));
}

bool CMnemonicButton::OnSysKeyUp(const char* mnemonic) {
  if (button_ && button_->text().toUpper().contains(QLatin1String(mnemonic)) && post_) post_();
  return true;
}

}  // namespace paperdesk
