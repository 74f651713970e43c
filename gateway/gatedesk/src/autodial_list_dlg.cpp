// The auto-dial list window and the gateway address dialog.
#include <gatedesk/AutoDialListDlg.h>

#include <gatedesk/AutoDialEntryDlg.h>
#include <gatedesk/AutoDialRules.h>
#include <gatedesk/ModelKeyRanges.h>
#include <gatedesk/RemoteDialogs.h>
#include <gatedesk/RemoteScript.h>
#include <gatecommon/TextUtil.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/popup_menu.h>
#include <vornmapi/VornMapi.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/ListCtrlPrint.h>

#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <vector>

#include "manager_box.h"
#include "screen_fit.h"

namespace gatedesk {

namespace {

// One direction per column for the whole program run.
bool g_autoDialSortAscending[5] = {true, true, true, true, true};

constexpr const char* kAutoDialSaveFilter = "Gateway Auto-Dial List Files (*.gwa)|*.gwa;|";

bool RecordsDeletions(const std::string& model) {
  return model == "KV-5200" || model == "RZ-1100" || model == "RZ-1600" || model == "RZ-2100";
}

unsigned LeadingUnsigned(const std::string& s) {
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + unsigned(c - '0');
  }
  return v;
}

int CompareNoCase(const std::string& a, const std::string& b) {
  const std::string x = UpperAscii(a), y = UpperAscii(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

int CompareAutoDialColumn(int column, const std::string& a0, const std::string& b0, bool ascending) {
  const std::string a = a0.substr(0, 79), b = b0.substr(0, 79);
  if (column == 1 || column == 2) {
    if (ascending) return CompareNoCase(a, b);
    return b.compare(a) < 0 ? -1 : b.compare(a) > 0 ? 1 : 0;
  }
  const unsigned x = LeadingUnsigned(a), y = LeadingUnsigned(b);
  if (x == y) return 0;
  return (x < y) == ascending ? -1 : 1;
}

// --- The window --------------------------------------------------------------

CAutoDialListDlg::CAutoDialListDlg(GatewayAutoDialList& list, QWidget* parent) : Dialog(parent), list_(list) {
  setWindowTitle("Auto-Dial List");
  setDialogSize(368, 240);
  auto* bar = new QMenuBar(this);
  auto addMenuItem = [this](QMenu* menu, const char* text, int id) {
    QAction* a = menu->addAction(text);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  };
  QMenu* file = bar->addMenu("&File");
  addMenuItem(file, "&Save\tCtrl+S", adl::kSave);
  addMenuItem(file, "Sa&ve As...", adl::kSaveAs);
  addMenuItem(file, "&Print", adl::kPrint);
  addMenuItem(file, "Set &Gateway Information...", adl::kSetGatewayInfo);
  addMenuItem(file, "&Close", adl::kClose);
  QMenu* edit = bar->addMenu("&Edit");
  addMenuItem(edit, "&Add Entry to Auto-Dial List...", adl::kAdd);
  addMenuItem(edit, "&Edit Entry in Auto-Dial List...", adl::kEdit);
  addMenuItem(edit, "&Remove Entry from Auto-dial List", adl::kRemove);
  QMenu* action = bar->addMenu("&Action");
  addMenuItem(action, "&Update Auto-Dial List...", adl::kUpdate);

  addItem({plat::ui::Ctl::LText, 0, "Relay Password:", {5, 19, 60, 12}});
  relay_ = addItem<QLineEdit>({plat::ui::Ctl::EditText, IDC_ADL_RELAY, "", {65, 18, 108, 13}});
  LimitText(IDC_ADL_RELAY, 32);
  relay_->setEchoMode(QLineEdit::Password);
  rows_ = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, IDC_ADL_LIST, "", {5, 35, 357, 178}, 0, plat::ui::makeControl<CCJListCtrl>});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {270, 219, 44, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {319, 219, 43, 15}});
}

