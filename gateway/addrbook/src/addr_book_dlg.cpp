// The address-book dialog: the shown book's list, the three recipient lists
// and the moves between them, the entry dialogs it opens, the book selector
// with its setup, and saving the personal book after each change.
//
// Every row of the four lists carries its entry as item data, and each
// entry array is kept in its list's row order, so that sorting, inserting
// and deleting several rows always act on the entries the rows show.
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/window_handle.h>
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmfcx/CJListCtrl.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "dialog_support.h"

namespace {

namespace dlg = vornaddrbook::dlg;

enum BookControl : int {
  kSelector = 1139,
  kLocateEdit = 1000,
  kAddrList = 1015,
  kToList = 1018,
  kCcList = 1020,
  kBccList = 1022,
  kToMove = 1004,
  kCcMove = 1006,
  kBccMove = 1013,
  kRecipientsLabel = 2004,
  kNewButton = 1002,
  kPropertiesButton = 1003,
};

// Menu commands of the context menus and of the selector's menu.
constexpr int kCmdProperties = 32771;
constexpr int kCmdSetup = 32771;
constexpr int kCmdEdit = 32779;
constexpr int kCmdDelete = 32781;

CVornAddr* entryOf(const CCJListCtrl& list, int row) { return reinterpret_cast<CVornAddr*>(list.GetItemData(row)); }

}  // namespace

CVornAddrBook::CVornAddrBook() : CVornAddrBook(2, static_cast<QWidget*>(nullptr)) {}

CVornAddrBook::CVornAddrBook(int mode, QWidget* parent) : Dialog(parent), m_nMode(mode) { build(); }

CVornAddrBook::CVornAddrBook(int mode, CVornAddrArray* given)
    : Dialog(nullptr), m_nMode(mode), m_bBooksFromRegistry(0), m_pGiven(given) {
  build();
}

CVornAddrBook::~CVornAddrBook() {
  // The lists outlive this part of the dialog: their focus leaves as they go.
  m_listAddresses->onKillFocus = nullptr;
  for (auto* arr : {&m_arrEntries, &m_arrTO, &m_arrCC, &m_arrBCC}) {
    for (CVornAddr* e : *arr) delete e;
    arr->clear();
  }
}

void CVornAddrBook::build() {
  setWindowTitle("Telvora Address Book");
  setDialogSize(303, 226);
  QLabel* showLabel =
      addItem<QLabel>({plat::ui::Ctl::LText, 0, "&Show Names from the Telvora Address list:", {5, 6, 146, 9}});
  m_comboBooks = addItem<CMenuComboBox>(
      {plat::ui::Ctl::Custom, kSelector, "", {5, 16, 136, 14}, 0, plat::ui::makeControl<CMenuComboBox>});
  m_comboBooks->addItem(vornaddrbook::kDefaultPersonalName);
  m_comboBooks->addItem(vornaddrbook::kDefaultGlobalName);
  showLabel->setBuddy(m_comboBooks);
  QLabel* typeLabel = addItem<QLabel>({plat::ui::Ctl::LText, 0, "T&ype Name or Select from List:", {5, 34, 136, 9}});
  m_editLocate = addItem<QLineEdit>({plat::ui::Ctl::EditText, kLocateEdit, "", {5, 45, 136, 12}});
  LimitText(kLocateEdit, 80);
  typeLabel->setBuddy(m_editLocate);
  m_listAddresses = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, kAddrList, "", {5, 61, 136, 137}, 0, plat::ui::makeControl<CCJListCtrl>});
  addItem({plat::ui::Ctl::PushButton, kToMove, "T&o ->", {149, 69, 43, 14}});
  addItem({plat::ui::Ctl::PushButton, kCcMove, "&Cc ->", {149, 114, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, kBccMove, "&Bcc ->", {149, 160, 43, 15}});
  addItem({plat::ui::Ctl::LText, kRecipientsLabel, "&Fax Recipients", {200, 34, 97, 9}});
  m_listTO = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, kToList, "", {200, 45, 97, 48}, 0, plat::ui::makeControl<CCJListCtrl>});
  m_listCC = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, kCcList, "", {200, 97, 97, 48}, 0, plat::ui::makeControl<CCJListCtrl>});
  m_listBCC = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, kBccList, "", {200, 150, 97, 48}, 0, plat::ui::makeControl<CCJListCtrl>});
  addItem({plat::ui::Ctl::PushButton, kNewButton, "&New...", {5, 205, 49, 14}});
  addItem({plat::ui::Ctl::PushButton, kPropertiesButton, "P&roperties...", {59, 205, 55, 14}});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {200, 205, 46, 14}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {251, 205, 46, 14}});
  m_listAddresses->ModifyStyle(0, LVS_SORTASCENDING | LVS_NOCOLUMNHEADER);
  for (CCJListCtrl* l : {m_listTO, m_listCC, m_listBCC}) l->ModifyStyle(0, LVS_NOCOLUMNHEADER);
  construct();
}

