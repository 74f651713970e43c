#pragma once
// The panel's text boxes: what each one's rules are, and the edit control
// that hands its keys to the panel before it takes them.
#include <habitat/panel.h>

#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

namespace habitat {

struct BoxRule {
  enum ChangeRule { Tracked, Dial, Untracked };  // C1, C2, C3
  int number;        // TextN
  int page;          // 1 to 4
  int labelControl;  // LabelN beside it
  int labelText;     // the label's text
  KeyRule rule;
  int next;          // TextN that Enter moves to; 0: none, or by the rule
  ChangeRule change;
  bool deletionRule;  // KeyDown rule D
  int maxLength;      // 0: none
  bool focusRules() const { return change != Untracked; }
};

// A line edit whose keys go to the panel first; the clipboard and undo
// are the panel's, never the control's own.
class PanelEdit : public QLineEdit {
 public:
  PanelEdit() {
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
  }
  // True when the panel took the key.
  std::function<bool(QKeyEvent*)> onKey;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (onKey && onKey(e)) return;
    QLineEdit::keyPressEvent(e);
  }
  bool event(QEvent* e) override {
    // The edit shortcuts are the panel's menu commands.
    if (e->type() == QEvent::ShortcutOverride) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) || k->matches(QKeySequence::Cut) ||
          k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste)) {
        e->accept();
        return true;
      }
    }
    return QLineEdit::event(e);
  }
};

}  // namespace habitat