bool CAutoDialListDlg::OnInitDialog() {
  rows_->SetExtendedStyle(LVS_EX_FULLROWSELECT);
  rows_->AddColumn("Entry Num", 90, LVCFMT_CENTER);
  rows_->AddColumn("Station/Group", 120);
  rows_->AddColumn("EMail/Phone/POP User Name", 215);
  rows_->AddColumn("SUB-Addr/POP Pwd", 145);
  rows_->AddColumn("TSI", 82);
  rows_->SubclassHeader(true);
  rows_->onColumnClick = [this](int column) { SortColumn(column); };
  rows_->onDoubleClick = [this](int row) {
    if (row >= 0) OnEdit();
  };
  rows_->onRightClick = [this](int, const QPoint& at) { OnRightClick(at); };
  rows_->onKeyDown = [this](int vk, Qt::KeyboardModifiers mods) {
    if (vk == plat::ui::vk::Delete) {
      OnRemove();
      return true;
    }
    if (vk == 'S' && (mods & Qt::ControlModifier)) {
      Save();
      return true;
    }
    return false;
  };
  relay_->setText(QString::fromStdString(list_.relayPassword));
  relayRead_ = list_.relayPassword;
  for (size_t i = 0; i < list_.entries.size(); ++i) FillRow(static_cast<int>(i), list_.entries[i], true);
  if (rows_->GetItemCount() > 0) rows_->SelectOnly(0);
  return true;
}

void CAutoDialListDlg::SetListTitle() { setWindowTitle(QString::fromStdString("Auto-Dial List - \"" + list_.path + "\"")); }

void CAutoDialListDlg::showEvent(QShowEvent* e) {
  SetListTitle();
  Dialog::showEvent(e);
  fitToScreen(*this, *rows_);
  rows_->setFocus();
}

void CAutoDialListDlg::paintEvent(QPaintEvent* e) {
  Dialog::paintEvent(e);
  if (list_.model.empty()) return;
  QPainter p(this);
  QFont font("Arial");
  font.setPixelSize(16);
  font.setWeight(QFont::DemiBold);
  font.setStyleHint(QFont::SansSerif);
  p.setFont(font);
  const QString text = QString::fromStdString("FAX Model : " + list_.model);
  const int x = list_.model == "RZ-1100/RZ-1600" ? 434 : 500;
  const QRect r = p.fontMetrics().boundingRect(text);
  p.fillRect(QRect(x, 0, r.width(), r.height()), QColor(192, 192, 192));
  p.setPen(Qt::blue);
  p.drawText(QRect(x, 0, r.width(), r.height()), Qt::AlignLeft, text);
}

void CAutoDialListDlg::FillRow(int row, const AutoDialEntry& e, bool insert) {
  auto shown = [](const std::string& s) { return s.empty() ? std::string("   ") : s; };
  if (insert) row = rows_->InsertItem(row, shown(e.entryNumber));
  else rows_->SetItemText(row, 0, shown(e.entryNumber));
  rows_->SetItemText(row, 1, shown(e.stationName));
  rows_->SetItemText(row, 2, shown(e.address));
  const bool pop = KeyRangesFor(list_.model).program.contains(DecimalValue(e.entryNumber)) &&
                   e.programKind == kProgramPop;
  rows_->SetItemText(row, 3, pop ? std::string("*****") : shown(e.subAddress));
  rows_->SetItemText(row, 4, shown(e.tsi));
}

void CAutoDialListDlg::OnCommand(int id) {
  switch (id) {
    case adl::kSave: Save(); break;
    case adl::kSaveAs: OnSaveAs(); break;
    case adl::kPrint: OnPrint(); break;
    case adl::kSetGatewayInfo: {
      CGatewayAddressDlg dlg(list_, "Set Gateway Information", this);
      dlg.DoModal();
      break;
    }
    case adl::kClose: OnCancel(); break;
    case adl::kAdd: OnAdd(); break;
    case adl::kEdit: OnEdit(); break;
    case adl::kRemove: OnRemove(); break;
    case adl::kUpdate: OnUpdate(); break;
    default: break;
  }
}

bool CAutoDialListDlg::ReadRelayPassword() {
  relayRead_ = relay_->text().toStdString();
  if (!relayRead_.empty()) return true;
  ManagerBox(this, "Relay Password is required.");
  GotoDlgCtrl(relay_);
  return false;
}

