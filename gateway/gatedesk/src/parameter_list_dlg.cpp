// The parameters list dialog and its sender and domain entry dialogs.
#include <gatedesk/ParameterListDlg.h>

#include <gatedesk/AutoDialListDlg.h>
#include <gatedesk/AutoDialRules.h>
#include <gatedesk/ParametersPrint.h>
#include <gatedesk/RemoteDialogs.h>
#include <gatedesk/RemoteScript.h>
#include <gatecommon/TextUtil.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/popup_menu.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/EditNum.h>
#include <vornmfcx/TabCtrlEx.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

#include "manager_box.h"

namespace gatedesk {

namespace {

// Edits one parameters list in place, on tab pages for senders, relay domains, system fields,
// internet values and selectable domains. Entry changes go into the list's vectors and the visible
// lists together, so row i shows entry i, and editing and removing depend on that. The system
// fields stay in their boxes until StoreSystem copies them, and SetCounts brings the stored counts
// in line with the vectors; OK, Save and Save As run both. The two entry dialogs only check the
// input and hand back m_entry, which the list dialog then stores.
CCJListCtrl* newReportList(plat::ui::ChildDialog* page, int id) {
  auto* list = page->addPlacedItem(id, new CCJListCtrl, QRect(6, 6, 560, 250));
  list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
  return list;
}

// Multiplies before dividing, as p / 100 alone would be 0 in integers: 560 and 35 give 19600 / 100
// = 196.
int Percent(int width, int p) { return width * p / 100; }

std::string Trimmed(const std::string& s) { return std::string(Trim(s)); }

bool SameNoCase(const std::string& a, const std::string& b) { return UpperAscii(a) == UpperAscii(b); }

}  // namespace

// --- The dialog --------------------------------------------------------------

CParameterListDlg::CParameterListDlg(GatewayParametersList& list, QWidget* parent) : Dialog(parent), list_(list) {
  // The dialog holds a reference to the caller's list, which therefore has to outlive it. Added,
  // edited and removed entries are in that list at once, without waiting for OK.
  setWindowTitle("Parameter List");
  setDialogSize(324, 217);
  auto* bar = new QMenuBar(this);
  auto addMenuItem = [this](QMenu* menu, const char* text, int id) {
    QAction* a = menu->addAction(text);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  };
  QMenu* file = bar->addMenu("&File");
  addMenuItem(file, "&Print", pld::kPrint);
  addMenuItem(file, "&Save", pld::kSave);
  addMenuItem(file, "Sa&ve As...", pld::kSaveAs);
  addMenuItem(file, "&Close", pld::kClose);
  QMenu* edit = bar->addMenu("&Edit");
  addMenuItem(edit, "&Add Entry...", pld::kAdd);
  addMenuItem(edit, "&Edit Entry...", pld::kEdit);
  addMenuItem(edit, "&Remove Entry", pld::kRemove);
  QMenu* action = bar->addMenu("&Action");
  addMenuItem(action, "&Update Parameters List...", pld::kUpdate);
  // The enabled states are worked out each time a menu opens, from the number kept in each
  // action's data, because they depend on the current tab.
  for (QMenu* menu : {file, edit, action})
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      for (QAction* a : menu->actions()) a->setEnabled(IsCommandEnabled(a->data().toInt()));
    });

  tabs_ = addItem<CTabCtrlEx>(
      {plat::ui::Ctl::Custom, IDC_PL_TABS, "", {5, 16, 314, 171}, 0, plat::ui::makeControl<CTabCtrlEx>});
  tabs_->SetSelectedColor(0xff0000);
  tabs_->SetMouseOverColor(0xffffff);
  auto* sendersPage = new plat::ui::ChildDialog;
  senders_ = newReportList(sendersPage, IDC_PL_SENDERS);
  // The same width that newReportList gives the lists. The columns of each list add up to 95
  // percent, for the senders 168 + 168 + 196 = 532 of 560 pixels.
  const int w = 560;
  senders_->AddColumn("Entry Number", Percent(w, 30));
  senders_->AddColumn("Station Name", Percent(w, 30));
  senders_->AddColumn("Email Address", Percent(w, 35));
  auto* relayPage = new plat::ui::ChildDialog;
  relay_ = newReportList(relayPage, IDC_PL_RELAY);
  relay_->AddColumn("Domain Name", Percent(w, 95));
  auto* systemPage = new plat::ui::ChildDialog;
  // The three arrays and system_ share one index: 0 is the default domain, 1 the manager's email,
  // 2 the relay password and 3 the remote password. OnInitDialog and StoreSystem use the same
  // positions, so a new order has to be made everywhere.
  const char* systemLabels[] = {"Default Domain:", "Manager's Email:", "Relay Password:", "Remote Password:"};
  const int systemIds[] = {IDC_PL_DEFAULT_DOMAIN, IDC_PL_MANAGER_EMAIL, IDC_PL_RELAY_PASSWORD, IDC_PL_REMOTE_PASSWORD};
  const int systemMax[] = {50, 60, 10, 10};
  for (int i = 0; i < 4; ++i) {
    systemPage->addPlacedItem(0, new QLabel(systemLabels[i]), QRect(10, 14 + 30 * i, 130, 20));
    system_[i] = systemPage->addPlacedItem(systemIds[i], new QLineEdit, QRect(145, 12 + 30 * i, 300, 22));
    system_[i]->setMaxLength(systemMax[i]);
  }
  // This hides the characters on screen only; text() still returns what was typed, so StoreSystem
  // works as for the other fields.
  system_[2]->setEchoMode(QLineEdit::Password);
  system_[3]->setEchoMode(QLineEdit::Password);
  auto* internetPage = new plat::ui::ChildDialog;
  const char* internetLabels[] = {"Email Address:", "Default Router:", "IP Address:", "DNS Server:",
                                  "Subnet Mask:",   "POP Server:",     "SMTP Server:", "POP User Name:"};
  // The pointers follow the order of the labels and the lengths. The values are copied into
  // read-only boxes once, so this page does not follow later changes to the list.
  const std::string* internetValues[] = {&list_.machineEmail, &list_.defaultRouter, &list_.ipAddress,
                                         &list_.dnsServer,    &list_.subnetMask,    &list_.popServer,
                                         &list_.smtpServer,   &list_.popUserName};
  const int internetMax[] = {80, 15, 15, 80, 15, 80, 80, 40};
  for (int i = 0; i < 8; ++i) {
    internetPage->addPlacedItem(0, new QLabel(internetLabels[i]), QRect(10, 14 + 30 * i, 130, 20));
    auto* box = internetPage->addPlacedItem(1220 + i, new QLineEdit, QRect(145, 12 + 30 * i, 300, 22));
    box->setMaxLength(internetMax[i]);
    box->setReadOnly(true);
    box->setText(QString::fromStdString(*internetValues[i]));
  }
  auto* selectablePage = new plat::ui::ChildDialog;
  selectable_ = newReportList(selectablePage, IDC_PL_SELECTABLE);
  selectable_->AddColumn("Entry Number", Percent(w, 20));
  selectable_->AddColumn("Domain Name", Percent(w, 75));
  // The order of these calls fixes the tab numbers 0 to 4, which CurrentList, IsCommandEnabled and
  // OnAdd use as plain numbers. A page added or moved here means changing them too.
  tabs_->AddTab(sendersPage, "Senders List");
  tabs_->AddTab(relayPage, "Relay Domain");
  tabs_->AddTab(systemPage, "System Parameters");
  tabs_->AddTab(internetPage, "Internet Parameters");
  tabs_->AddTab(selectablePage, "Selectable Domains");
  for (CCJListCtrl* l : {senders_, relay_, selectable_}) {
    l->SubclassHeader(true);
    // A negative row, a double click that hit no entry, is ignored. OnEdit works from the
    // selection and not from the row passed here.
    l->onDoubleClick = [this](int row) {
      if (row >= 0) OnEdit();
    };
    l->onKeyDown = [this](int vk, Qt::KeyboardModifiers) {
      if (vk != plat::ui::vk::Delete) return false;
      OnRemove();
      return true;
    };
    l->onRightClick = [this](int, const QPoint& at) { OnRightClick(at); };
  }
  // Only the senders list sorts by the column clicked. The other two have one sort key each,
  // whichever header is clicked.
  senders_->onColumnClick = [this](int c) { SortSenders(c); };
  relay_->onColumnClick = [this](int) { SortRelay(); };
  selectable_->onColumnClick = [this](int) { SortSelectable(); };
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {227, 194, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Close", {276, 194, 43, 15}});
}

