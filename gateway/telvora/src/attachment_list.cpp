// The attachment drop-down list and its edit dialog.
#include <telvora/App.h>
#include <telvora/AttachmentList.h>

#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <QDateTime>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace telvora {

// Holds the attachment paths in a drop-down list and lets the user edit them in a dialog. The
// dialog works on its own copy: OnInitDialog fills the list box from the combo box, the buttons
// change that copy alone, and OnOK writes it back, so nothing reaches the combo box before OK.
// Both classes open a path through the `view` callback if one is set, and through ViewAttachment
// if not.
CAttachmentCombo::CAttachmentCombo(QWidget* parent)
    : QComboBox(parent), clicks_(QDateTime::currentMSecsSinceEpoch()) {}

void CAttachmentCombo::OnLeftPress(int64_t at) {
  // Each left press is counted, even with nothing selected, because Press stands first in the
  // condition; an index of -1 means there is no path to open.
  if (clicks_.Press(at) && currentIndex() >= 0) {
    const std::string path = currentText().toStdString();
    if (view) {
      view(path);
    } else {
      ViewAttachment(0, path);
    }
    setFocus();
  }
}

void CAttachmentCombo::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnLeftPress(static_cast<int64_t>(e->timestamp()));
  QComboBox::mousePressEvent(e);
}

CEditAttachmentListDlg::CEditAttachmentListDlg(QComboBox& attachments, QWidget* parent)
    : Dialog(parent), attachments_(attachments) {
  setWindowTitle("Edit Attachment List");
  setDialogSize(227, 137);
  list_ = addItem<QListWidget>({plat::ui::Ctl::ListBox, 1066, "", {5, 6, 163, 125}});
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, 3, "Add...", {173, 6, 49, 13}}), &QPushButton::clicked, this,
          [this] { OnAdd(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, 4, "Delete", {173, 23, 49, 14}}), &QPushButton::clicked,
          this, [this] { OnDelete(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, 5, "Up", {173, 40, 49, 14}}), &QPushButton::clicked, this,
          [this] { OnUp(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, 6, "Down", {173, 57, 49, 14}}), &QPushButton::clicked, this,
          [this] { OnDown(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, 1091, "View", {173, 74, 49, 14}}), &QPushButton::clicked,
          this, [this] { OnView(); });
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {173, 101, 49, 13}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {173, 118, 49, 13}});
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnView(); });
}

bool CEditAttachmentListDlg::OnInitDialog() {
  for (int i = 0; i < attachments_.count(); ++i) list_->addItem(attachments_.itemText(i));
  if (list_->count() > 0) list_->setCurrentRow(0);
  return true;
}

void CEditAttachmentListDlg::OnAdd() {
  plat::ui::FileDialog d;
  d.filter = kAttachmentFilter;
  d.multiSelect = true;
  const auto chosen = plat::ui::openFileNames(this, d);
  if (!chosen) return;
  for (const std::string& p : chosen->paths) list_->addItem(QString::fromStdString(p));
  // New paths go to the end without a check for duplicates, and the last row becomes current.
  // Dismissing the file dialog returned earlier and changed nothing.
  if (list_->count() > 0) list_->setCurrentRow(list_->count() - 1);
}

void CEditAttachmentListDlg::OnDelete() {
  const int row = list_->currentRow();
  if (row < 0) return;
  // takeItem hands ownership to the caller, so the item must be deleted here. The row that moves
  // up becomes current: deleting row 2 of three selects min(2, 1) = 1.
  delete list_->takeItem(row);
  if (list_->count() > 0) list_->setCurrentRow(std::min(row, list_->count() - 1));
}

void CEditAttachmentListDlg::OnUp() {
  const int row = list_->currentRow();
  if (row <= 0) return;
  list_->insertItem(row - 1, list_->takeItem(row));
  list_->setCurrentRow(row - 1);
}

void CEditAttachmentListDlg::OnDown() {
  const int row = list_->currentRow();
  if (row < 0 || row + 1 >= list_->count()) return;
  // The item is taken out before the insert, so its successor has already moved up to `row`. With
  // A, B, C and row 0, taking A leaves B, C, and inserting at 1 gives B, A, C.
  list_->insertItem(row + 1, list_->takeItem(row));
  list_->setCurrentRow(row + 1);
}

void CEditAttachmentListDlg::OnView() {
  const int row = list_->currentRow();
  if (row < 0) return;
  const std::string path = list_->item(row)->text().toStdString();
  if (path.find('.') == std::string::npos) {
    plat::ui::messageBox(this, kNotAFileName, kSessionTitle, plat::ui::mb::Ok);
    return;
  }
  if (view) {
    view(path);
  } else {
    ViewAttachment(0, path);
  }
}

void CEditAttachmentListDlg::OnOK() {
  attachments_.clear();
  for (int i = 0; i < list_->count(); ++i) attachments_.addItem(list_->item(i)->text());
  // The first path becomes current whichever one was selected before the dialog opened; an emptied
  // list leaves the combo box without a selection.
  if (attachments_.count() > 0) attachments_.setCurrentIndex(0);
  EndDialog(plat::ui::IDOK);
}

}  // namespace telvora
