// The auto-dial address book dialog and the property dialogs.
#include <telvora/AutoDialBookDlg.h>

#include <plat/ui/message_box.h>

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace telvora {

CAutoDialPropertyDlg::CAutoDialPropertyDlg(const StationProperties& station, QWidget* parent)
    : ModalDialog(parent),
      name_(station.name),
      address_(station.address),
      nameLabel_(station.nameLabel),
      addressLabel_(station.addressLabel),
      members_(station.members) {
  build(false);
}

CAutoDialPropertyDlg::CAutoDialPropertyDlg(const AutoDialProperties& record, QWidget* parent)
    : ModalDialog(parent),
      name_(record.name),
      address_(record.address),
      nameLabel_(record.nameLabel),
      addressLabel_(record.addressLabel),
      listName_(record.listName),
      autoDial_(record.maskedAutoDialAddress),
      members_(record.members),
      withAutoDial_(true) {
  build(true);
}

void CAutoDialPropertyDlg::build(bool withAutoDial) {
  setObjectName(withAutoDial ? "503" : "162");
  setWindowTitle(withAutoDial ? "Auto-Dial Address Properties : " : "Properties");
  int top = 10;
  if (withAutoDial) {
    addLabel(0, "List Name:", QRect(10, top, 110, 20));
    addEdit(1146, QRect(125, top, 260, 22), 32)->setReadOnly(true);
    top += 30;
  }
  addLabel(1140, "Station Name:", QRect(10, top, 110, 20));
  addEdit(1141, QRect(125, top, 260, 22), 60)->setReadOnly(true);
  top += 30;
  addLabel(1142, "Email/Phone #:", QRect(10, top, 110, 20));
  addEdit(1143, QRect(125, top, 260, 22), 60)->setReadOnly(true);
  place(new QListWidget(this), 1148, QRect(125, top, 260, 80));
  top += 90;
  if (withAutoDial) {
    addLabel(1162, "Auto-Dial Email Address:", QRect(10, top, 110, 20));
    addEdit(1145, QRect(125, top, 260, 22), 128)->setReadOnly(true);
    top += 30;
  }
  addButton(plat::ui::IDOK, "OK", QRect(160, top, 80, 24));
  setFixedSize(400, top + 34);
}

bool CAutoDialPropertyDlg::OnInitDialog() {
  setWindowTitle(QString::fromStdString("Properties : " + name_));
  SetDlgItemText(1140, nameLabel_);
  SetDlgItemText(1142, addressLabel_);
  SetDlgItemText(1141, name_);
  SetDlgItemText(1143, address_);
  if (withAutoDial_) {
    SetDlgItemText(1146, listName_);
    SetDlgItemText(1145, autoDial_);
  }
  auto* members = GetDlgItem<QListWidget>(1148);
  if (!members_.empty()) {
    ShowDlgItem(1143, false);
    for (const std::string& m : members_) members->addItem(QString::fromStdString(m));
  } else {
    members->hide();
  }
  return true;
}

void ShowAutoDialProperties(const AutoDialRecipient& record) {
  CAutoDialPropertyDlg dlg(AutoDialPropertiesFor(record));
  dlg.DoModal();
}

CAutoDialBookDlg::CAutoDialBookDlg(const AutoDialListIndex& index, QWidget* parent) : ModalDialog(parent), index_(index) {
  setObjectName("502");
  setWindowTitle("Auto-Dial List Address Book");
  setFixedSize(560, 330);
  addLabel(0, "&Show Names from Auto-Dial List:", QRect(10, 10, 200, 20));
  lists_ = place(new QComboBox(this), 1139, QRect(210, 8, 200, 24));
  addLabel(0, "T&ype Name or Select from List:", QRect(10, 40, 200, 20));
  typed_ = addEdit(1000, QRect(10, 60, 300, 22), 60);
  names_ = place(new QTreeWidget(this), 1015, QRect(10, 90, 300, 190));
  names_->setColumnCount(2);
  names_->setHeaderLabels({"Name", "Email Address/Phone #"});
  names_->setRootIsDecorated(false);
  names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  chosen_ = place(new QListWidget(this), 1018, QRect(410, 90, 140, 190));
  chosen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  chosen_->installEventFilter(this);
  connect(addButton(1003, "P&roperties...", QRect(320, 130, 80, 24)), &QPushButton::clicked, this,
          [this] { OnProperties(); });
  connect(addButton(1004, "T&o ->", QRect(320, 100, 80, 24)), &QPushButton::clicked, this, [this] { OnTo(); });
  addButton(plat::ui::IDOK, "OK", QRect(380, 295, 80, 24));
  addButton(plat::ui::IDCANCEL, "Cancel", QRect(470, 295, 80, 24));
  connect(lists_, &QComboBox::currentIndexChanged, this, [this](int i) { OnListChosen(i); });
  connect(typed_, &QLineEdit::textChanged, this, [this](const QString& t) { OnTypeAhead(t); });
  connect(names_, &QTreeWidget::itemDoubleClicked, this, [this] { OnTo(); });
  connect(chosen_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const int row = chosen_->row(item);
    if (row >= 0 && static_cast<size_t>(row) < m_chosen.size()) ShowAutoDialProperties(m_chosen[size_t(row)]);
  });
}

