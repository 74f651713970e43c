// The dial code dialogs and the typed address dialog.
#include <telvora/Dialogs.h>
#include <telvora/Settings.h>

#include <plat/ui/message_box.h>
#include <vornmapi/VornMapi.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/EditNum.h>

#include <QButtonGroup>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace telvora {

namespace box = plat::ui;

namespace {

constexpr const char* kAppCaption = "Telvora";

CEditNum* numericEdit(plat::ui::Dialog* d, int id, int length, const plat::ui::DlgRect& r) {
  auto* e = d->addItem<CEditNum>({plat::ui::Ctl::Custom, id, "", r, 0, plat::ui::makeControl<CEditNum>});
  d->LimitText(id, length);
  return e;
}

std::string editText(const plat::ui::Dialog* d, int id) { return d->GetDlgItemText(id); }

// The form of the two code dialogs: two labelled numeric edits, OK, Cancel.
struct CodeRow {
  int labelId;
  const char* label;
  int editId;
};
void layOutCodeDialog(plat::ui::Dialog* d, const char* title, CodeRow first, CodeRow second, int length) {
  d->setWindowTitle(title);
  d->setDialogSize(151, 69);
  int y = 6;
  for (const CodeRow& row : {first, second}) {
    d->addItem({plat::ui::Ctl::LText, row.labelId, row.label, {5, y + 2, 54, 10}});
    numericEdit(d, row.editId, length, {62, y, 81, 12});
    y += 17;
  }
  d->addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {51, 47, 44, 15}});
  d->addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {100, 47, 43, 15}});
}

}  // namespace

// --- CAccessCodesDlg -------------------------------------------------------

CAccessCodesDlg::CAccessCodesDlg(std::string dialOut, QWidget* parent)
    : Dialog(parent), m_strDialOut(std::move(dialOut)) {
  layOutCodeDialog(this, "Access Codes", {1039, "International", 1040}, {1041, "Long Distance", 1042}, 20);
}

bool CAccessCodesDlg::OnInitDialog() {
  const plat::registry::Key key = OpenClientKey();
  m_strInternational.clear();
  m_strLongDistance.clear();
  ReadText(key, value::kInternatCode, 21, m_strInternational);
  if (!m_strDialOut.empty()) {
    EnableDlgItem(1042, false);
  } else {
    ReadText(key, value::kLongDistCode, 21, m_strLongDistance);
  }
  SetDlgItemText(1040, m_strInternational);
  SetDlgItemText(1042, m_strLongDistance);
  for (int id : {1040, 1042}) dynamic_cast<CEditNum*>(GetDlgItem(id))->SetMask("-*#");
  return true;
}

void CAccessCodesDlg::OnOK() {
  m_strInternational = editText(this, 1040);
  m_strLongDistance = editText(this, 1042);
  const plat::registry::Key key = OpenClientKey();
  WriteText(key, value::kInternatCode, m_strInternational);
  WriteText(key, value::kLongDistCode, m_strLongDistance);
  EndDialog(plat::ui::IDOK);
}

// --- CPinCodeDlg -----------------------------------------------------------

CPinCodeDlg::CPinCodeDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle("PIN Access Code");
  setDialogSize(151, 74);
  addItem({plat::ui::Ctl::LText, 1043, "PIN", {5, 8, 33, 10}});
  numericEdit(this, 1044, 20, {41, 6, 102, 12})->setEchoMode(QLineEdit::Password);
  // The OK and Cancel buttons stand between the first two places and
  // "Default" in the tab order; the group is one all the same.
  addItem({plat::ui::Ctl::AutoRadioButton, 1114, "Prefix", {5, 25, 43, 12}});
  addItem({plat::ui::Ctl::AutoRadioButton, 1115, "Suffix", {51, 25, 43, 12}});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {51, 53, 44, 14}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {100, 53, 43, 14}});
  addItem({plat::ui::Ctl::AutoRadioButton, 1116, "Default", {97, 25, 43, 12}});
}

bool CPinCodeDlg::OnInitDialog() {
  dynamic_cast<CEditNum*>(GetDlgItem(1044))->SetMask("-*#");
  const plat::registry::Key key = OpenClientKey();
  m_strPin.clear();
  ReadText(key, value::kPin, 21, m_strPin);
  uint32_t location = 0xFFFFFFFFu;
  m_nLocation = ReadNumber(key, value::kPinLocation, location) ? static_cast<int>(location) : -1;
  SetDlgItemText(1044, m_strPin);
  if (m_nLocation >= 0 && m_nLocation <= 2) GetDlgItem<QRadioButton>(1114 + m_nLocation)->setChecked(true);
  return true;
}

