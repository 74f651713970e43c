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

// Shows the auto-dial address book, where stations are picked from a list into a set of
// recipients, and a read-only properties dialog for a station or a recipient. Choosing a list
// loads it and rebuilds the name rows; OnTo turns the selected rows into records, and
// OnDeleteChosen removes them again. Two pairs must stay in step by position: `names_` with
// `rows_`, and `chosen_` with `m_chosen`. The properties dialog creates its controls in the
// constructor and fills them in OnInitDialog.
CAutoDialPropertyDlg::CAutoDialPropertyDlg(const StationProperties& station, QWidget* parent)
    : Dialog(parent),
      name_(station.name),
      address_(station.address),
      nameLabel_(station.nameLabel),
      addressLabel_(station.addressLabel),
      members_(station.members) {
  build(false);
}

CAutoDialPropertyDlg::CAutoDialPropertyDlg(const AutoDialProperties& record, QWidget* parent)
    : Dialog(parent),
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

// Lays the rows out from the top down, with `top` as the running position, so the two optional
// rows push the others down. The OK button lands at 91 without them and at 125 with them, which
// makes the dialog 110 or 144 high.
void CAutoDialPropertyDlg::build(bool withAutoDial) {
  setObjectName(withAutoDial ? "503" : "162");
  setWindowTitle(withAutoDial ? "Auto-Dial Address Properties : " : "Properties");
  using plat::ui::Ctl;
  int top = 6;
  if (withAutoDial) {
    addItem({Ctl::LText, 0, "List Name:", {5, top, 60, 11}});
    addItem({Ctl::EditText, 1146, "", {68, top, 140, 13}, plat::ui::es::ReadOnly});
    LimitText(1146, 32);
    top += 17;
  }
  addItem({Ctl::LText, 1140, "Station Name:", {5, top, 60, 11}});
  addItem({Ctl::EditText, 1141, "", {68, top, 140, 13}, plat::ui::es::ReadOnly});
  LimitText(1141, 60);
  top += 17;
  addItem({Ctl::LText, 1142, "Email/Phone #:", {5, top, 60, 11}});
  addItem({Ctl::EditText, 1143, "", {68, top, 140, 13}, plat::ui::es::ReadOnly});
  LimitText(1143, 60);
  // The member list sits below the address field and takes up its space even when OnInitDialog
  // hides it.
  addItem({Ctl::ListBox, 1148, "", {68, top, 140, 46}});
  top += 51;
  if (withAutoDial) {
    addItem({Ctl::LText, 1162, "Auto-Dial Email Address:", {5, top, 60, 11}});
    addItem({Ctl::EditText, 1145, "", {68, top, 140, 13}, plat::ui::es::ReadOnly});
    LimitText(1145, 128);
    top += 17;
  }
  addItem({Ctl::DefPushButton, plat::ui::IDOK, "OK", {86, top, 44, 14}});
  setDialogSize(216, top + 19);
}

bool CAutoDialPropertyDlg::OnInitDialog() {
  setWindowTitle(QString::fromStdString("Properties : " + name_));
  SetDlgItemText(1140, nameLabel_);
  SetDlgItemText(1142, addressLabel_);
  SetDlgItemText(1141, name_);
  SetDlgItemText(1143, address_);
  // These two controls exist only if build was called with true, so the flag must agree with that
  // argument.
  if (withAutoDial_) {
    SetDlgItemText(1146, listName_);
    SetDlgItemText(1145, autoDial_);
  }
  auto* members = GetDlgItem<QListWidget>(1148);
  // A group shows its members in place of the address field; a record without members shows the
  // address and hides the list.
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

CAutoDialBookDlg::CAutoDialBookDlg(const AutoDialListIndex& index, QWidget* parent) : Dialog(parent), index_(index) {
  setObjectName("502");
  setWindowTitle("Auto-Dial List Address Book");
  setDialogSize(303, 189);
  addItem({plat::ui::Ctl::LText, 0, "&Show Names from Auto-Dial List:", {5, 6, 109, 11}});
  lists_ = addItem<QComboBox>({plat::ui::Ctl::ComboBox, 1139, "", {114, 5, 108, 13}});
  addItem({plat::ui::Ctl::LText, 0, "T&ype Name or Select from List:", {5, 23, 109, 11}});
  typed_ = addItem<QLineEdit>({plat::ui::Ctl::EditText, 1000, "", {5, 34, 163, 13}});
  LimitText(1000, 60);
  names_ =
      addItem<QTreeWidget>({plat::ui::Ctl::Custom, 1015, "", {5, 51, 163, 109}, 0, plat::ui::makeControl<QTreeWidget>});
  names_->setColumnCount(2);
  names_->setHeaderLabels({"Name", "Email Address/Phone #"});
  names_->setRootIsDecorated(false);
  names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  chosen_ = addItem<QListWidget>({plat::ui::Ctl::ListBox, 1018, "", {222, 51, 75, 109}});
  chosen_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The list box has no Delete key handling of its own here; the filter lets eventFilter catch the
  // key.
  chosen_->installEventFilter(this);
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, 1003, "P&roperties...", {173, 74, 43, 14}}),
          &QPushButton::clicked, this, [this] { OnProperties(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, 1004, "T&o ->", {173, 57, 43, 14}}), &QPushButton::clicked,
          this, [this] { OnTo(); });
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {205, 169, 44, 13}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {254, 169, 43, 13}});
  connect(lists_, &QComboBox::currentIndexChanged, this, [this](int i) { OnListChosen(i); });
  connect(typed_, &QLineEdit::textChanged, this, [this](const QString& t) { OnTypeAhead(t); });
  connect(names_, &QTreeWidget::itemDoubleClicked, this, [this] { OnTo(); });
  connect(chosen_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const int row = chosen_->row(item);
    // The row is the link to the record, and the bounds check covers a row that has no record.
    if (row >= 0 && static_cast<size_t>(row) < m_chosen.size()) ShowAutoDialProperties(m_chosen[size_t(row)]);
  });
}

