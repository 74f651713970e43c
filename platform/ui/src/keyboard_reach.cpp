// The controls of a shown window that the keyboard cannot reach: Tab passes
// them by and no Alt letter or shortcut works them.
#include <plat/ui/dialog_items.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/testing.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>

#include <set>

namespace plat::ui {

namespace {

bool within(const QWidget* w, const QWidget* window, const char* kind) {
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (p->inherits(kind)) return true;
  return false;
}

// A control the user works, and not a part of another control (a combo
// box's edit, a list's scroll bars, a tab row's arrows) or of a tool bar,
// whose commands are the menus'.
bool worked(const QWidget* w, const QWidget* window) {
  if (within(w, window, "QToolBar") || within(w, window, "QComboBox") || within(w, window, "QAbstractSpinBox") ||
      within(w, window, "QTabBar") || within(w, window, "QAbstractItemView") || w->inherits("QHeaderView"))
    return false;
  // Up-down arrows count the number typed in the field beside them; a
  // window's own scroll bars (no control of its dialog) move its view.
  if (qobject_cast<const QAbstractSlider*>(w))
    return !within(w, window, "QAbstractScrollArea") && !dynamic_cast<const UpDownArrows*>(w) && controlId(w) > 0;
  // An option button the mouse passes through and the focus never takes
  // shows a state the program sets, not a choice.
  if (qobject_cast<const QRadioButton*>(w) && w->focusPolicy() == Qt::NoFocus &&
      w->testAttribute(Qt::WA_TransparentForMouseEvents))
    return false;
  if (qobject_cast<const QAbstractButton*>(w)) return !qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
  // A read-only line or page shows a text, like a label.
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
  if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QTabBar*>(w);
}

bool hasMnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) return true;
    ++i;
  }
  return false;
}

// An option button that the arrow keys reach from another of its group
// (the one Tab stops at).  The arrows move within the button's group, or
// without one among the auto-exclusive buttons of its parent, and pass by
// a button the focus never takes.
bool arrowsReach(const QWidget* w) {
  auto* radio = qobject_cast<const QRadioButton*>(w);
  if (!radio || !w->parentWidget() || w->focusPolicy() == Qt::NoFocus) return false;
  QList<QAbstractButton*> peers;
  if (const QButtonGroup* group = radio->group()) {
    peers = group->buttons();
  } else if (radio->autoExclusive()) {
    for (QAbstractButton* b : w->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
      if (b->autoExclusive() && !b->group()) peers << b;
  }
  for (const QAbstractButton* r : peers)
    if (r != w && r->isEnabled() && r->isVisible() && (r->focusPolicy() & Qt::TabFocus)) return true;
  return false;
}

}  // namespace

std::vector<std::string> keyboardUnreachable(QWidget& window) {
  // Fields a label's Alt letter goes to.
  std::set<const QWidget*> named;
  for (const QLabel* l : window.findChildren<QLabel*>())
    if (l->buddy() && hasMnemonic(l->text()) && l->isVisibleTo(&window)) named.insert(l->buddy());
  std::vector<std::string> faults;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (w->isWindow() || !w->isVisibleTo(&window) || !w->isEnabled() || w->size().isEmpty() || !worked(w, &window))
      continue;
    if ((w->focusPolicy() & Qt::TabFocus) || named.count(w) || arrowsReach(w)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && (hasMnemonic(b->text()) || !b->shortcut().isEmpty()))
      continue;
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += QLatin1Char('#') + w->objectName();
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty())
      name += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    faults.push_back((name + QStringLiteral(" is passed by Tab and has no Alt letter")).toStdString());
  }
  return faults;
}

}  // namespace plat::ui