void CPinCodeDlg::OnOK() {
  m_strPin = editText(this, 1044);
  m_nLocation = -1;
  for (int i = 0; i < 3; ++i) {
    if (GetDlgItem<QRadioButton>(1114 + i)->isChecked()) m_nLocation = i;
  }
  const plat::registry::Key key = OpenClientKey();
  WriteText(key, value::kPin, m_strPin);
  WriteNumber(key, value::kPinLocation, static_cast<uint32_t>(m_nLocation));
  EndDialog(plat::ui::IDOK);
}

// --- CUserInfoDlg ----------------------------------------------------------

CUserInfoDlg::CUserInfoDlg(QWidget* parent) : Dialog(parent) {
  layOutCodeDialog(this, "User Information", {0, "Country Code", 1027}, {0, "Area Code", 1071}, 19);
}

bool CUserInfoDlg::OnInitDialog() {
  const plat::registry::Key key = OpenClientKey();
  m_strCountry.clear();
  m_strArea.clear();
  ReadText(key, value::kCountryCode, 20, m_strCountry);
  ReadText(key, value::kAreaCode, 20, m_strArea);
  SetDlgItemText(1027, m_strCountry);
  SetDlgItemText(1071, m_strArea);
  for (int id : {1027, 1071}) dynamic_cast<CEditNum*>(GetDlgItem(id))->AllowDigitOnly(true);
  return true;
}

void CUserInfoDlg::OnOK() {
  const plat::registry::Key key = OpenClientKey();
  WriteText(key, value::kCountryCode, editText(this, 1027));
  WriteText(key, value::kAreaCode, editText(this, 1071));
  EndDialog(plat::ui::IDOK);
}

void CUserInfoDlg::OnCancel() {
  SetDlgItemText(1027, m_strCountry);
  SetDlgItemText(1071, m_strArea);
  EndDialog(plat::ui::IDCANCEL);
}

// --- CheckDatabaseSelection ------------------------------------------------

bool CheckDatabaseSelection(QWidget* parent) {
  const std::string problem = DatabaseSelectionProblem();
  if (problem.empty()) return true;
  box::messageBox(parent, problem, kAppCaption, box::mb::Ok);
  return false;
}

// --- CEnterAddressDlg ------------------------------------------------------

namespace {
enum EnterAddressControl : int {
  kAlias = 1073,
  kG3Radio = 1084,
  kCountryLabel = 1085,
  kCountry = 1027,
  kAreaLabel = 1028,
  kArea = 1071,
  kLocalLabel = 1086,
  kLocal = 1072,
  kIFaxRadio = 1083,
  kNameLabel = 1088,
  kName = 1074,
  kDomainLabel = 1089,
  kAtLabel = 1090,
  kDomain = 1081,
  kToButton = 1059,
  kCcButton = 1060,
  kBccButton = 1063,
  kAddToBook = 1077,
  kClearButton = 1079,
  kOpenBook = 1078,
};
constexpr int kListViews[3] = {1158, 1159, 1160};
}  // namespace