bool CAutoDialBookDlg::OnInitDialog() {
  {
    const QSignalBlocker quiet(lists_);
    for (const auto& [name, file] : index_.pairs) lists_->addItem(QString::fromStdString(name));
  }
  if (lists_->count() > 0) {
    lists_->setCurrentIndex(0);
    OnListChosen(0);
  }
  const bool rows = names_->topLevelItemCount() > 0;
  EnableDlgItem(1004, rows);
  EnableDlgItem(1003, rows);
  return true;
}

void CAutoDialBookDlg::OnListChosen(int item) {
  if (item < 0 || static_cast<size_t>(item) >= index_.pairs.size()) return;
  names_->clear();
  rows_.clear();
  loaded_ = std::make_unique<AutoDialList>();
  loaded_->Load(index_.pairs[size_t(item)].second);
  rows_ = BookRows(*loaded_);
  for (const BookRow& r : rows_) {
    auto* it = new QTreeWidgetItem(names_, {QString::fromStdString(r.name), QString::fromStdString(r.second)});
    (void)it;
  }
  names_->clearSelection();
  if (names_->topLevelItemCount() > 0) names_->setCurrentItem(names_->topLevelItem(0));
  OnTypeAhead(typed_->text());
}

void CAutoDialBookDlg::OnTypeAhead(const QString& text) {
  for (int i = 0; i < names_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = names_->topLevelItem(i);
    if (it->text(0).startsWith(text, Qt::CaseInsensitive)) {
      names_->clearSelection();
      names_->setCurrentItem(it);
      names_->scrollToItem(it);
      return;
    }
  }
}

void CAutoDialBookDlg::OnTo() {
  if (!loaded_) return;
  std::vector<int> selected;
  for (int i = 0; i < names_->topLevelItemCount(); ++i) {
    if (names_->topLevelItem(i)->isSelected()) selected.push_back(i);
  }
  if (selected.empty()) return;
  for (int i : selected) {
    if (rows_[size_t(i)].name.empty()) {
      plat::ui::messageBox(this, kNoNameEntry, windowTitle().toStdString(), plat::ui::mb::Ok | plat::ui::mb::IconWarning);
      return;
    }
  }
  const bool wasEmpty = chosen_->count() == 0;
  const std::string listName = lists_->currentText().toStdString();
  for (int i : selected) {
    const BookRow& r = rows_[size_t(i)];
    chosen_->addItem(QString::fromStdString(r.name));
    m_chosen.push_back(MakeAutoDialRecipient(*loaded_, loaded_->entries[r.entry], listName));
  }
  if (wasEmpty) {
    chosen_->clearSelection();
    chosen_->setCurrentRow(0);
  }
  typed_->clear();
}

void CAutoDialBookDlg::OnProperties() {
  if (!loaded_) return;
  QTreeWidgetItem* current = names_->currentItem();
  if (!current) return;
  const int row = names_->indexOfTopLevelItem(current);
  if (row < 0) return;
  CAutoDialPropertyDlg dlg(StationPropertiesFor(rows_[size_t(row)], *loaded_), this);
  dlg.DoModal();
}

void CAutoDialBookDlg::OnDeleteChosen() {
  std::vector<int> selected;
  for (int i = 0; i < chosen_->count(); ++i) {
    if (chosen_->item(i)->isSelected()) selected.push_back(i);
  }
  for (size_t k = 0; k < selected.size(); ++k) delete chosen_->takeItem(selected[k] - static_cast<int>(k));
  RemoveSelectedRows(m_chosen, selected);
  chosen_->setFocus();
}

bool CAutoDialBookDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chosen_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    OnDeleteChosen();
    return true;
  }
  return ModalDialog::eventFilter(watched, event);
}

}  // namespace telvora