// The handlers of the controls and of the three private messages.
void CVornAddrBook::construct() {
  connect(GetDlgItem<QPushButton>(kToMove), &QPushButton::clicked, this, [this] { OnTo(); });
  connect(GetDlgItem<QPushButton>(kCcMove), &QPushButton::clicked, this, [this] { OnCc(); });
  connect(GetDlgItem<QPushButton>(kBccMove), &QPushButton::clicked, this, [this] { OnBcc(); });
  connect(GetDlgItem<QPushButton>(kPropertiesButton), &QPushButton::clicked, this, [this] { OnProperties(); });
  connect(GetDlgItem<QPushButton>(kNewButton), &QPushButton::clicked, this, [this] { OnNewAddr(); });
  connect(m_editLocate, &QLineEdit::textChanged, this, [this] { OnChangeLocate(); });
  connect(m_comboBooks, &QComboBox::activated, this, [this] { OnSelChangeAddrBook(); });
  m_listAddresses->onKillFocus = [this] { OnKillFocusAddresses(); };
  m_listAddresses->onRightClick = [this](int row, const QPoint&) { OnRClickAddresses(row); };
  m_listAddresses->onKeyDown = [this](int vk, Qt::KeyboardModifiers m) {
    return OnKeydownAddresses(vk, m & Qt::ControlModifier);
  };
  m_listAddresses->onDoubleClick = [this](int row) { OnDblClkAddress(row); };
  for (int list = 0; list < 3; ++list) {
    CCJListCtrl* l = GetRecipientList(list);
    l->onKeyDown = [this, list](int vk, Qt::KeyboardModifiers) {
      if (vk != plat::ui::vk::Delete) return false;
      deleteRecipients(list);
      return true;
    };
    l->onRightClick = [this, list](int row, const QPoint&) { OnRClickRecipients(list, row); };
    l->onDoubleClick = [this, list](int row) { OnDblClkRecipients(list, row); };
  }
  // Only the dialog's own messages reach it: the window's end (while the
  // dialog is being destroyed) goes nowhere.
  plat::ui::attachWindowHandle(this, "#32770", [this](plat::message::HWND, uint32_t m, uint64_t, int64_t) {
    const bool own = m == vornaddrbook::kSelectorRightClick || m == vornaddrbook::kShowPrevProperty ||
                     m == vornaddrbook::kShowNextProperty;
    return own ? onMessage(m) : int64_t(0);
  });
}

int64_t CVornAddrBook::onMessage(uint32_t message) {
  if (message == vornaddrbook::kSelectorRightClick) OnAddrBookSelRClick();
  else if (message == vornaddrbook::kShowPrevProperty) OnShowPrevAddrProperty();
  else if (message == vornaddrbook::kShowNextProperty) OnShowNextAddrProperty();
  return 0;
}

CCJListCtrl* CVornAddrBook::GetRecipientList(int list) const {
  return list == 0 ? m_listTO : list == 1 ? m_listCC : m_listBCC;
}

std::vector<CVornAddr*>& CVornAddrBook::recipients(int list) {
  return list == 0 ? m_arrTO : list == 1 ? m_arrCC : m_arrBCC;
}

