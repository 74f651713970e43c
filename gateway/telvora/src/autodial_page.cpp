// The Auto-Dial List page and its entry dialog.
#include <telvora/Pages.h>

#include <plat/text.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/popup_menu.h>
#include <vornmfcx/CJListCtrl.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace telvora {

namespace box = plat::ui;

namespace {

constexpr const char* kListCaption = "Telvora";
constexpr int kCmdAdd = 32845;
constexpr int kCmdEdit = 32846;
constexpr int kCmdDelete = 32847;

void listBox(QWidget* parent, const std::string& text) { box::messageBox(parent, text, kListCaption, box::mb::Ok); }

}  // namespace

// --- CAddAutoDialListDlg -------------------------------------------------------

CAddAutoDialListDlg::CAddAutoDialListDlg(CADGWTab& page, std::string name, std::string listPath, QWidget* parent)
    : Dialog(parent), m_strName(std::move(name)), m_strPath(std::move(listPath)), page_(page) {
  setWindowTitle("Add Auto-Dial Entry");
  setDialogSize(254, 69);
  addItem({plat::ui::Ctl::LText, 0, "Gateway Name", {5, 8, 54, 10}});
  addItem({plat::ui::Ctl::EditText, 1125, "", {62, 6, 135, 12}});
  LimitText(1125, 32);
  addItem({plat::ui::Ctl::LText, 0, "Auto-Dial List File", {5, 25, 54, 10}});
  addItem({plat::ui::Ctl::EditText, 1137, "", {62, 23, 135, 12}});
  LimitText(1137, 256);
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, 1138, "&Browse...", {203, 22, 46, 14}}),
          &QPushButton::clicked, this, [this] { OnBrowse(); });
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {154, 48, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {203, 48, 46, 15}});
}

bool CAddAutoDialListDlg::OnInitDialog() {
  if (page_.EditedRow() >= 0) setWindowTitle("Edit Auto-Dial List Entry");
  SetDlgItemText(1125, m_strName);
  SetDlgItemText(1137, m_strPath);
  return true;
}

void CAddAutoDialListDlg::OnBrowse() {
  m_strName = GetDlgItemText(1125);
  m_strPath = GetDlgItemText(1137);
  plat::ui::FileDialog d;
  d.caption = "Select Gateway Auto-Dial List File";
  d.defaultExtension = "gwa";
  d.filter = "Gateway Auto-Dial List Files (*.gwa)|*.gwa;|";
  if (auto chosen = plat::ui::openFileName(this, d)) m_strPath = *chosen;
  SetDlgItemText(1125, m_strName);
  SetDlgItemText(1137, m_strPath);
}

void CAddAutoDialListDlg::OnOK() {
  m_strName = GetDlgItemText(1125);
  m_strPath = GetDlgItemText(1137);
  if (m_strName.empty()) {
    listBox(this, "Please enter Gateway Name.");
    GetDlgItem(1125)->setFocus();
    return;
  }
  CCJListCtrl* list = page_.List();
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (row == page_.EditedRow()) continue;
    if (plat::text::iequals(list->GetItemText(row, 0), m_strName)) {
      listBox(this, "Gateway Name \"" + m_strName + "\" already exists in the list.\n" +
                        "Please enter a different Gateway Name.");
      GotoDlgCtrl(1125);
      return;
    }
  }
  if (m_strPath.empty()) {
    listBox(this, "Please enter Auto-Dial List File Name.");
    GetDlgItem(1137)->setFocus();
    return;
  }
  EndDialog(plat::ui::IDOK);
}

// --- CADGWTab --------------------------------------------------------------------

bool& CADGWTab::Ascending(int column) {
  static bool ascending[2] = {true, true};
  return ascending[column == 0 ? 0 : 1];
}

CADGWTab::CADGWTab(AutoDialListIndex& index, QWidget* parent) : PropertyPage("Auto-Dial List", parent), index_(index) {
  using plat::ui::Ctl;
  setDialogSize(281, 217);
  list_ = addItem<CCJListCtrl>({Ctl::Custom, 1134, "", {5, 6, 271, 171}, 0, plat::ui::makeControl<CCJListCtrl>});
  list_->SubclassHeader(true);
  addItem({Ctl::PushButton, 1135, "&Add...", {5, 183, 54, 15}});
  addItem({Ctl::PushButton, 1137, "&Edit...", {65, 183, 54, 15}});
  addItem({Ctl::PushButton, 1136, "&Delete", {124, 183, 54, 15}});
  onClicked(1135, [this] { OnAdd(); });
  onClicked(1137, [this] { OnEdit(); });
  onClicked(1136, [this] { OnDelete(); });
  list_->onDoubleClick = [this](int) { OnEdit(); };
  list_->onColumnClick = [this](int column) { OnColumnClick(column); };
  list_->onRightClick = [this](int row, const QPoint& global) { onRightClick(row, global); };
  list_->onKeyDown = [](int vk, Qt::KeyboardModifiers) { return vk == plat::ui::vk::Delete; };
}

