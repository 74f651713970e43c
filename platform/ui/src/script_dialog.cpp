// Scripts working the program's dialogs with real input events.
#include <plat/ui/dialog.h>
#include <plat/ui/form_window.h>
#include <plat/ui/script.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "script_internal.h"

namespace plat::ui::script {

// A dialog, or a plain window of the program's own (its form is then its
// client area).
struct DialogDriver::Target {
  QPointer<QWidget> window;
  DialogForm* form = nullptr;
  Dialog* dialog() const { return dynamic_cast<Dialog*>(window.data()); }
  DialogForm* liveForm() const { return window ? form : nullptr; }
};

namespace detail {

// Mouse press and release at `at`, as a click of the left button.
// The release goes to the widget only while it is still there: the press
// may have closed it.
void clickAt(QWidget* w, QPoint at) {
  const QPointer<QWidget> target(w);
  const QPointF local(at), global(w->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  if (!target) return;
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

void keyTo(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
  const QPointer<QWidget> target(w);
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  if (!target) return;
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

int qtKey(int virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) return virtualKey;
  switch (virtualKey) {
    case vk::Back: return Qt::Key_Backspace;
    case vk::Tab: return Qt::Key_Tab;
    case vk::Return: return Qt::Key_Return;
    case vk::Escape: return Qt::Key_Escape;
    case vk::Space: return Qt::Key_Space;
    case vk::Prior: return Qt::Key_PageUp;
    case vk::Next: return Qt::Key_PageDown;
    case vk::End: return Qt::Key_End;
    case vk::Home: return Qt::Key_Home;
    case vk::Left: return Qt::Key_Left;
    case vk::Up: return Qt::Key_Up;
    case vk::Right: return Qt::Key_Right;
    case vk::Down: return Qt::Key_Down;
    case vk::Insert: return Qt::Key_Insert;
    case vk::Delete: return Qt::Key_Delete;
    case vk::Apps: return Qt::Key_Menu;
    default:
      if (virtualKey >= vk::F1 && virtualKey <= vk::F1 + 11) return Qt::Key_F1 + (virtualKey - vk::F1);
      return 0;
  }
}

QString keyText(int key) {
  switch (key) {
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Space: return QStringLiteral(" ");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    default: return (key >= '0' && key <= 'Z') ? QString(QChar(key)) : QString();
  }
}

}  // namespace detail

namespace {

using detail::clickAt;
using detail::keyText;
using detail::keyTo;
using detail::qtKey;

// The form that holds a control: the dialog, one of its pages, or the form
// window whose client area it lies in.
DialogForm* formOf(QWidget* control) {
  QWidget* parent = control ? control->parentWidget() : nullptr;
  if (auto* f = dynamic_cast<DialogForm*>(parent)) return f;
  auto* window = parent ? dynamic_cast<FormWindow*>(parent->parentWidget()) : nullptr;
  return window && window->client() == parent ? window : nullptr;
}

}  // namespace

DialogDriver::DialogDriver() : target_(std::make_shared<Target>()) {}
DialogDriver::DialogDriver(Dialog* dialog) : DialogDriver() {
  target_->window = dialog;
  target_->form = dialog;
}
DialogDriver::DialogDriver(FormWindow* window) : DialogDriver() {
  target_->window = window;
  target_->form = window;
}
DialogDriver::DialogDriver(QWidget* window, DialogForm* form) : DialogDriver() {
  target_->window = window;
  target_->form = form;
}
DialogDriver::~DialogDriver() = default;
DialogDriver::DialogDriver(const DialogDriver&) = default;
DialogDriver& DialogDriver::operator=(const DialogDriver&) = default;

bool DialogDriver::isOpen() const { return target_->window && target_->window->isVisible(); }
Dialog* DialogDriver::dialog() const { return target_->dialog(); }
QWidget* DialogDriver::window() const { return target_->window; }
DialogForm* DialogDriver::form() const { return target_->liveForm(); }
std::string DialogDriver::title() const {
  return target_->window ? target_->window->windowTitle().toStdString() : std::string();
}
int DialogDriver::result() const { return dialog() ? dialog()->GetResult() : 0; }

namespace {

// The control numbered `id` of the dialog or of a shown page; a failure
// when there is none (or it is not a W).
template <class W = QWidget>
W* controlOf(const DialogDriver& d, int id, const char* what) {
  QWidget* dialog = d.window();
  if (!dialog) {
    detail::fail("the dialog to " + std::string(what) + " control " + std::to_string(id) + " in is gone");
    return nullptr;
  }
  QWidget* found = d.form()->GetDlgItem(id);
  if (!found) {
    for (QWidget* w : dialog->findChildren<QWidget*>(QString::number(id))) {
      if (!formOf(w)) continue;
      if (!found || (w->isVisible() && !found->isVisible())) found = w;
    }
  }
  W* typed = qobject_cast<W*>(found);
  if (!typed) {
    detail::fail("the dialog \"" + d.title() + "\" has no control " + std::to_string(id) + " to " + what);
  }
  return typed;
}

}  // namespace

DialogDriver& DialogDriver::click(int id) {
  auto* b = controlOf<QAbstractButton>(*this, id, "click");
  if (!b) return *this;
  QPoint at = b->rect().center();
  QStyleOptionButton option;
  option.initFrom(b);
  if (qobject_cast<QCheckBox*>(b)) at = b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, b).center();
  else if (qobject_cast<QRadioButton*>(b)) {
    at = b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, b).center();
  }
  clickAt(b, at);
  return *this;
}

DialogDriver& DialogDriver::type(int id, std::string_view text) {
  QWidget* w = controlOf(*this, id, "type into");
  if (!w) return *this;
  if (auto* c = qobject_cast<QComboBox*>(w)) w = c->lineEdit();
  if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w)) {
    detail::fail("control " + std::to_string(id) + " of \"" + title() + "\" takes no typing");
    return *this;
  }
  w->setFocus(Qt::OtherFocusReason);
  keyTo(w, Qt::Key_A, Qt::ControlModifier);
  keyTo(w, Qt::Key_Delete);
  for (const char32_t c : QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4()) {
    if (c == '\r') continue;
    if (c == '\n') {
      keyTo(w, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      continue;
    }
    const QString ch = QString::fromUcs4(&c, 1);
    const int key = (c >= 'a' && c <= 'z') ? int(c - 'a' + 'A') : (c < 0x80 ? int(c) : 0);
    keyTo(w, key, Qt::NoModifier, ch);
  }
  return *this;
}