void CVornAddrBook::ReadAddrBookPathFromRegistry() {
  m_strPersonalPath = vornaddrbook::defaultPersonalBookFile();
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, vornaddrbook::kBookKey, key) !=
      plat::registry::Result::Ok) {
    return;
  }
  // Each value as read into a 260-byte buffer.
  auto value = [&](const char* name, std::string& out) {
    if (key.queryString(name, out) != plat::registry::Result::Ok) return false;
    if (out.size() > 259) out.resize(259);
    return true;
  };
  std::string v;
  if (value(vornaddrbook::kPersonalNameValue, v) && !v.empty()) m_comboBooks->setItemText(0, QString::fromStdString(v));
  if (value(vornaddrbook::kPersonalFileValue, v) && !v.empty()) m_strPersonalPath = v;
  if (value(vornaddrbook::kGlobalNameValue, v) && !v.empty() && m_comboBooks->count() > 1) {
    m_comboBooks->setItemText(1, QString::fromStdString(v));
  }
  if (value(vornaddrbook::kGlobalFileValue, v)) m_strGlobalPath = v;
}

void CVornAddrBook::clearEntries() {
  m_listAddresses->DeleteAllItems();
  for (CVornAddr* e : m_arrEntries) delete e;
  m_arrEntries.clear();
}

void CVornAddrBook::syncEntriesFromRows() {
  m_arrEntries.clear();
  m_arrEntries.reserve(size_t(m_listAddresses->GetItemCount()));
  for (int r = 0; r < m_listAddresses->GetItemCount(); ++r) m_arrEntries.push_back(entryOf(*m_listAddresses, r));
}

// The rows of a book read: one pass with sorting held to the end.
void CVornAddrBook::loadEntries(CVornAddrArray& read) {
  clearEntries();
  m_listAddresses->SetRedraw(false);
  for (CVornAddr& a : read) {
    if (m_nMode == 3 && a.GetAddrType() == ADDRTYPE_PDL) continue;  // members are single addresses
    auto* entry = new CVornAddr(std::move(a));
    const int row = m_listAddresses->InsertItem(m_listAddresses->GetItemCount(), entry->GetVornAddrAlias(),
                                                dlg::imageOf(*entry));
    m_listAddresses->SetItemData(row, reinterpret_cast<uintptr_t>(entry));
    m_arrEntries.push_back(entry);
  }
  m_listAddresses->SetRedraw(true);
  syncEntriesFromRows();
  enableEntryButtons();
  if (m_listAddresses->GetItemCount() > 0) {
    m_listAddresses->SelectOnly(0);
    m_listAddresses->setFocus();
  }
}

void CVornAddrBook::enableEntryButtons() {
  const bool rows = m_listAddresses->GetItemCount() > 0;
  for (int id : {kToMove, kCcMove, kBccMove, kPropertiesButton}) EnableDlgItem(id, rows);
}

bool CVornAddrBook::OnInitDialog() {
  dlg::prepareList(*m_listAddresses, 0);
  for (int list = 0; list < 3; ++list) dlg::prepareList(*GetRecipientList(list), 0);
  m_listAddresses->AddColumn("Address", m_listAddresses->GetClientWidth());
  const int width = m_listTO->GetClientWidth();
  m_listTO->AddColumn("TO Address", width);
  m_listCC->AddColumn("CC Address", width);
  m_listBCC->AddColumn("BCC Address", width);
  if (m_bBooksFromRegistry) {
    ReadAddrBookPathFromRegistry();
    ReadAddrBookFile(m_strPersonalPath.c_str());
  } else {
    PopulateAddrList();
    m_comboBooks->setEnabled(false);
  }
  enableEntryButtons();
  if (m_listAddresses->GetItemCount() > 0) m_listAddresses->SelectOnly(0);
  if (m_nMode == 1 || m_nMode == 3 || m_nMode == 4) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_listCC, m_listBCC, GetDlgItem(kCcMove), GetDlgItem(kBccMove)}) {
      w->hide();
    }
    QWidget* to = GetDlgItem(kToMove);
    to->move(to->x(), to->y() + 80);
    m_listTO->resize(m_listTO->width(), m_listAddresses->GetClientHeight() + 5);
  }
  if (m_nMode == 3 || m_nMode == 4) {
    SetDlgItemText(kRecipientsLabel, "Telvora Distribution List");
    SetDlgItemText(kToMove, "&Members->");
    EnableDlgItem(kNewButton, false);
    if (m_comboBooks->count() > 1) m_comboBooks->removeItem(1);
  }
  m_comboBooks->setCurrentIndex(0);
  return true;
}

