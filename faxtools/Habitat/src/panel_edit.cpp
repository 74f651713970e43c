// The panel's box rules (keys, changes, focus) and its Edit menu with the
// one-step undo.
#include "panel_box.h"

#include <faxtools/ansi_text.h>

#include <plat/ui/beep.h>
#include <plat/ui/clipboard.h>
#include <plat/ui/menu.h>

#include <QMenuBar>

namespace habitat {
namespace {

// The dial boxes whose clipboard commands keep the dial rule.
bool isDialBox(int n) { return n == 21 || n == 22 || n == 13 || (n >= 7 && n <= 10); }

}  // namespace

const BoxRule* EnvironmentPanel::activeBox() const {
  QWidget* w = focusWidget();
  for (const auto& [n, b] : boxes_)
    if (w && w == box(n)) return b;
  return nullptr;
}

bool EnvironmentPanel::keyPressed(const BoxRule& b, QKeyEvent* e) {
  QLineEdit* edit = box(b.number);
  // The edit shortcuts go through the menu, as its items allow them now.
  const std::pair<QKeySequence::StandardKey, int> shortcuts[] = {
      {QKeySequence::Undo, 0}, {QKeySequence::Cut, 2}, {QKeySequence::Copy, 3}, {QKeySequence::Paste, 4}};
  for (const auto& [key, index] : shortcuts) {
    if (!e->matches(key)) continue;
    updateEditMenu();
    QAction* item = plat::ui::findMenuItem(plat::ui::menuBarMenu(menuBar(), 1), ctl::editMenu(index), plat::ui::By::Command);
    if (item && item->isEnabled()) editCommand(index);
    return true;
  }
  if (e->matches(QKeySequence::Redo)) return true;
  // KeyDown rule D: a deletion in a box with text is recorded; any key disarms.
  if (b.deletionRule && !edit->text().trimmed().isEmpty()) {
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
      const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      undo_.recordDeletion(b.number, edit->text(), edit->cursorPosition(), start, int(edit->selectedText().size()),
                           e->key() == Qt::Key_Backspace);
    }
    undo_.armed = false;
  }
  // KeyPress: the typed character, Backspace 8 and Enter 13.
  char32_t key = 0;
  if (e->key() == Qt::Key_Backspace) key = kBackspace;
  else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) key = kEnter;
  else if (!e->text().isEmpty()) key = e->text().toUcs4().value(0);
  if (key == 0) return false;
  const size_t bytes = dispatcher::ansiByteLength(edit->text().toStdString(), program_.codePage);
  const KeyOutcome o = keyPress(b.rule, key, bytes, b.maxLength);
  if (o.beep) plat::ui::messageBeep();
  if (o.nextBox) {
    QWidget* next = nullptr;
    if (b.rule == KeyRule::LastPath)
      next = IsDlgItemEnabled(ctl::Combo6) ? GetDlgItem(ctl::Combo6) : GetDlgItem(ctl::text(18));
    else if (b.next)
      next = box(b.next);
    if (next) next->setFocus(Qt::TabFocusReason);
  }
  return !o.pass;
}

void EnvironmentPanel::undoHook() {
  if (undoing_) return;
  if (!undo_.armed) {
    undo_.armed = true;
    return;
  }
  if (const BoxRule* b = activeBox()) {
    QLineEdit* e = box(b->number);
    undo_.recordTyping(b->number, e->hasSelectedText() ? e->selectionStart() : e->cursorPosition());
  } else {
    undo_.recordTyping(-1, 0);
  }
}

void EnvironmentPanel::changed(const BoxRule& b) {
  QLineEdit* e = box(b.number);
  if (b.change == BoxRule::Dial) {
    // A change that breaks the dial rule is taken back whole; taking it
    // back raises a change that passes.
    if (!e->text().isEmpty() && !loading_ && !isDialText(e->text())) {
      e->setText(lastValidDial_);
      return;
    }
  }
  if (b.change != BoxRule::Untracked && tracking_) undoHook();
  if (!loading_) enableApply();
  if (b.change == BoxRule::Dial) lastValidDial_ = e->text();
}

void EnvironmentPanel::gotFocus(const BoxRule& b) {
  QLineEdit* e = box(b.number);
  e->selectAll();
  undo_.freshFocus = true;
  if (b.change == BoxRule::Dial) lastValidDial_ = e->text();
}

void EnvironmentPanel::updateEditMenu() {
  QMenu* edit = plat::ui::menuBarMenu(menuBar(), 1);
  auto item = [&](int i) { return plat::ui::findMenuItem(edit, ctl::editMenu(i), plat::ui::By::Command); };
  const BoxRule* b = activeBox();
  const bool selection = b && box(b->number)->hasSelectedText();
  item(0)->setEnabled(b && undo_.offered());
  item(2)->setEnabled(selection);
  item(3)->setEnabled(selection);
  item(4)->setEnabled(b != nullptr);
}

void EnvironmentPanel::editCommand(int index) {
  undo_.armed = false;
  const BoxRule* b = activeBox();
  if (index == 0) {
    undoLastEdit();
    return;
  }
  // The PIN takes no part in the clipboard.
  if (!b || b->number == 4) return;
  QLineEdit* e = box(b->number);
  const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
  const QString selected = e->selectedText();
  const QString t = e->text();
  switch (index) {
    case 2: {
      const QString rest = t.left(start) + t.mid(start + selected.size());
      // A cut that would leave a dial box starting with "s" is refused whole.
      if (isDialBox(b->number) && !rest.isEmpty() && !isDialText(rest)) {
        plat::ui::clipboard::clear();
        break;
      }
      plat::ui::clipboard::set({.text = selected.toStdString()});
      e->setText(rest);
      e->setCursorPosition(start);
      undo_.text = selected;
      undo_.position = start;
      undo_.box = b->number;
      undo_.kind = UndoRecord::Cut;
      break;
    }
    case 3: plat::ui::clipboard::set({.text = selected.toStdString()}); break;
    case 4: {
      const QString c = QString::fromStdString(plat::ui::clipboard::text());
      bool accepted = true;
      if (isDialBox(b->number)) accepted = dialPasteAccepted(t, c, start);
      else if (b->number == 11) accepted = digitsOnly(c);
      int kept = 0;
      if (accepted) {
        QString now = t.left(start) + c + t.mid(start + selected.size());
        if (b->maxLength > 0 && now.size() > b->maxLength) now.truncate(b->maxLength);
        e->setText(now);
        // What the box holds of the paste (nothing when the dial rule took it back).
        if (e->text() == now) kept = qBound(0, qMin(int(c.size()), int(now.size()) - start), int(c.size()));
        e->setCursorPosition(qMin(start + kept, int(e->text().size())));
      }
      undo_.box = b->number;
      undo_.kind = UndoRecord::Paste;
      undo_.position = start;
      undo_.length = kept;
      undo_.text.clear();
      break;
    }
    default: break;
  }
  undo_.armed = true;
}

void EnvironmentPanel::undoLastEdit() {
  if (boxes_.count(undo_.box) == 0) return;
  QLineEdit* e = box(undo_.box);
  e->setFocus(Qt::OtherFocusReason);
  int caret = 0;
  const QString clipboard = QString::fromStdString(plat::ui::clipboard::text());
  const QString now = undo_.undo(e->text(), clipboard, caret);
  undoing_ = true;
  e->setText(now);
  e->setCursorPosition(caret);
  undoing_ = false;
  undo_.freshFocus = true;
  undo_.armed = true;
}

}  // namespace habitat