bool CAutoDialListDlg::RequireGatewayInfo() {
  if (!list_.gatewayEmail.empty()) return true;
  ManagerBox(this, "Gateway Information is required.");
  OnCommand(adl::kSetGatewayInfo);
  return false;
}

bool CAutoDialListDlg::Save() {
  if (!ReadRelayPassword() || !RequireGatewayInfo()) return false;
  list_.relayPassword = relayRead_;
  ListForm form = ListForm::V22;
  if (list_.signature == kAutoDialSigV11) {
    const std::string question = "This file \"" + list_.path +
                                 "\" is created with \nversion 1.1 of Gateway Manager.\n"
                                 "Do you want to update this file with the version 2.0 format?\n\n"
                                 "To update it, click Yes. \n"
                                 "Note : If you click Yes then you will not be able to\n"
                                 "open this file with the previous version of Gateway Manager.";
    if (ManagerBox(this, question, plat::ui::mb::YesNo) == plat::ui::id::No) form = ListForm::V11;
  }
  if (!list_.Write(form)) {
    ManagerBox(this, "Sorry, can not save the Auto-Dial List because it is already in use.");
    return false;
  }
  return true;
}

void CAutoDialListDlg::OnSaveAs() {
  if (!ReadRelayPassword()) return;
  plat::ui::FileDialog d;
  d.caption = "Create Gateway Auto-Dial List File As:";
  d.defaultExtension = "gwa";
  d.filter = kAutoDialSaveFilter;
  const std::optional<std::string> path = plat::ui::saveFileName(this, d);
  if (!path) return;
  GatewayAutoDialList empty;
  if (!empty.CreateNew(*path, kUnknownModel)) {
    ManagerBox(this, "Can not create the Auto-Dial List file.");
    return;
  }
  list_.relayPassword = relayRead_;
  const std::string previous = list_.path;
  list_.path = *path;
  if (!list_.Write(ListForm::V22)) {
    // The list stays with the file it was saved to last.
    list_.path = previous;
    ManagerBox(this, "Can not update the Auto-Dial List file.");
    return;
  }
  setWindowTitle(QString::fromStdString(*path));
}

void CAutoDialListDlg::OnAdd() {
  CAutoDialEntryDlg dlg(list_.model, list_, "", this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  const AutoDialEntry& e = dlg.m_entry;
  const unsigned n = static_cast<unsigned>(DecimalValue(e.entryNumber));
  int row = 0;
  const int count = rows_->GetItemCount();
  while (row < count && LeadingUnsigned(rows_->GetItemText(row, 0)) <= n) ++row;
  FillRow(row, e, true);
  rows_->ClearSelection();
  rows_->setFocus();
  rows_->SelectOnly(row);
  rows_->EnsureVisible(row);
  if (RecordsDeletions(list_.model)) {
    auto& removed = list_.deletedNumbers;
    auto it = std::find(removed.begin(), removed.end(), e.entryNumber);
    if (it != removed.end()) {
      removed.erase(it);
      list_.deletedCount = static_cast<int32_t>(removed.size());
    }
  }
}

void CAutoDialListDlg::OnEdit() {
  const int row = rows_->GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) {
    ManagerBox(this, "select a entry first.");
    return;
  }
  const std::string number = rows_->GetItemText(row, 0);
  if (!list_.HasEntryNumber(number)) {
    ManagerBox(this, "can not find such a entry in current auto-dial list.");
    return;
  }
  if (!number.empty() && number[0] == '#') {
    ManagerBox(this, "POP PROGRAM Keys can not be edited for KV-5100.");
    return;
  }
  CAutoDialEntryDlg dlg(list_.model, list_, number, this);
  if (dlg.DoModal() == plat::ui::IDOK) FillRow(row, dlg.m_entry, false);
}

void CAutoDialListDlg::OnRemove() {
  const std::vector<int> rows = rows_->GetSelectedRows();
  if (rows.empty()) {
    ManagerBox(this, "select a entry first.");
    return;
  }
  std::vector<int> removed;
  for (int row : rows) {
    const std::string number = rows_->GetItemText(row, 0);
    if (list_.RemoveEntry(number)) removed.push_back(row);
    else ManagerBox(this, "Can not delete the entry. \"" + number + "\"");
  }
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) rows_->DeleteItem(*it);
  rows_->setFocus();
  const int mark = rows_->GetSelectionMark();
  if (mark >= 0 && mark < rows_->GetItemCount()) rows_->SelectOnly(mark);
}