void CVornAddrBook::OnOK() {
  if (m_nMode == 1) {
    const bool single = m_arrTO.size() == 1 && m_arrTO.front()->GetAddrType() == ADDRTYPE_IFAX;
    if (!m_arrTO.empty() && !single) {
      dlg::askBox(this, "Please select a single Norvalent Internet Fax Machine Address.",
                  plat::ui::mb::Ok | plat::ui::mb::IconInformation);
      return;
    }
  }
  m_strTypedName = m_editLocate->text().toStdString();
  EndDialog(plat::ui::IDOK);
}

void CVornAddrBook::AddToAddrList(const std::string& text, CVornAddr* entry) {
  if (!entry) return;
  m_listAddresses->setFocus();
  const int row = m_listAddresses->InsertItem(m_listAddresses->GetItemCount(), text, dlg::imageOf(*entry));
  m_listAddresses->SetItemData(row, reinterpret_cast<uintptr_t>(entry));
  m_listAddresses->SelectOnly(row);
  m_arrEntries.insert(m_arrEntries.begin() + row, entry);
}

void CVornAddrBook::PopulateAddrList() {
  if (!m_pGiven) return;
  m_listAddresses->SetRedraw(false);
  for (const CVornAddr& a : *m_pGiven) {
    if (a.GetAddrType() != ADDRTYPE_G3 && a.GetAddrType() != ADDRTYPE_IFAX) continue;
    auto* entry = new CVornAddr(a);
    const int row = m_listAddresses->InsertItem(m_listAddresses->GetItemCount(), entry->GetVornAddrAlias(), 0);
    m_listAddresses->SetItemData(row, reinterpret_cast<uintptr_t>(entry));
    m_arrEntries.push_back(entry);
  }
  m_listAddresses->SetRedraw(true);
  syncEntriesFromRows();
}

void CVornAddrBook::appendRecipient(int list, CVornAddr* entry, const std::string& text) {
  CCJListCtrl* l = GetRecipientList(list);
  const int row = l->InsertItem(l->GetItemCount(), text, dlg::imageOf(*entry));
  l->SetItemData(row, reinterpret_cast<uintptr_t>(entry));
  recipients(list).push_back(entry);
}

void CVornAddrBook::moveToRecipients(int list) {
  const std::vector<int> rows = m_listAddresses->GetSelectedRows();
  if (rows.empty()) return;
  CCJListCtrl* target = GetRecipientList(list);
  const bool wasEmpty = target->GetItemCount() == 0;
  for (int row : rows) {
    appendRecipient(list, new CVornAddr(*entryOf(*m_listAddresses, row)), m_listAddresses->GetItemText(row, 0));
  }
  if (wasEmpty) target->SelectOnly(0);
  // The controls are refreshed from the dialog's data: the typed name is
  // taken only on OK, so the box empties.
  m_editLocate->setText(QString::fromStdString(m_strTypedName));
}

void CVornAddrBook::addG3(int list, const char* country, const char* area, const char* local, const char* alias) {
  auto* entry = new CVornAddr;
  entry->SetG3Addr(country, area, local, alias, "");
  appendRecipient(list, entry, alias ? alias : "");
}

void CVornAddrBook::addIFax(int list, const char* email, const char* alias) {
  auto* entry = new CVornAddr;
  entry->SetIFaxAddr(email, alias);
  appendRecipient(list, entry, alias ? alias : "");
}