void CADGWTab::onInitDialog() {
  list_->SetExtendedStyle(LVS_EX_FULLROWSELECT);
  const int width = list_->GetClientWidth();
  list_->AddColumn("Name", static_cast<int>(width * 0.35));
  list_->AddColumn("Auto-Dial List File", static_cast<int>(width * 0.6));
  for (const auto& [name, listPath] : index_.pairs) {
    const int row = list_->InsertItem(list_->GetItemCount(), name);
    list_->SetItemText(row, 1, listPath);
    list_->SetItemData(row, static_cast<uintptr_t>(row));
  }
  if (list_->GetItemCount() > 0) list_->SelectOnly(0);
}

void CADGWTab::OnAdd() {
  if (list_->GetItemCount() == kMaxAutoDialLists) {
    char text[64];
    std::snprintf(text, sizeof text, "Maximum %d Auto-Dial List entries are allowed\n", kMaxAutoDialLists);
    listBox(this, text);
    return;
  }
  editedRow_ = -1;
  CAddAutoDialListDlg dlg(*this, "", "", this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  AutoDialList probe;
  if (!probe.Load(dlg.m_strPath)) {
    listBox(this, "Failed to open Auto-Dial List file\n" + dlg.m_strPath);
    return;
  }
  if (probe.gatewayEmail.empty()) {
    listBox(this,
            "Gateway information was not found in the selected Auto-Dial List file.\nIt is possible the file is "
            "valid, but blank.\n\nPlease contact your database administrator.");
    return;
  }
  if (probe.relayPassword.empty()) {
    listBox(this,
            "No Relay Password is found in the select Auto-Dial List file.\nPlease contact your database "
            "administrator.");
    return;
  }
  const int row = list_->InsertItem(list_->GetItemCount(), dlg.m_strName);
  list_->SetItemText(row, 1, dlg.m_strPath);
  list_->SetItemData(row, static_cast<uintptr_t>(row));
  index_.Add(dlg.m_strName, dlg.m_strPath);
  list_->ClearSelection();
  list_->setFocus();
  list_->SelectOnly(row);
}

void CADGWTab::OnEdit() {
  const int row = list_->GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  editedRow_ = row;
  const std::string oldName = list_->GetItemText(row, 0);
  CAddAutoDialListDlg dlg(*this, oldName, list_->GetItemText(row, 1), this);
  if (dlg.DoModal() == plat::ui::IDOK) {
    list_->SetItemText(row, 0, dlg.m_strName);
    list_->SetItemText(row, 1, dlg.m_strPath);
    index_.Replace(oldName, dlg.m_strName, dlg.m_strPath);
  }
  editedRow_ = -1;
}

void CADGWTab::OnDelete() {
  const std::vector<int> rows = list_->GetSelectedRows();
  for (size_t k = 0; k < rows.size(); ++k) {
    const int at = rows[k] - static_cast<int>(k);
    const std::string name = list_->GetItemText(at, 0);
    list_->DeleteItem(at);
    index_.Remove(name);
  }
  list_->setFocus();
  const int mark = list_->GetSelectionMark();
  if (mark >= 0 && mark < list_->GetItemCount()) list_->SelectOnly(mark);
}

void CADGWTab::OnColumnClick(int column) {
  const int c = column == 0 ? 0 : 1;
  list_->SortTextItems(c, Ascending(c));
  Ascending(c) = !Ascending(c);
  Ascending(1 - c) = true;
  for (int row = 0; row < list_->GetItemCount(); ++row) list_->SetItemData(row, static_cast<uintptr_t>(row));
}

void CADGWTab::onRightClick(int row, const QPoint& global) {
  std::vector<plat::ui::MenuItem> items;
  if (row >= 0) {
    items = {{kCmdEdit, "&Edit...", list_->GetSelectedCount() <= 1}, {kCmdDelete, "&Delete", true}};
  } else {
    items = {{kCmdAdd, "&Add...", true}};
  }
  switch (plat::ui::trackPopupMenu(this, items, global)) {
    case kCmdAdd: OnAdd(); break;
    case kCmdEdit: OnEdit(); break;
    case kCmdDelete: OnDelete(); break;
    default: break;
  }
}

}  // namespace telvora