CEnterAddressDlg::CEnterAddressDlg(CVornMapi& service, const std::array<RecipientList, 3>& lists, QWidget* parent)
    : Dialog(parent), m_lists(lists), service_(service) {
  setWindowTitle("Enter Fax/EMail Address");
  setDialogSize(324, 217);
  addItem({plat::ui::Ctl::LText, 0, "Alias", {5, 8, 44, 10}});
  addItem({plat::ui::Ctl::EditText, kAlias, "", {51, 6, 108, 12}});
  LimitText(kAlias, 255);
  addItem({plat::ui::Ctl::AutoRadioButton, kG3Radio, "G3 Fax Machine", {5, 25, 136, 12}});
  addItem({plat::ui::Ctl::LText, kCountryLabel, "Country Code", {14, 41, 48, 10}});
  numericEdit(this, kCountry, 18, {65, 39, 94, 12});
  addItem({plat::ui::Ctl::LText, kAreaLabel, "Area Code", {14, 57, 48, 10}});
  numericEdit(this, kArea, 18, {65, 55, 94, 12});
  addItem({plat::ui::Ctl::LText, kLocalLabel, "Local Phone #", {14, 73, 48, 10}});
  numericEdit(this, kLocal, 22, {65, 71, 94, 12});
  addItem({plat::ui::Ctl::AutoRadioButton, kIFaxRadio, "Norvalent Internet Fax Machine", {5, 90, 152, 12}});
  addItem({plat::ui::Ctl::LText, kNameLabel, "Name", {14, 106, 48, 11}});
  addItem({plat::ui::Ctl::EditText, kName, "", {65, 104, 94, 13}});
  LimitText(kName, 19);
  // "@" a little ahead of the labels' column, so that "Domain Name" keeps
  // to one line at a larger font too: a second line would make the whole
  // form taller than a small screen.
  addItem({plat::ui::Ctl::LText, kAtLabel, "@", {11, 122, 7, 11}});
  addItem({plat::ui::Ctl::LText, kDomainLabel, "Domain Name", {19, 122, 45, 11}});
  addItem({plat::ui::Ctl::EditText, kDomain, "", {65, 120, 94, 13}});
  LimitText(kDomain, 49);
  const char* arrows[3] = {"To: -->", "Cc: -->", "Bcc: -->"};
  const int arrowIds[3] = {kToButton, kCcButton, kBccButton};
  const char* columns[3] = {"TO Address", "CC Address", "BCC Address"};
  for (int i = 0; i < 3; ++i) {
    addItem({plat::ui::Ctl::PushButton, arrowIds[i], arrows[i], {168, 6 + 57 * i, 43, 14}});
    onClicked(arrowIds[i], [this, i] { AddToList(i); });
    auto* list = addItem<CCJListCtrl>(
        {plat::ui::Ctl::Custom, kListViews[i], "", {216, 6 + 57 * i, 103, 51}, 0, plat::ui::makeControl<CCJListCtrl>});
    list->ModifyStyle(0, LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS);
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list->AddColumn(columns[i], 180);
    list->onKeyDown = [this, i](int vk, Qt::KeyboardModifiers) {
      if (vk != plat::ui::vk::Delete) return false;
      DeleteSelected(i);
      return true;
    };
  }
  connect(addItem<QPushButton>(
              {plat::ui::Ctl::PushButton, kAddToBook, "Add To Telvora Address Book...", {5, 143, 154, 14}}),
          &QPushButton::clicked, this, [this] { AddToAddressBook(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kClearButton, "Clear", {5, 161, 73, 14}}),
          &QPushButton::clicked, this, [this] { ClearFields(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kOpenBook, "Telvora Address Book...", {84, 161, 75, 14}}),
          &QPushButton::clicked, this, [this] { OpenAddressBook(); });
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {227, 194, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {276, 194, 43, 15}});
  connect(GetDlgItem<QRadioButton>(kG3Radio), &QRadioButton::clicked, this, [this] {
    m_bG3 = true;
    EnableAddressFields(true);
    GetDlgItem<QRadioButton>(kIFaxRadio)->setChecked(false);
    NextDlgCtrl();
  });
  connect(GetDlgItem<QRadioButton>(kIFaxRadio), &QRadioButton::clicked, this, [this] {
    m_bG3 = false;
    EnableAddressFields(false);
    GetDlgItem<QRadioButton>(kG3Radio)->setChecked(false);
    NextDlgCtrl();
  });
}

CCJListCtrl* CEnterAddressDlg::ListView(int listNumber) const { return dynamic_cast<CCJListCtrl*>(GetDlgItem(kListViews[listNumber])); }

bool CEnterAddressDlg::OnInitDialog() {
  for (int i = 0; i < 3; ++i) ListView(i)->SetColumnWidth(0, ListView(i)->GetClientWidth());
  dynamic_cast<CEditNum*>(GetDlgItem(kCountry))->AllowDigitOnly(true);
  dynamic_cast<CEditNum*>(GetDlgItem(kArea))->AllowDigitOnly(true);
  dynamic_cast<CEditNum*>(GetDlgItem(kLocal))->SetMask("*WT");
  dynamic_cast<CEditNum*>(GetDlgItem(kLocal))->SetMask("-*#wWtT");
  m_bG3 = true;
  GetDlgItem<QRadioButton>(kG3Radio)->setChecked(true);
  EnableAddressFields(true);
  for (int i = 0; i < 3; ++i) {
    refill(i);
    if (ListView(i)->GetItemCount() > 0) ListView(i)->SelectOnly(0);
  }
  return true;
}

void CEnterAddressDlg::refill(int listNumber) {
  CCJListCtrl* view = ListView(listNumber);
  view->DeleteAllItems();
  for (const RecipientEntry& e : m_lists[static_cast<size_t>(listNumber)]) {
    const std::string shown = GetRecipientDisplayText(e);
    if (!shown.empty()) view->InsertItem(view->GetItemCount(), shown);
  }
}