void CVornAddrBook::addPDL(int list, const char* name, const CVornAddr* entry) {
  if (!name || !entry) return;
  appendRecipient(list, new CVornAddr(*entry), name);
}

void CVornAddrBook::AddG3AddrToTOList(const char* c, const char* a, const char* l, const char* alias) {
  addG3(0, c, a, l, alias);
}
void CVornAddrBook::AddG3AddrToCCList(const char* c, const char* a, const char* l, const char* alias) {
  addG3(1, c, a, l, alias);
}
void CVornAddrBook::AddG3AddrToBCCList(const char* c, const char* a, const char* l, const char* alias) {
  addG3(2, c, a, l, alias);
}
void CVornAddrBook::AddIFaxAddrToTOList(const char* email, const char* alias) { addIFax(0, email, alias); }
void CVornAddrBook::AddIFaxAddrToCCList(const char* email, const char* alias) { addIFax(1, email, alias); }
void CVornAddrBook::AddIFaxAddrToBCCList(const char* email, const char* alias) { addIFax(2, email, alias); }
void CVornAddrBook::AddPDLAddrToTOList(const char* name, const CVornAddr* list) { addPDL(0, name, list); }
void CVornAddrBook::AddPDLAddrToCCList(const char* name, const CVornAddr* list) { addPDL(1, name, list); }
void CVornAddrBook::AddPDLAddrToBCCList(const char* name, const CVornAddr* list) { addPDL(2, name, list); }

int CVornAddrBook::GetVornAddr(const char* alias, CVornAddr& out) const {
  if (!alias) return 0;
  for (const CVornAddr* e : m_arrEntries) {
    const bool single = e->GetAddrType() == ADDRTYPE_G3 || e->GetAddrType() == ADDRTYPE_IFAX;
    if (single && e->HasValue() && dlg::sameText(e->GetVornAddrAlias(), alias)) {
      out = *e;
      return 1;
    }
  }
  return 0;
}

void CVornAddrBook::OnChangeLocate() {
  // An empty box searches for nothing and leaves the selection alone.
  const std::string typed = m_editLocate->text().toStdString();
  if (typed.empty()) return;
  const int row = m_listAddresses->FindItem(typed, true);
  if (row < 0) return;
  m_listAddresses->SelectOnly(row);
  m_listAddresses->EnsureVisible(row);
}

void CVornAddrBook::DeleteAddrFromAddrList() {
  if (m_listAddresses->GetSelectedCount() == 0) return;
  if (dlg::askBox(this, "Are you sure you want to permanently delete the selected item(s)?",
                  plat::ui::mb::OkCancel) == plat::ui::id::Ok) {
    dlg::removeSelectedRows(*m_listAddresses, m_arrEntries);
    enableEntryButtons();
  }
  // Saved after Cancel too.
  SaveAddrBook();
}

void CVornAddrBook::deleteRecipients(int list) { dlg::removeSelectedRows(*GetRecipientList(list), recipients(list)); }

void CVornAddrBook::SaveAddrBook() {
  if (m_nShownBook == 1) return;
  // Another program (the address-book manager, another send client) may
  // have written the book since this dialog read it, or this dialog never
  // read the book there is: the list would replace that book without a word.
  const std::optional<plat::file::Identity> now = plat::file::identityAt(m_strPersonalPath);
  if (now && now != m_personalSeen) {
    if (dlg::askBox(this, vornaddrbook::changedBookQuestion(m_strPersonalPath),
                    plat::ui::mb::YesNo | plat::ui::mb::IconWarning) != plat::ui::id::Yes) {
      // No: the book stays as the other program left it, and the list shows it.
      ReadAddrBookFile(m_strPersonalPath.c_str());
      return;
    }
  }
  CVornAddrArray book;
  book.reserve(m_arrEntries.size());
  for (const CVornAddr* e : m_arrEntries) book.push_back(*e);
  std::optional<plat::file::Identity> written;
  if (WriteAddrBookFile(m_strPersonalPath.c_str(), book, &written)) m_personalSeen = written;
}