bool CAutoDialBookDlg::OnInitDialog() {
  {
    // Adding the first item to an empty combo box makes it current and would fire OnListChosen
    // during the filling. The block ends with this scope, so later choices by the user get
    // through.
    const QSignalBlocker quiet(lists_);
    for (const auto& [name, file] : index_.pairs) lists_->addItem(QString::fromStdString(name));
  }
  if (lists_->count() > 0) {
    lists_->setCurrentIndex(0);
    // Index 0 is already current after the filling, so setCurrentIndex sends no signal and the
    // first list has to be loaded by this direct call.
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
  // The rows hold indexes into the loaded list's entries, so list and rows must be replaced
  // together. Records already chosen are copies and outlast the old list.
  loaded_ = std::make_unique<AutoDialList>();
  loaded_->Load(index_.pairs[size_t(item)].second);
  rows_ = BookRows(*loaded_);
  for (const BookRow& r : rows_) {
    // Passing the tree as parent appends the item and gives the tree ownership of it.
    auto* it = new QTreeWidgetItem(names_, {QString::fromStdString(r.name), QString::fromStdString(r.second)});
    (void)it;
  }
  names_->clearSelection();
  if (names_->topLevelItemCount() > 0) names_->setCurrentItem(names_->topLevelItem(0));
  // Text typed earlier is applied to the new list as well; with an empty field this selects the
  // first row.
  OnTypeAhead(typed_->text());
}

void CAutoDialBookDlg::OnTypeAhead(const QString& text) {
  for (int i = 0; i < names_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = names_->topLevelItem(i);
    // The rows are sorted by name, so the first match is also the first in that order. If nothing
    // matches, the selection stays as it was.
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
  // All selected names are checked before any is added, so one nameless entry stops the whole
  // choice instead of leaving half of it added.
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
    // The record must be appended along with the visible row, because later lookups and deletions
    // go by row number. Choosing a station twice adds it twice.
    m_chosen.push_back(MakeAutoDialRecipient(*loaded_, loaded_->entries[r.entry], listName));
  }
  if (wasEmpty) {
    chosen_->clearSelection();
    chosen_->setCurrentRow(0);
  }
  // If text had been typed, clearing it runs OnTypeAhead with an empty text, which matches the
  // first row and moves the selection there.
  typed_->clear();
}

void CAutoDialBookDlg::OnProperties() {
  if (!loaded_) return;
  // With several rows selected, the properties are those of the current row, not of the whole
  // selection.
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
  // The row numbers were collected in rising order, and each removal moves the later rows up by
  // one, hence the subtraction of `k`. For rows 1 and 3 it takes 1, then 3 - 1 = 2. The records
  // are removed afterwards with the original, unshifted numbers.
  for (size_t k = 0; k < selected.size(); ++k) delete chosen_->takeItem(selected[k] - static_cast<int>(k));
  RemoveSelectedRows(m_chosen, selected);
  chosen_->setFocus();
}

bool CAutoDialBookDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chosen_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    OnDeleteChosen();
    // Returning true keeps the key from reaching the list box; other events go on to the base
    // class.
    return true;
  }
  return Dialog::eventFilter(watched, event);
}

}  // namespace telvora