DialogDriver& DialogDriver::choose(int id, int index) {
  QWidget* w = controlOf(*this, id, "choose an item of");
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    QListWidgetItem* item = l->item(index);
    if (!item) {
      detail::fail("list box " + std::to_string(id) + " of \"" + title() + "\" has no item " + std::to_string(index));
      return *this;
    }
    l->scrollToItem(item);
    clickAt(l->viewport(), l->visualItemRect(item).center());
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (index < 0 || index >= c->count()) {
      detail::fail("combo box " + std::to_string(id) + " of \"" + title() + "\" has no item " + std::to_string(index));
      return *this;
    }
    c->setFocus(Qt::OtherFocusReason);
    QWidget* keys = c->lineEdit() ? static_cast<QWidget*>(c->lineEdit()) : c;
    for (int guard = c->count(); c->currentIndex() != index && guard >= 0; --guard) {
      keyTo(keys, c->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
  } else if (w) {
    detail::fail("control " + std::to_string(id) + " of \"" + title() + "\" has no items");
  }
  return *this;
}

DialogDriver& DialogDriver::choose(int id, std::string_view item) {
  QWidget* w = controlOf(*this, id, "choose an item of");
  DialogForm* form = formOf(w);
  if (!form) return *this;
  const int index = form->FindStringExact(id, item);
  if (index < 0) {
    detail::fail("control " + std::to_string(id) + " of \"" + title() + "\" has no item \"" + std::string(item) + "\"");
    return *this;
  }
  return choose(id, index);
}

DialogDriver& DialogDriver::press(int virtualKey) {
  QWidget* d = window();
  if (!d) return *this;
  QWidget* to = QApplication::focusWidget();
  if (!to || (to != d && !d->isAncestorOf(to))) to = d->focusWidget() ? d->focusWidget() : d;
  const int key = qtKey(virtualKey);
  keyTo(to, key, Qt::NoModifier, keyText(key));
  return *this;
}

DialogDriver& DialogDriver::chooseMenuCommand(int command) {
  QWidget* w = window();
  if (!w) return detail::fail("the window to choose menu item " + std::to_string(command) + " in is gone"), *this;
  detail::menuCommand(w->findChild<QMenuBar*>(), command, true);
  return *this;
}

std::string DialogDriver::text(int id) const {
  QWidget* w = controlOf(*this, id, "read");
  DialogForm* f = formOf(w);
  return f ? f->GetDlgItemText(id) : std::string();
}

int DialogDriver::checked(int id) const {
  QWidget* w = controlOf<QAbstractButton>(*this, id, "read the check of");
  DialogForm* f = formOf(w);
  return f ? f->IsDlgButtonChecked(id) : 0;
}

bool DialogDriver::enabled(int id) const {
  QWidget* w = controlOf(*this, id, "read");
  return w && w->isEnabled();
}

bool DialogDriver::visible(int id) const {
  QWidget* w = controlOf(*this, id, "read");
  return w && !w->isHidden();
}

int DialogDriver::selection(int id) const {
  QWidget* w = controlOf(*this, id, "read the choice of");
  DialogForm* f = formOf(w);
  return f ? f->GetCurSel(id) : -1;
}

std::vector<std::string> DialogDriver::items(int id) const {
  QWidget* w = controlOf(*this, id, "read the items of");
  DialogForm* f = formOf(w);
  std::vector<std::string> out;
  if (!f) return out;
  for (int i = 0, n = f->GetCount(id); i < n; ++i) out.push_back(f->GetItemText(id, i));
  return out;
}

int DialogDriver::focus() const {
  QWidget* d = window();
  QWidget* w = d ? d->focusWidget() : nullptr;
  while (w && w != d && controlId(w) == 0) w = w->parentWidget();
  return w && w != d ? controlId(w) : 0;
}

DialogDriver findDialog(std::string_view title) {
  const QString wanted = QString::fromUtf8(title.data(), qsizetype(title.size()));
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->windowTitle() != wanted) continue;
    if (auto* d = dynamic_cast<Dialog*>(w)) return DialogDriver(d);
    if (auto* f = dynamic_cast<FormWindow*>(w)) return DialogDriver(f);
    if (auto* f = dynamic_cast<DialogForm*>(w)) return DialogDriver(w, f);
  }
  return DialogDriver();
}

}  // namespace plat::ui::script