void CVornAddrBook::EditAddr(int row) {
  CVornAddr* entry = row >= 0 ? entryOf(*m_listAddresses, row) : nullptr;
  if (!entry) return;
  if (entry->GetAddrType() == ADDRTYPE_G3 || entry->GetAddrType() == ADDRTYPE_IFAX) {
    CAddrPropertyDlg d(this);
    d.EditAddrParm(row, entry);
    if (d.DoModal() != plat::ui::IDOK) return;
    m_listAddresses->SetItemText(row, 0, d.GetAlias());
    if (entry->GetAddrType() == ADDRTYPE_G3) {
      entry->SetG3Addr(d.GetCountryCode().c_str(), d.GetAreaCode().c_str(), d.GetLocalPhone().c_str(),
                       d.GetAlias().c_str(), "");
    } else {
      entry->SetIFaxAddr(d.GetIFaxAddr().c_str(), d.GetAlias().c_str());
    }
    SaveAddrBook();
  } else if (entry->GetAddrType() == ADDRTYPE_PDL) {
    CTelvoraDistListDlg d(this);
    d.EditAddrDetails(entry);
    if (d.DoModal() != plat::ui::IDOK) return;
    entry->SetPDLAddr(d.GetPDLName().c_str(), *d.GetMemberArray());
    SaveAddrBook();
  }
}

// The properties of a row's entry, with this dialog as owner: a list's
// dialog gets the row as its place and whether it may add to the lists.
void CVornAddrBook::showRowProperties(int row, int listIndex, int addTo) {
  CVornAddr* entry = row >= 0 ? entryOf(*m_listAddresses, row) : nullptr;
  if (!entry) return;
  if (entry->GetAddrType() == ADDRTYPE_G3 || entry->GetAddrType() == ADDRTYPE_IFAX) {
    CAddrPropertyDlg d(this);
    d.SetAddrParm(row, entry);
    d.DoModal();
  } else if (entry->GetAddrType() == ADDRTYPE_PDL) {
    CTelvoraDistListDlg d(this);
    d.ShowAddrDetails(entry, listIndex, addTo);
    d.DoModal();
  }
}

void CVornAddrBook::OnProperties() {
  const int row = m_listAddresses->GetSelectionMark();
  showRowProperties(row, row, 1);
}

void CVornAddrBook::ShowAddrProperty(int row) { showRowProperties(row, 1, 0); }

void CVornAddrBook::ShowAddrProperty(const CVornAddr* entry) { dlg::showReadOnly(entry); }

void CVornAddrBook::browseProperty(int step) {
  const int mark = m_listAddresses->GetSelectionMark();
  const int next = mark + step;
  if (mark < 0 || next < 0 || next >= m_listAddresses->GetItemCount()) return;
  m_listAddresses->SelectOnly(next);
  OnProperties();
}

void CVornAddrBook::OnNewAddr() {
  CSelectAddrType chooser;
  if (chooser.DoModal() != plat::ui::IDOK) return;
  if (chooser.m_nAddrType == 0) {
    CNewAddrDlg d(this);
    if (d.DoModal() == plat::ui::IDOK) {
      auto* entry = new CVornAddr;
      if (d.GetSelAddrType() == ADDRTYPE_G3) {
        entry->SetG3Addr(d.GetCountryCode().c_str(), d.GetAreaCode().c_str(), d.GetLocalPhone().c_str(),
                         d.GetAlias().c_str(), "");
      } else {
        entry->SetIFaxAddr(d.GetIFaxAddr().c_str(), d.GetAlias().c_str());
      }
      AddToAddrList(d.GetAlias(), entry);
      SaveAddrBook();
    }
  } else {
    CTelvoraDistListDlg d(this);
    if (d.DoModal() == plat::ui::IDOK) {
      auto* entry = new CVornAddr;
      entry->SetPDLAddr(d.GetPDLName().c_str(), *d.GetMemberArray());
      AddToAddrList(d.GetPDLName(), entry);
      SaveAddrBook();
    }
  }
  enableEntryButtons();
}

