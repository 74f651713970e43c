// Entry boxes counted in ANSI bytes.
#include <faxtools/ansi_text.h>
#include <faxtools/entry_box.h>

#include <plat/ui/beep.h>

#include <QKeyEvent>

namespace dispatcher {

EntryBox::EntryBox(unsigned codePage, QWidget* parent) : QLineEdit(parent), codePage_(codePage) {
  QObject::connect(this, &QLineEdit::textChanged, this, [this] { changed(); });
}

void EntryBox::guardDialText(DialInputGuard* guard, std::function<bool()> skip) {
  guard_ = guard;
  skipGuard_ = std::move(skip);
}

void EntryBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (onEnter) onEnter();
    e->accept();
    return;
  }
  const bool typesCharacter = !e->text().isEmpty() && e->text()[0].isPrint();
  if (typesCharacter && e->key() != Qt::Key_Backspace && limit_ != 0 &&
      ansiByteLength(text().toStdString(), codePage_) >= limit_) {
    if (beep_) plat::ui::messageBeep();
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void EntryBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (guard_) guard_->save(text().toStdString());
  if (onFocus) onFocus();
}

void EntryBox::changed() {
  if (restoring_) return;
  auto restore = [this](const QString& t) {
    restoring_ = true;
    setText(t);
    restoring_ = false;
  };
  std::string now = text().toStdString();
  if (limit_ != 0 && ansiByteLength(now, codePage_) > limit_) return restore(accepted_);
  if (guard_ && !now.empty() && !(skipGuard_ && skipGuard_()) && !guard_->check(now))
    return restore(QString::fromStdString(now));  // the guard gave back the last accepted text
  if (guard_) guard_->save(now);
  accepted_ = text();
  if (onChange) onChange();
}

}  // namespace dispatcher