bool CParameterListDlg::OnInitDialog() {
  FillSenders();
  FillDomains(false);
  FillDomains(true);
  system_[0]->setText(QString::fromStdString(list_.defaultDomain));
  system_[1]->setText(QString::fromStdString(list_.managerEmail));
  system_[2]->setText(QString::fromStdString(list_.relayPassword));
  system_[3]->setText(QString::fromStdString(list_.remotePassword));
  setWindowTitle(QString::fromStdString("Parameters List - \"" + list_.path + "\""));
  tabs_->SelectTab(0);
  return true;
}

// Rebuilds the rows in the order of list_.senders and selects the first one. SortSenders calls it
// after reordering the vector, so a sort also moves the selection to the top.
void CParameterListDlg::FillSenders() {
  senders_->DeleteAllItems();
  for (size_t i = 0; i < list_.senders.size(); ++i) {
    const SenderEntry& s = list_.senders[i];
    const int row = senders_->InsertItem(static_cast<int>(i), s.entryNumber);
    senders_->SetItemText(row, 1, s.senderName);
    senders_->SetItemText(row, 2, s.email);
  }
  if (senders_->GetItemCount() > 0) senders_->SelectOnly(0);
}

// Does the same for either domain list. The relay list has a single column, so the domain name
// goes into column 0; in the selectable list column 0 is the number and the name goes into column
// 1.
void CParameterListDlg::FillDomains(bool selectable) {
  CCJListCtrl* l = selectable ? selectable_ : relay_;
  const std::vector<DomainEntry>& entries = selectable ? list_.selectableDomains : list_.relayDomains;
  l->DeleteAllItems();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (selectable) {
      const int row = l->InsertItem(static_cast<int>(i), entries[i].entryNumber);
      l->SetItemText(row, 1, entries[i].domainName);
    } else {
      l->InsertItem(static_cast<int>(i), entries[i].domainName);
    }
  }
  if (l->GetItemCount() > 0) l->SelectOnly(0);
}

