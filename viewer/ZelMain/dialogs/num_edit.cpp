// The numeric edit of the viewer's dialogs.
#include "num_edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <string>

namespace zelmain {

namespace num_edit {

// Text that reaches the edit by other ways than typing and pasting
// (dropped) keeps only its digits.
class DigitsOnly : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    QString digits;
    int cursor = 0;
    for (int i = 0; i < input.size(); ++i) {
      if (!input[i].isDigit() || input[i].unicode() > 0x7F) continue;
      digits += input[i];
      if (i < pos) ++cursor;
    }
    input = digits;
    pos = cursor;
    return Acceptable;
  }
};

int digitsOf(uint32_t n) { return int(std::to_string(n).size()); }

// The leading digits as a number, held at the largest 32-bit value.
uint32_t numberOf(const QString& text) {
  uint64_t n = 0;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
    n = std::min<uint64_t>(n * 10 + uint64_t(c.unicode() - '0'), UINT32_MAX);
  }
  return uint32_t(n);
}

}  // namespace num_edit

CZelNumEdit::CZelNumEdit(QWidget* parent) : QLineEdit(parent) {
  setValidator(new num_edit::DigitsOnly(this));
  connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { TextChanged(t); });
}

void CZelNumEdit::SetValue(uint32_t value) {
  value = std::clamp(value, minimum_, maximum_);
  setText(QString::number(value));
  // setText stores the value when the text changes; the same text again does not.
  value_ = value;
  hasValue_ = true;
}

void CZelNumEdit::SetRange(uint32_t a, uint32_t b) {
  minimum_ = std::min(a, b);
  maximum_ = std::max(a, b);
  // A shorter limit cuts the shown text; the value set again is the one held before.
  const uint32_t value = value_;
  setMaxLength(num_edit::digitsOf(maximum_));
  SetValue(value);
}

void CZelNumEdit::PasteDigits() {
  QString digits;
  for (const QChar c : QGuiApplication::clipboard()->text())
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  if (!digits.isEmpty() && !isReadOnly()) insert(digits);
}

void CZelNumEdit::contextMenuEvent(QContextMenuEvent* e) {
  std::unique_ptr<QMenu> menu(createStandardContextMenu());
  if (auto* pasteAction = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
    pasteAction->disconnect();
    connect(pasteAction, &QAction::triggered, this, [this] { PasteDigits(); });
  }
  menu->exec(e->globalPos());
}

void CZelNumEdit::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Paste)) return PasteDigits();
  // Characters: digits and backspace go on, every other one is swallowed;
  // keys without a character (arrows, Delete, shortcuts) are the edit's.
  const QString text = e->text();
  const bool control = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!control && !text.isEmpty() && text[0].isPrint() && e->key() != Qt::Key_Backspace) {
    const QChar c = text[0];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return;
  }
  QLineEdit::keyPressEvent(e);
}

void CZelNumEdit::TextChanged(const QString& text) {
  if (text.isEmpty()) {
    value_ = 0;
    hasValue_ = false;
    return;
  }
  value_ = num_edit::numberOf(text);
  hasValue_ = true;
}

}  // namespace zelmain