void CEnterAddressDlg::EnableAddressFields(bool g3) {
  for (int id : {kCountryLabel, kAreaLabel, kLocalLabel, kCountry, kArea, kLocal}) EnableDlgItem(id, g3);
  for (int id : {kNameLabel, kDomainLabel, kAtLabel, kName, kDomain}) EnableDlgItem(id, !g3);
}

int CEnterAddressDlg::BuildAddress(CVornAddr& out) {
  TypedAddress f;
  f.alias = GetDlgItemText(kAlias);
  f.g3 = m_bG3;
  f.countryCode = GetDlgItemText(kCountry);
  f.areaCode = GetDlgItemText(kArea);
  f.localNumber = GetDlgItemText(kLocal);
  f.name = GetDlgItemText(kName);
  f.domain = GetDlgItemText(kDomain);
  const AddressCheck r = BuildTypedAddress(f, out);
  int field = 0;
  switch (r.focus) {
    case AddressField::Alias: field = kAlias; break;
    case AddressField::Country: field = kCountry; break;
    case AddressField::Area: field = kArea; break;
    case AddressField::Local: field = kLocal; break;
    case AddressField::Name: field = kName; break;
    case AddressField::Domain: field = kDomain; break;
    case AddressField::None: break;
  }
  if (field) {
    auto* edit = GetDlgItem<QLineEdit>(field);
    edit->setFocus();
    if (r.selectAll) edit->selectAll();
  }
  return r.code;
}

void CEnterAddressDlg::ShowAddressError(int code) {
  box::messageBox(this, AddressErrorText(code), kAddressErrorCaption, box::mb::Ok);
}

int CEnterAddressDlg::AddToList(int listNumber) {
  if (m_bG3 && !CheckDatabaseSelection(this)) return kAddrLookupFailed;
  CVornAddr address;
  if (const int code = BuildAddress(address)) {
    ShowAddressError(code);
    return code;
  }
  if (!service_.BuildDestAddr(address)) return kAddrLookupFailed;
  m_lists[static_cast<size_t>(listNumber)].push_back(RecipientEntry::FromAddress(address, true));
  CCJListCtrl* view = ListView(listNumber);
  const int row = view->InsertItem(view->GetItemCount(), address.GetVornAddrAlias());
  view->SelectOnly(row);
  return kAddrNoError;
}

void CEnterAddressDlg::AddToAddressBook() {
  CVornAddr address;
  if (const int code = BuildAddress(address)) {
    ShowAddressError(code);
    return;
  }
  const std::string alias = address.GetVornAddrAlias();
  const std::string text =
      "The address '" + alias + "' will be added to the Telvora Address Book.\nClick OK to add it.";
  if (box::messageBox(this, text, "Confirm Add to Telvora Address Book", box::mb::OkCancel) != box::id::Ok) return;
  if (!service_.AddAddrToVornAddrBook(&address)) {
    box::messageBox(this, "Failed to add '" + alias + "' to Address Book", kAppCaption, box::mb::Ok);
  }
}

void CEnterAddressDlg::OpenAddressBook() {
  CVornAddrArray chosen[3];
  if (service_.OpenRegularAddrBook(chosen) != 1) return;
  for (int i = 0; i < 3; ++i) {
    for (const CVornAddr& a : chosen[i]) m_lists[static_cast<size_t>(i)].push_back(RecipientEntry::FromAddress(a, true));
    refill(i);
    CCJListCtrl* view = ListView(i);
    if (view->GetItemCount() > 0) view->SelectOnly(view->GetItemCount() - 1);
  }
}

void CEnterAddressDlg::ClearFields() {
  for (int id : {kCountry, kArea, kLocal, kAlias, kName, kDomain}) SetDlgItemText(id, "");
}

void CEnterAddressDlg::DeleteSelected(int listNumber) {
  CCJListCtrl* view = ListView(listNumber);
  RecipientList& list = m_lists[static_cast<size_t>(listNumber)];
  const std::vector<int> rows = view->GetSelectedRows();
  for (size_t k = 0; k < rows.size(); ++k) {
    const int at = rows[k] - static_cast<int>(k);
    view->DeleteItem(at);
    if (at >= 0 && static_cast<size_t>(at) < list.size()) list.erase(list.begin() + at);
  }
  view->setFocus();
  const int mark = view->GetSelectionMark();
  if (mark >= 0) view->SelectOnly(mark);
}

}  // namespace telvora