// Until this runs, text typed on the System Parameters page is not in the list, so it has to come
// before the list is written or sent.
void CParameterListDlg::StoreSystem() {
  list_.defaultDomain = system_[0]->text().toStdString();
  list_.managerEmail = system_[1]->text().toStdString();
  list_.relayPassword = system_[2]->text().toStdString();
  list_.remotePassword = system_[3]->text().toStdString();
}

// The counts are separate fields and do not follow the vectors by themselves.
void CParameterListDlg::SetCounts() {
  list_.senderCount = static_cast<int32_t>(list_.senders.size());
  list_.domainCount = static_cast<int32_t>(list_.relayDomains.size());
  list_.selectableDomainCount = static_cast<int32_t>(list_.selectableDomains.size());
  list_.deletedCount = static_cast<int32_t>(list_.deletedSenderNumbers.size());
}

// Returns null on the System and Internet pages, which have no list. OnEdit, OnRemove and
// OnRightClick test for that and do nothing there.
CCJListCtrl* CParameterListDlg::CurrentList() const {
  switch (tabs_->GetCurSel()) {
    case 0: return senders_;
    case 1: return relay_;
    case 4: return selectable_;
    default: return nullptr;
  }
}

bool CParameterListDlg::IsCommandEnabled(int id) const {
  if (id == pld::kAdd || id == pld::kEdit || id == pld::kRemove) return tabs_->GetCurSel() != 2;
  return true;
}

void CParameterListDlg::OnCommand(int id) {
  switch (id) {
    case pld::kPrint: PrintParametersList(this, list_, report_); break;
    case pld::kSave: OnSave(); break;
    case pld::kSaveAs: OnSaveAs(); break;
    // Ends without StoreSystem, so changes to the system fields are not taken over.
    case pld::kClose: EndDialog(plat::ui::IDCANCEL); break;
    case pld::kAdd: OnAdd(); break;
    case pld::kEdit: OnEdit(); break;
    case pld::kRemove: OnRemove(); break;
    case pld::kUpdate: OnUpdate(); break;
    default: break;
  }
}

