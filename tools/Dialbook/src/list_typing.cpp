/*
 * Lets the user pick an entry of a drop-down list by typing the start of its text. An event filter
 * takes the printable keys, and typed_ gathers them as a prefix until Start clears it.
 */
#include <dialbook/list_typing.h>

#include <QComboBox>
#include <QKeyEvent>

namespace dialbook {

CListTyping::CListTyping(QComboBox* list) : QObject(list), list_(list) { list_->installEventFilter(this); }

void CListTyping::Start(const std::string& typed) {
  typed_.clear();
  if (!typed.empty()) type(QString::fromStdString(typed));
}

bool CListTyping::choose(const QString& text) {
  for (int i = 0; i < list_->count(); ++i) {
    if (!list_->itemText(i).startsWith(text)) continue;
    list_->setCurrentIndex(i);
    return true;
  }
  return false;
}

// Tries the longer prefix first, then the new key alone: with 1, 12 and 30 in the list, typing 1,
// 2, 3 selects 1, 12 and then 30. If neither fits, selection and prefix stay.
bool CListTyping::type(const QString& text) {
  if (choose(typed_ + text)) {
    typed_ += text;
    return true;
  }
  if (!choose(text)) return false;
  typed_ = text;
  return true;
}

bool CListTyping::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  // Keys without a printable character (Enter, Escape, the arrows, F4) keep
  // the list's own meaning.
  if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  // Used up even without a match, so the list's own key search does not run as well.
  type(text);
  return true;
}

}  // namespace dialbook