void CVornAddrBook::OnKillFocusAddresses() {
  const int mark = m_listAddresses->GetSelectionMark();
  if (mark >= 0) m_listAddresses->SetItemState(mark, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

bool CVornAddrBook::OnKeydownAddresses(int vk, bool ctrl) {
  if (m_nShownBook == 1) return false;
  if (vk == plat::ui::vk::Delete) {
    DeleteAddrFromAddrList();
    return true;
  }
  if (ctrl && (vk == 69 || vk == 101)) {
    if (m_listAddresses->GetSelectedCount() == 1) EditAddr(m_listAddresses->GetSelectionMark());
    return true;
  }
  return false;
}

void CVornAddrBook::OnDblClkAddress(int row) {
  if (row >= 0) OnTo();
}

void CVornAddrBook::OnRClickAddresses(int row) {
  if (row < 0) return;
  const bool global = m_nShownBook == 1;
  const bool several = m_listAddresses->GetSelectedCount() > 1;
  const int command = plat::ui::trackPopupMenu(this, {{kCmdDelete, "&Delete\tDel", !global, false},
                                                      {kCmdEdit, "&Edit...\tCtrl+E", !global && !several, false},
                                                      {0, "", true, false},
                                                      {kCmdProperties, "&Properties...", !several, false}});
  if (command == kCmdDelete) DeleteAddrFromAddrList();
  else if (command == kCmdEdit) EditAddr(row);
  else if (command == kCmdProperties) ShowAddrProperty(row);
}

void CVornAddrBook::OnRClickRecipients(int list, int row) {
  if (row < 0) return;
  CCJListCtrl* l = GetRecipientList(list);
  const bool several = l->GetSelectedCount() > 1;
  const int command = plat::ui::trackPopupMenu(
      this, {{kCmdDelete, "&Delete\tDel", true, false}, {0, "", true, false}, {kCmdProperties, "&Properties...", !several, false}});
  if (command == kCmdDelete) deleteRecipients(list);
  else if (command == kCmdProperties) ShowAddrProperty(entryOf(*l, row));
}

void CVornAddrBook::OnDblClkRecipients(int list, int row) {
  if (row >= 0) ShowAddrProperty(entryOf(*GetRecipientList(list), row));
}

void CVornAddrBook::OnSelChangeAddrBook() {
  const int chosen = m_comboBooks->currentIndex();
  if (chosen < 0 || chosen == m_nShownBook) return;
  m_nShownBook = chosen;
  if (chosen == 0) {
    ReadAddrBookFile(m_strPersonalPath.c_str());
    EnableDlgItem(kNewButton, true);
  } else {
    if (!ReadAddrBookFile(m_strGlobalPath.c_str())) {
      clearEntries();
      enableEntryButtons();
    }
    EnableDlgItem(kNewButton, false);
  }
  m_comboBooks->setFocus();
}

void CVornAddrBook::OnAddrBookSelRClick() {
  if (plat::ui::trackPopupMenu(this, {{kCmdSetup, "&Setup...", true, false}}) != kCmdSetup) return;
  const bool personal = m_nShownBook == 0;
  const std::string& path = personal ? m_strPersonalPath : m_strGlobalPath;
  CAddrBookSetupDlg setup(m_nShownBook, m_comboBooks->itemText(m_nShownBook).toStdString(), path, nullptr);
  if (setup.DoModal() != plat::ui::IDOK) return;
  const std::string chosen = setup.GetPath();
  if (personal) {
    if (!dlg::sameText(chosen, m_strPersonalPath)) {
      m_strPersonalPath = chosen;
      ReadAddrBookFile(m_strPersonalPath.c_str());
    }
  } else if (chosen.empty()) {
    m_strGlobalPath.clear();
    clearEntries();
    enableEntryButtons();
  } else if (chosen != m_strGlobalPath) {
    m_strGlobalPath = chosen;
    ReadAddrBookFile(m_strGlobalPath.c_str());
  }
}