void CParameterListDlg::OnRightClick(const QPoint& at) {
  CCJListCtrl* l = CurrentList();
  if (!l) return;
  std::vector<plat::ui::MenuItem> items;
  const int selected = l->GetSelectedCount();
  // An entry can be edited only when exactly one row is selected, while removal takes any number
  // of rows. With nothing selected the menu offers adding instead.
  if (selected > 0) items = {{pld::kEdit, "&Edit Entry...", selected == 1}, {pld::kRemove, "&Remove Entry"}};
  else items = {{pld::kAdd, "&Add Entry..."}};
  // A result of 0 stands for no choice, and no command runs.
  if (const int command = plat::ui::trackPopupMenu(this, items, at)) OnCommand(command);
}

// Adds a sender or a domain, depending on the tab. The limit is checked before the entry dialog
// opens, so that nobody fills in an entry that cannot be stored. The vector, its count and the
// visible list are then changed together, and the new row is selected and scrolled into view.
void CParameterListDlg::OnAdd() {
  const int tab = tabs_->GetCurSel();
  if (tab == 0) {
    if (list_.senders.size() >= kMaxSenders) {
      ManagerBox(this, "Maximum " + std::to_string(kMaxSenders) + " sender entries are allowed");
      return;
    }
    CSenderEntryDlg dlg(list_, -1, this);
    if (dlg.DoModal() != plat::ui::IDOK) return;
    const int value = DecimalValue(dlg.m_entry.entryNumber);
    // The new sender goes before the first one with a higher number: adding 05 to 01, 03, 07 gives
    // position 2. If the list is sorted some other way the place is still valid, only not in
    // number order; adding 05 to 07, 03, 01 gives position 0.
    auto at = std::find_if(list_.senders.begin(), list_.senders.end(),
                           [value](const SenderEntry& s) { return DecimalValue(s.entryNumber) > value; });
    // The position is taken before the insertion, which makes the iterator invalid. The same
    // number then places the row in the visible list.
    const int row = static_cast<int>(at - list_.senders.begin());
    list_.senders.insert(at, dlg.m_entry);
    list_.senderCount = static_cast<int32_t>(list_.senders.size());
    senders_->InsertItem(row, dlg.m_entry.entryNumber);
    senders_->SetItemText(row, 1, dlg.m_entry.senderName);
    senders_->SetItemText(row, 2, dlg.m_entry.email);
    senders_->ClearSelection();
    senders_->SelectOnly(row);
    senders_->EnsureVisible(row);
    // A number in use again must not remain among the deleted ones. The search compares text,
    // which works because entry numbers from the dialog come in the one form SenderNumberText
    // gives.
    auto& deleted = list_.deletedSenderNumbers;
    auto it = std::find(deleted.begin(), deleted.end(), dlg.m_entry.entryNumber);
    if (it != deleted.end()) {
      deleted.erase(it);
      list_.deletedCount = static_cast<int32_t>(deleted.size());
    }
    return;
  }
  if (tab != 1 && tab != 4) return;
  const bool selectable = tab == 4;
  // A reference, so the insertion below changes the chosen vector in the list itself.
  std::vector<DomainEntry>& entries = selectable ? list_.selectableDomains : list_.relayDomains;
  if (entries.size() >= kMaxDomains) {
    ManagerBox(this, "Maximum " + std::to_string(kMaxDomains) + " domain entries are allowed");
    return;
  }
  CDomainEntryDlg dlg(list_, selectable, -1, this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  // Domains go at the end, unlike senders, so the selectable list may be out of number order until
  // it is sorted. OnUpdate sorts it before sending.
  entries.push_back(dlg.m_entry);
  (selectable ? list_.selectableDomainCount : list_.domainCount) = static_cast<int32_t>(entries.size());
  CCJListCtrl* l = selectable ? selectable_ : relay_;
  const int row = l->InsertItem(l->GetItemCount(), selectable ? dlg.m_entry.entryNumber : dlg.m_entry.domainName);
  if (selectable) l->SetItemText(row, 1, dlg.m_entry.domainName);
  l->ClearSelection();
  l->SelectOnly(row);
  l->EnsureVisible(row);
}

// Edits the first selected row of the current list. The row number serves as the index into the
// vector, and the vector and the row are changed only when the entry dialog ends with OK.
void CParameterListDlg::OnEdit() {
  CCJListCtrl* l = CurrentList();
  if (!l) return;
  const int row = l->GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return;
  if (l == senders_) {
    if (row >= static_cast<int>(list_.senders.size())) return;
    CSenderEntryDlg dlg(list_, row, this);
    if (dlg.DoModal() != plat::ui::IDOK) return;
    // The entry can be replaced where it stands: the dialog locks the number of an existing
    // sender, so neither its place nor the deleted numbers are affected.
    list_.senders[row] = dlg.m_entry;
    l->SetItemText(row, 0, dlg.m_entry.entryNumber);
    l->SetItemText(row, 1, dlg.m_entry.senderName);
    l->SetItemText(row, 2, dlg.m_entry.email);
    return;
  }
  const bool selectable = l == selectable_;
  std::vector<DomainEntry>& entries = selectable ? list_.selectableDomains : list_.relayDomains;
  if (row >= static_cast<int>(entries.size())) return;
  CDomainEntryDlg dlg(list_, selectable, row, this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  entries[row] = dlg.m_entry;
  if (selectable) {
    l->SetItemText(row, 0, dlg.m_entry.entryNumber);
    l->SetItemText(row, 1, dlg.m_entry.domainName);
  } else {
    l->SetItemText(row, 0, dlg.m_entry.domainName);
  }
}

void CParameterListDlg::OnRemove() {
  CCJListCtrl* l = CurrentList();
  if (!l) return;
  const std::vector<int> rows = l->GetSelectedRows();
  // From the last row up, so that each removal leaves the positions of the
  // rows still to go as they were.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int row = *it;
    if (l == senders_) {
      if (row >= static_cast<int>(list_.senders.size())) continue;
      // Copied before the erase, which destroys the entry it comes from.
      const std::string number = list_.senders[row].entryNumber;
      list_.senders.erase(list_.senders.begin() + row);
      auto& deleted = list_.deletedSenderNumbers;
      const int value = DecimalValue(number);
      // Keeps the deleted numbers in ascending order: removing 05 when 02 and 09 are already there
      // puts it between them.
      auto at = std::find_if(deleted.begin(), deleted.end(),
                             [value](const std::string& d) { return DecimalValue(d) > value; });
      deleted.insert(at, number);
    } else {
      std::vector<DomainEntry>& entries = l == selectable_ ? list_.selectableDomains : list_.relayDomains;
      if (row >= static_cast<int>(entries.size())) continue;
      entries.erase(entries.begin() + row);
    }
    // Comes after the erase at the same index, so rows and entries stay matched for the next one.
    l->DeleteItem(row);
  }
  SetCounts();
  l->setFocus();
  // The mark may lie past the end once rows have gone; then no row is selected in its place.
  const int mark = l->GetSelectionMark();
  if (mark >= 0 && mark < l->GetItemCount()) l->SelectOnly(mark);
}

void CParameterListDlg::SortSenders(int column) {
  if (column < 0 || column > 2) return;
  // Reads the direction for this click; the flags change only after the sort.
  const bool ascending = senderAscending_[column];
  std::stable_sort(list_.senders.begin(), list_.senders.end(), [&](const SenderEntry& a, const SenderEntry& b) {
    if (column == 0) {
      const int x = DecimalValue(a.entryNumber), y = DecimalValue(b.entryNumber);
      // Both directions use a strict comparison. Negating the ascending test instead would make
      // equal entries each come before the other, which std::stable_sort does not allow.
      return ascending ? x < y : x > y;
    }
    const std::string x = UpperAscii(column == 1 ? a.senderName : a.email);
    const std::string y = UpperAscii(column == 1 ? b.senderName : b.email);
    return ascending ? x < y : x > y;
  });
  // The clicked column turns round for its next click and the others go back to ascending. If
  // column 1 was sorted upwards, a second click sorts it downwards, and a click on column 0 after
  // that starts upwards again.
  for (int c = 0; c < 3; ++c) senderAscending_[c] = c == column ? !ascending : true;
  FillSenders();
}

// Sorts the vector and then refills the rows from it, so the two keep the same order. Names are
// compared in upper case, and those that differ only in case keep their order.
void CParameterListDlg::SortRelay() {
  const bool ascending = relayAscending_;
  std::stable_sort(list_.relayDomains.begin(), list_.relayDomains.end(),
                   [&](const DomainEntry& a, const DomainEntry& b) {
                     const std::string x = UpperAscii(a.domainName), y = UpperAscii(b.domainName);
                     return ascending ? x < y : x > y;
                   });
  relayAscending_ = !ascending;
  FillDomains(false);
}

void CParameterListDlg::SortSelectable() {
  const bool ascending = selectableAscending_;
  std::stable_sort(list_.selectableDomains.begin(), list_.selectableDomains.end(),
                   [&](const DomainEntry& a, const DomainEntry& b) {
                     // Compares values and not text, so a 9 comes before a 10.
                     const int x = DecimalValue(a.entryNumber), y = DecimalValue(b.entryNumber);
                     return ascending ? x < y : x > y;
                   });
  selectableAscending_ = !ascending;
  FillDomains(true);
}

void CParameterListDlg::OnSave() {
  // Write takes no arguments and works from the list alone, so the counts and the system fields
  // have to be in it first.
  SetCounts();
  StoreSystem();
  if (!list_.Write()) ManagerBox(this, "Failed to save the Parameter List file.");
}

void CParameterListDlg::OnSaveAs() {
  plat::ui::FileDialog d;
  d.caption = "Save Gateway Parameter List File As:";
  d.filter = "Gateway Parameters List Files (*.gwp)|*.gwp|";
  d.defaultExtension = "gwp";
  const std::optional<std::string> path = plat::ui::saveFileName(this, d);
  if (!path) return;
  // A blank list creates the file first. If that fails, the open list and its path have not been
  // touched.
  GatewayParametersList empty;
  if (!empty.CreateNew(*path)) {
    ManagerBox(this, "Failed to create the Parameter List file.");
    return;
  }
  SetCounts();
  StoreSystem();
  const std::string previous = list_.path;
  // Write has no path argument, so the new path must be in the list before the call.
  list_.path = *path;
  if (!list_.Write()) {
    // The list stays with the file it was saved to last.
    list_.path = previous;
    ManagerBox(this, "Failed to save the Parameter List file.");
    return;
  }
  setWindowTitle(QString::fromStdString("Parameter List : \"" + *path + "\""));
}

void CParameterListDlg::OnUpdate() {
  // Setting the flag makes the sort below ascending whatever the last header click did. The sort
  // leaves it false, so the next click on that header sorts downwards.
  selectableAscending_ = true;
  SortSelectable();
  CGatewayAddressDlg address(list_, "Update Parameters List", this);
  if (address.DoModal() != plat::ui::IDOK) return;
  StoreSystem();
  CChooseModelDlg model("Choose Model", this);
  if (model.DoModal() != plat::ui::IDOK) return;
  const std::string chosen = ModelOfIndex(model.m_index);
  // Refused before list_.model is set, so the list keeps the model it had.
  if (chosen == "KV-5100") {
    ManagerBox(this, "Update Parameters command is not available for model KV-5100.");
    return;
  }
  list_.model = chosen;
  // Only a notice: the operation goes on afterwards, and the entries stay in the list.
  if (chosen == "KV-5200" && !list_.selectableDomains.empty())
    ManagerBox(this,
               "This parameter file has 'Selectable Domains' entries.\nThe KV-5200 does not support this, so this "
               "information will not be sent.");
  CRemoteOperationDlg dlg(kUpdateParametersList, &list_, address.ShownAddress(), address.HiddenAddress(),
                          address.Password(), this);
  if (dlg.DoModal() == plat::ui::IDOK) ManagerBox(this, "Update Parameters List operation is successful.");
}

// Brings the counts and the system fields into the caller's list before the dialog ends. No file
// is written here.
void CParameterListDlg::OnOK() {
  SetCounts();
  StoreSystem();
  EndDialog(plat::ui::IDOK);
}

// --- Sender entry ------------------------------------------------------------

CSenderEntryDlg::CSenderEntryDlg(const GatewayParametersList& list, int index, QWidget* parent)
    : Dialog(parent), list_(list), index_(index) {
  // An index of -1 means a new entry; otherwise it is the position in list_.senders of the one
  // being edited. The list is only read here, and the caller stores the result.
  setDialogSize(195, 86);
  addItem({plat::ui::Ctl::LText, 0, "Entry Number:", {5, 7, 54, 11}});
  auto* number = addItem<CEditNum>(
      {plat::ui::Ctl::Custom, IDC_SENDER_NUMBER, "", {62, 6, 27, 12}, 0, plat::ui::makeControl<CEditNum>});
  LimitText(IDC_SENDER_NUMBER, 2);
  // Two digits still let through 00 and 25 to 99, so OnOK checks the range itself.
  number->AllowDigitOnly(true);
  addItem({plat::ui::Ctl::LText, 0, "(01 - 24)", {95, 7, 43, 11}});
  addItem({plat::ui::Ctl::LText, 0, "Sender Name:", {5, 24, 54, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_SENDER_NAME, "", {62, 23, 127, 12}});
  LimitText(IDC_SENDER_NAME, 25);
  addItem({plat::ui::Ctl::LText, 0, "Email Address:", {5, 41, 54, 12}});
  addItem({plat::ui::Ctl::EditText, IDC_SENDER_EMAIL, "", {62, 40, 127, 13}});
  LimitText(IDC_SENDER_EMAIL, 60);
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {97, 64, 44, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {146, 64, 43, 15}});
}

bool CSenderEntryDlg::OnInitDialog() {
  if (index_ < 0) {
    setWindowTitle("Add Entry (Sender)");
    return true;
  }
  setWindowTitle("Edit Entry (Sender)");
  // The index is not checked here; CParameterListDlg::OnEdit compares it with the size of the
  // vector before opening the dialog.
  m_entry = list_.senders[index_];
  SetDlgItemText(IDC_SENDER_NUMBER, m_entry.entryNumber);
  SetDlgItemText(IDC_SENDER_NAME, m_entry.senderName);
  SetDlgItemText(IDC_SENDER_EMAIL, m_entry.email);
  // An existing sender keeps its number, so the caller can put the entry back in the same place.
  // The focus moves to the name, the first field that can be changed.
  EnableDlgItem(IDC_SENDER_NUMBER, false);
  GotoDlgCtrl(IDC_SENDER_NAME);
  return true;
}

// Runs the checks one after another and stops at the first that fails, leaving the dialog open.
void CSenderEntryDlg::OnOK() {
  const std::string number = Trimmed(GetDlgItemText(IDC_SENDER_NUMBER));
  const std::string name = GetDlgItemText(IDC_SENDER_NAME), email = GetDlgItemText(IDC_SENDER_EMAIL);
  // Shows the reason and moves the focus to the field concerned. It returns nothing, which is why
  // the checks can leave this void function with "return refuse(...)".
  auto refuse = [this](const std::string& text, int id) {
    ManagerBox(this, text);
    GotoDlgCtrl(id);
  };
  if (number.empty()) return refuse("Entry Number can't be empty.", IDC_SENDER_NUMBER);
  const int value = DecimalValue(number);
  if (value < 1 || value > kMaxSenders) return refuse("Entry number are allowed between 01 & 24", IDC_SENDER_NUMBER);
  if (!SenderEmailValid(email)) return refuse("Email address is not correct.", IDC_SENDER_EMAIL);
  // Compares values, so a typed 5 clashes with a stored 05. The entry being edited is skipped, or
  // it would clash with itself; for a new entry index_ is -1 and none is skipped.
  for (size_t i = 0; i < list_.senders.size(); ++i)
    if (static_cast<int>(i) != index_ && DecimalValue(list_.senders[i].entryNumber) == value)
      return refuse("Entry \"" + SenderNumberText(value) + "\" already exists in the Sender list.",
                    IDC_SENDER_NUMBER);
  if (BreaksScript(name)) return refuse(kScriptBreakMessage, IDC_SENDER_NAME);
  if (BreaksScript(email)) return refuse(kScriptBreakMessage, IDC_SENDER_EMAIL);
  // Filled only after the last check. The number is rebuilt from its value, so that however it was
  // typed it is stored in a single form.
  m_entry = {SenderNumberText(value), name, email};
  EndDialog(plat::ui::IDOK);
}

// --- Domain entry ------------------------------------------------------------

CDomainEntryDlg::CDomainEntryDlg(const GatewayParametersList& list, bool selectable, int index, QWidget* parent)
    : Dialog(parent), list_(list), selectable_(selectable), index_(index) {
  // The selectable flag chooses which of the two domain lists the entry belongs to, and the index
  // is -1 for a new one, as with the senders.
  setDialogSize(195, 69);
  addItem({plat::ui::Ctl::LText, 0, "Domain Name:", {5, 7, 54, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_DOMAIN_NAME, "", {62, 6, 127, 12}});
  LimitText(IDC_DOMAIN_NAME, 30);
  QLabel* numberLabel = addItem<QLabel>({plat::ui::Ctl::LText, 0, "Entry Number:", {5, 24, 54, 11}});
  auto* number = addItem<CEditNum>(
      {plat::ui::Ctl::Custom, IDC_DOMAIN_NUMBER, "", {62, 23, 27, 12}, 0, plat::ui::makeControl<CEditNum>});
  LimitText(IDC_DOMAIN_NUMBER, 2);
  number->AllowDigitOnly(true);
  QLabel* hint = addItem<QLabel>({plat::ui::Ctl::LText, 0, "(01 - 10)", {95, 24, 43, 11}});
  // The number controls exist for relay domains too but are hidden, since those entries carry no
  // number.
  for (QWidget* wdg : std::initializer_list<QWidget*>{numberLabel, number, hint}) wdg->setVisible(selectable_);
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {97, 48, 44, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {146, 48, 43, 15}});
  // OK follows the name field at each change. A name of blanks alone keeps it enabled, so OnOK
  // tests again after trimming.
  onCommand(IDC_DOMAIN_NAME, plat::ui::en::Change,
            [this] { EnableDlgItem(plat::ui::IDOK, !GetDlgItemText(IDC_DOMAIN_NAME).empty()); });
}

bool CDomainEntryDlg::OnInitDialog() {
  const std::vector<DomainEntry>& entries = selectable_ ? list_.selectableDomains : list_.relayDomains;
  if (index_ >= 0) {
    setWindowTitle("Edit Entry");
    m_entry = entries[index_];
    SetDlgItemText(IDC_DOMAIN_NAME, m_entry.domainName);
    SetDlgItemText(IDC_DOMAIN_NUMBER, m_entry.entryNumber);
    // As with a sender, the number of an existing entry cannot be changed, only its name.
    if (auto* number = GetDlgItem<QLineEdit>(IDC_DOMAIN_NUMBER)) number->setReadOnly(true);
  } else {
    setWindowTitle("New Entry");
    if (selectable_) GotoDlgCtrl(IDC_DOMAIN_NUMBER);
  }
  // Sets the state for the text just filled in, without relying on a change notice: OK starts
  // disabled for a new entry.
  EnableDlgItem(plat::ui::IDOK, !GetDlgItemText(IDC_DOMAIN_NAME).empty());
  return true;
}

void CDomainEntryDlg::OnOK() {
  // Nothing is checked or stored while OK is disabled, whichever way this was reached.
  if (!IsDlgItemEnabled(plat::ui::IDOK)) return;
  auto refuse = [this](const std::string& text, int id) {
    ManagerBox(this, text);
    GotoDlgCtrl(id);
  };
  const std::string name = Trimmed(GetDlgItemText(IDC_DOMAIN_NAME));
  // The trimmed text goes back into the field, so the user sees exactly what is checked and
  // stored.
  SetDlgItemText(IDC_DOMAIN_NAME, name);
  std::string number;
  if (selectable_) {
    number = Trimmed(GetDlgItemText(IDC_DOMAIN_NUMBER));
    // Brings the number to two digits, 5 to 05, because the duplicate check below compares it as
    // text. A lone 0 becomes 00 and is refused for its value.
    if (number.size() == 1) number = "0" + number;
    SetDlgItemText(IDC_DOMAIN_NUMBER, number);
    const int value = DecimalValue(number);
    if (number.empty() || value == 0 || value > kMaxDomains)
      return refuse("Entry Number must be 01-10.", IDC_DOMAIN_NUMBER);
  }
  if (name.empty()) return refuse("Domain name is required.", IDC_DOMAIN_NAME);
  const std::vector<DomainEntry>& entries = selectable_ ? list_.selectableDomains : list_.relayDomains;
  // A name may occur only once in its list, whatever its case; a number is compared for selectable
  // domains only. The entry being edited is skipped, so it can keep its own name.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (static_cast<int>(i) == index_) continue;
    if (SameNoCase(entries[i].domainName, name))
      return refuse("Entry \"" + name + "\" already exists in the Domain list.", IDC_DOMAIN_NAME);
    if (selectable_ && SameNoCase(entries[i].entryNumber, number))
      return refuse("Entry \"" + number + "\" already exists in the Domain list.", IDC_DOMAIN_NUMBER);
  }
  if (BreaksScript(name)) return refuse(kScriptBreakMessage, IDC_DOMAIN_NAME);
  // A relay domain gets an empty number.
  m_entry = {selectable_ ? number : std::string(), name};
  EndDialog(plat::ui::IDOK);
}

}  // namespace gatedesk
