#include <plat/ui/modal_dialog.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace plat::ui {

ModalDialog::ModalDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

ModalDialog::~ModalDialog() = default;

void ModalDialog::initOnce() {
  if (initialised_) return;
  initialised_ = true;
  OnInitDialog();
}

int ModalDialog::DoModal() {
  ended_ = 0;
  initOnce();
  const int r = exec();
  return ended_ ? ended_ : (r == QDialog::Accepted ? IDOK : IDCANCEL);
}

void ModalDialog::Create() {
  ended_ = 0;
  initOnce();
  show();
}

void ModalDialog::EndDialog(int result) { done(result); }

void ModalDialog::done(int r) {
  ended_ = r;
  QDialog::done(r);
}

void ModalDialog::EnableDlgItem(int id, bool enable) const {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

void ModalDialog::ShowDlgItem(int id, bool show) const {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

bool ModalDialog::IsDlgItemEnabled(int id) const {
  QWidget* w = GetDlgItem(id);
  return w && w->isEnabled();
}

std::string ModalDialog::GetDlgItemText(int id) const {
  QWidget* w = GetDlgItem(id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  return {};
}

void ModalDialog::SetDlgItemText(int id, const std::string& text) const {
  QWidget* w = GetDlgItem(id);
  const QString t = QString::fromStdString(text);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(t);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
  else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
}

void ModalDialog::GotoDlgCtrl(QWidget* control) const {
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(control)) e->selectAll();
}

void ModalDialog::NextDlgCtrl() { focusNextChild(); }

QPushButton* ModalDialog::addButton(int id, const char* text, const QRect& r) {
  auto* b = place(new QPushButton(QString::fromUtf8(text)), id, r);
  b->setAutoDefault(false);
  if (id == IDOK) {
    b->setDefault(true);
    connect(b, &QPushButton::clicked, this, [this] { OnOK(); });
  } else if (id == IDCANCEL) {
    connect(b, &QPushButton::clicked, this, [this] { OnCancel(); });
  }
  return b;
}

QLabel* ModalDialog::addLabel(int id, const char* text, const QRect& r) {
  return place(new QLabel(QString::fromUtf8(text)), id, r);
}

QLineEdit* ModalDialog::addEdit(int id, const QRect& r, int maxLength) {
  auto* e = place(new QLineEdit, id, r);
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

QRadioButton* ModalDialog::addRadio(int id, const char* text, const QRect& r) {
  return place(new QRadioButton(QString::fromUtf8(text)), id, r);
}

QFrame* ModalDialog::addSeparator(int id, const QRect& r) {
  auto* f = place(new QFrame, id, r);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

}  // namespace plat::ui