void CAutoDialListDlg::OnUpdate() {
  if (list_.model == "KV-5100" && ProgramKeyNoticeWanted()) {
    CProgramKeyNoticeDlg notice(nullptr);
    if (notice.DoModal() != plat::ui::IDOK) return;
  }
  CGatewayAddressDlg address(list_, "Update Auto-Dial List", this);
  if (address.DoModal() != plat::ui::IDOK) return;
  CRemoteOperationDlg dlg(kUpdateAutoDialList, &list_, address.ShownAddress(), address.HiddenAddress(),
                          address.Password(), this);
  if (dlg.DoModal() == plat::ui::IDOK) ManagerBox(this, "Auto-Dial List Update operation was successful ");
}

void CAutoDialListDlg::OnPrint() {
  CListCtrlPrint job;
  job.pList = rows_;
  const size_t slash = list_.path.find_last_of('\\');
  job.csPageHead = "\t\t\t\t\t" + (slash == std::string::npos ? list_.path : list_.path.substr(slash + 1)) + "\n\n";
  job.csPage = "Page %d of %d";
  job.OnFilePrint();
}

void CAutoDialListDlg::OnRightClick(const QPoint& at) {
  std::vector<plat::ui::MenuItem> items;
  const int selected = rows_->GetSelectedCount();
  if (selected == 0)
    items = {{adl::kAdd, "&Add Entry to Auto-Dial List..."}, {adl::kSave, "&Save\tCtrl+S"}};
  else
    items = {{adl::kEdit, "&Edit Entry in Auto-Dial List...", selected == 1}, {adl::kRemove, "&Remove Entry from Auto-dial List"}};
  if (const int command = plat::ui::trackPopupMenu(this, items, at)) OnCommand(command);
}

void CAutoDialListDlg::SortColumn(int column) {
  if (column < 0 || column > 4) return;
  const bool ascending = g_autoDialSortAscending[column];
  struct Row {
    std::string texts[5];
    bool selected;
  };
  std::vector<Row> rows(rows_->GetItemCount());
  for (int r = 0; r < rows_->GetItemCount(); ++r) {
    for (int c = 0; c < 5; ++c) rows[r].texts[c] = rows_->GetItemText(r, c);
    rows[r].selected = rows_->GetItemState(r, LVIS_SELECTED) != 0;
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    return CompareAutoDialColumn(column, a.texts[column], b.texts[column], ascending) < 0;
  });
  rows_->DeleteAllItems();
  for (size_t r = 0; r < rows.size(); ++r) {
    const int row = rows_->InsertItem(static_cast<int>(r), rows[r].texts[0]);
    for (int c = 1; c < 5; ++c) rows_->SetItemText(row, c, rows[r].texts[c]);
    if (rows[r].selected) rows_->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  for (int c = 0; c < 5; ++c) g_autoDialSortAscending[c] = c == column ? !ascending : true;
  if (CCJFlatHeaderCtrl* header = rows_->GetFlatHeaderCtrl()) header->SetSortImage(column, ascending);
}

void CAutoDialListDlg::OnOK() {
  if (!ReadRelayPassword() || !RequireGatewayInfo()) return;
  // A list that could not be written stays open, so that its changes are
  // not taken for saved.
  if (!Save()) return;
  EndDialog(plat::ui::IDOK);
}

void CAutoDialListDlg::OnCancel() {
  relayRead_ = relay_->text().toStdString();
  if (relayRead_.empty() || list_.gatewayEmail.empty()) {
    std::string text;
    if (relayRead_.empty()) text += "Relay Password field is empty!\n";
    if (list_.gatewayEmail.empty()) text += "Gateway Information field is empty!\n\n";
    text += "Please remember this information is required by the Telvora\n"
            "Fax Gateway application to access the auto-dial list.";
    ManagerBox(this, text);
  }
  EndDialog(plat::ui::IDCANCEL);
}

