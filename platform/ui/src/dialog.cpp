// The dialog's life: initialisation once, the modal loop or the modeless
// show, and the commands that end it.
#include <plat/ui/dialog.h>
#include <plat/ui/screen.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "script_internal.h"

namespace plat::ui {

Dialog::Dialog(QWidget* parent) : QDialog(parent), DialogForm(this) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

Dialog::Dialog(const DialogTemplate& t, QWidget* parent) : Dialog(parent) { applyTemplate(t); }

Dialog::~Dialog() = default;

void Dialog::initOnce() {
  if (initialised_) return;
  initialised_ = true;
  OnInitDialog();
  finishLayout();
  // A framed dialog is wide enough for its title whole in the title bar.
  if (!(windowFlags() & Qt::FramelessWindowHint)) keepTitleWhole(*this);
  focusFirstTextField(*this);
}

int Dialog::DoModal() {
  ended_ = 0;
  // At a forced end (a logout) no one is there to answer: the dialog does
  // not open, and its caller goes on as after Cancel.
  if (script::detail::noOneToOpenFor(windowTitle())) return ended_ = IDCANCEL;
  initOnce();
  // A script drives the dialog from inside its loop.
  if (std::function<void()> drive = script::detail::driverFor(*this)) QTimer::singleShot(0, this, drive);
  const int r = exec();
  return ended_ ? ended_ : (r == QDialog::Accepted ? IDOK : IDCANCEL);
}

void Dialog::Create() {
  ended_ = 0;
  initOnce();
  show();
  if (std::function<void()> drive = script::detail::driverFor(*this)) drive();
}

void Dialog::EndDialog(int result) { done(result); }

void Dialog::done(int r) {
  ended_ = r;
  QDialog::done(r);
}

bool Dialog::OnCommand(int id, int code) {
  if (DialogForm::OnCommand(id, code)) return true;
  if (code != bn::Clicked) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

void Dialog::SetDefID(int id) {
  for (QPushButton* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    b->setDefault(controlId(b) == id);
  }
}

int Dialog::GetDefID() const {
  for (QPushButton* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (b->isDefault()) return controlId(b);
  }
  return 0;
}

void Dialog::showEvent(QShowEvent* e) {
  initOnce();
  QDialog::showEvent(e);
  // Once the show is done (a tab control or the default button may have
  // taken the focus meanwhile), the first field is made sure of again.
  if (!focusChecked_) {
    focusChecked_ = true;
    QTimer::singleShot(0, this, [this] { focusFirstTextField(*this); });
  }
}

void Dialog::keyPressEvent(QKeyEvent* e) {
  // Enter with no default button to click is IDOK, as Win32 sends it.
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (enter && e->modifiers() == Qt::NoModifier && GetDefID() == 0) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if (!focused) {
      SendCommand(IDOK, bn::Clicked);
      return;
    }
  }
  QDialog::keyPressEvent(e);
}

ChildDialog::ChildDialog(QWidget* parent) : QWidget(parent), DialogForm(this) {}

ChildDialog::ChildDialog(const DialogTemplate& t, QWidget* parent) : ChildDialog(parent) { applyTemplate(t); }

ChildDialog::~ChildDialog() = default;

void ChildDialog::showEvent(QShowEvent* e) {
  if (!laidOut_) {
    laidOut_ = true;
    finishLayout();
  }
  QWidget::showEvent(e);
}

}  // namespace plat::ui