// --- Gateway address ---------------------------------------------------------

CGatewayAddressDlg::CGatewayAddressDlg(GatewayAutoDialList& list, std::string title, QWidget* parent)
    : Dialog(parent), autoDial_(&list) {
  shown_ = list.gatewayAlias;
  password_ = list.remotePassword;
  hidden_ = list.gatewayEmail;
  build(title);
}

CGatewayAddressDlg::CGatewayAddressDlg(GatewayParametersList& list, std::string title, QWidget* parent)
    : Dialog(parent), parameters_(&list) {
  shown_ = list.machineEmail;
  build(title);
}

void CGatewayAddressDlg::build(const std::string& title) {
  openShown_ = shown_;
  openHidden_ = hidden_;
  setWindowTitle(title.empty() ? QString("Gateway Address") : QString::fromStdString(title));
  setDialogSize(227, 74);
  addItem({plat::ui::Ctl::LText, 0, "Gateway Email Address:", {5, 7, 81, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_GWADDR_ADDRESS, "", {86, 6, 136, 12}});
  LimitText(IDC_GWADDR_ADDRESS, 50);
  addItem({plat::ui::Ctl::LText, 0, "Remote Password:", {5, 24, 81, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_GWADDR_PASSWORD, "", {86, 23, 65, 12}, plat::ui::es::Password});
  LimitText(IDC_GWADDR_PASSWORD, static_cast<int>(kRemotePasswordMax));
  QPushButton* book =
      addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_GWADDR_BOOK, "Telvora Address Book...", {5, 54, 92, 15}});
  connect(book, &QPushButton::clicked, this, [this] { OnAddressBook(); });
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {130, 54, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {178, 54, 44, 15}});
  onCommand(IDC_GWADDR_ADDRESS, plat::ui::en::Change,
            [this] { EnableDlgItem(plat::ui::IDOK, !GetDlgItemText(IDC_GWADDR_ADDRESS).empty()); });
}

bool CGatewayAddressDlg::OnInitDialog() {
  SetDlgItemText(IDC_GWADDR_ADDRESS, shown_);
  SetDlgItemText(IDC_GWADDR_PASSWORD, password_);
  EnableDlgItem(plat::ui::IDOK, !shown_.empty());
  return true;
}

void CGatewayAddressDlg::OnAddressBook() {
  CVornMapi mail;
  std::string alias, email;
  if (mail.GetIFAXAddrForManager(alias, email) != 1) return;
  const std::string shown = GetDlgItemText(IDC_GWADDR_ADDRESS);
  if (alias == shown && email == hidden_) return;
  shown_ = openShown_ = alias;
  hidden_ = openHidden_ = email;
  password_.clear();
  SetDlgItemText(IDC_GWADDR_ADDRESS, shown_);
  SetDlgItemText(IDC_GWADDR_PASSWORD, password_);
  EnableDlgItem(plat::ui::IDOK, !shown_.empty());
  GotoDlgCtrl(IDC_GWADDR_PASSWORD);
}

void CGatewayAddressDlg::OnOK() {
  if (!IsDlgItemEnabled(plat::ui::IDOK)) return;
  shown_ = GetDlgItemText(IDC_GWADDR_ADDRESS);
  password_ = GetDlgItemText(IDC_GWADDR_PASSWORD);
  if (CompareNoCase(shown_, openShown_) != 0 || CompareNoCase(hidden_, openHidden_) != 0) {
    if (!GatewayAddressValid(shown_)) {
      ManagerBox(this,
                 "Please provide a Norvalent Internet Fax Machine Address, or\nSelect a Norvalent Internet Fax "
                 "Machine Address by clicking\non Telvora Address Book button.\n");
      GotoDlgCtrl(IDC_GWADDR_ADDRESS);
      return;
    }
    // A typed address is the machine's address as well as its name.
    hidden_ = shown_;
  }
  if (autoDial_) {
    autoDial_->gatewayAlias = shown_;
    autoDial_->gatewayEmail = hidden_;
    autoDial_->remotePassword = password_;
  }
  EndDialog(plat::ui::IDOK);
}

}  // namespace gatedesk
