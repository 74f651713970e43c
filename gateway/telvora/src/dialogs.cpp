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

CEditNum* numericEdit(plat::ui::ModalDialog* d, int id, int length, const QRect& r) {
  auto* e = new CEditNum(length);
  e->setParent(d);
  plat::ui::setControlId(e, id);
  e->setGeometry(r);
  e->setMaxLength(length);
  return e;
}

std::string editText(const plat::ui::ModalDialog* d, int id) { return d->GetDlgItemText(id); }

// The form of the two code dialogs: two labelled numeric edits, OK, Cancel.
struct CodeRow {
  int labelId;
  const char* label;
  int editId;
};
void layOutCodeDialog(plat::ui::ModalDialog* d, const char* title, CodeRow first, CodeRow second, int length,
                      const std::function<QLabel*(int, const char*, const QRect&)>& addLabel,
                      const std::function<void(int, const char*, const QRect&)>& addButton) {
  d->setWindowTitle(title);
  d->setFixedSize(280, 120);
  int y = 10;
  for (const CodeRow& row : {first, second}) {
    addLabel(row.labelId, row.label, QRect(10, y + 4, 100, 18));
    numericEdit(d, row.editId, length, QRect(115, y, 150, 22));
    y += 30;
  }
  addButton(plat::ui::IDOK, "OK", QRect(95, 82, 80, 26));
  addButton(plat::ui::IDCANCEL, "Cancel", QRect(185, 82, 80, 26));
}

}  // namespace

// --- CAccessCodesDlg -------------------------------------------------------

CAccessCodesDlg::CAccessCodesDlg(std::string dialOut, QWidget* parent)
    : ModalDialog(parent), m_strDialOut(std::move(dialOut)) {
  layOutCodeDialog(
      this, "Access Codes", {1039, "International", 1040}, {1041, "Long Distance", 1042}, 20,
      [this](int id, const char* t, const QRect& r) { return addLabel(id, t, r); },
      [this](int id, const char* t, const QRect& r) { addButton(id, t, r); });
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

CPinCodeDlg::CPinCodeDlg(QWidget* parent) : ModalDialog(parent) {
  setWindowTitle("PIN Access Code");
  setFixedSize(280, 130);
  addLabel(1043, "PIN", QRect(10, 14, 60, 18));
  auto* pin = numericEdit(this, 1044, 20, QRect(75, 10, 190, 22));
  pin->setEchoMode(QLineEdit::Password);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  const char* names[] = {"Prefix", "Suffix", "Default"};
  for (int i = 0; i < 3; ++i) group->addButton(addRadio(1114 + i, names[i], QRect(10 + 85 * i, 45, 80, 20)), i);
  addButton(plat::ui::IDOK, "OK", QRect(95, 92, 80, 26));
  addButton(plat::ui::IDCANCEL, "Cancel", QRect(185, 92, 80, 26));
  // The OK and Cancel buttons stand between the first two places and
  // "Default" in the tab order; the group is one all the same.
  setTabOrder(GetDlgItem(1115), GetDlgItem(plat::ui::IDOK));
  setTabOrder(GetDlgItem(plat::ui::IDCANCEL), GetDlgItem(1116));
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

CUserInfoDlg::CUserInfoDlg(QWidget* parent) : ModalDialog(parent) {
  layOutCodeDialog(
      this, "User Information", {0, "Country Code", 1027}, {0, "Area Code", 1071}, 19,
      [this](int id, const char* t, const QRect& r) { return addLabel(id, t, r); },
      [this](int id, const char* t, const QRect& r) { addButton(id, t, r); });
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
    : ModalDialog(parent), m_lists(lists), service_(service) {
  setWindowTitle("Enter Fax/EMail Address");
  setFixedSize(600, 380);
  addLabel(0, "Alias", QRect(10, 14, 80, 18));
  addEdit(kAlias, QRect(95, 10, 200, 22), 255);
  addRadio(kG3Radio, "G3 Fax Machine", QRect(10, 44, 250, 20));
  addLabel(kCountryLabel, "Country Code", QRect(25, 72, 90, 18));
  numericEdit(this, kCountry, 18, QRect(120, 68, 175, 22));
  addLabel(kAreaLabel, "Area Code", QRect(25, 100, 90, 18));
  numericEdit(this, kArea, 18, QRect(120, 96, 175, 22));
  addLabel(kLocalLabel, "Local Phone #", QRect(25, 128, 90, 18));
  numericEdit(this, kLocal, 22, QRect(120, 124, 175, 22));
  addRadio(kIFaxRadio, "Norvalent Internet Fax Machine", QRect(10, 158, 280, 20));
  addLabel(kNameLabel, "Name", QRect(25, 186, 90, 18));
  addEdit(kName, QRect(120, 182, 175, 22), 19);
  addLabel(kAtLabel, "@", QRect(25, 214, 15, 18));
  addLabel(kDomainLabel, "Domain Name", QRect(40, 214, 75, 18));
  addEdit(kDomain, QRect(120, 210, 175, 22), 49);
  const char* arrows[3] = {"To: -->", "Cc: -->", "Bcc: -->"};
  const int arrowIds[3] = {kToButton, kCcButton, kBccButton};
  const char* columns[3] = {"TO Address", "CC Address", "BCC Address"};
  for (int i = 0; i < 3; ++i) {
    connect(addButton(arrowIds[i], arrows[i], QRect(310, 10 + 100 * i, 80, 24)), &QPushButton::clicked, this,
            [this, i] { AddToList(i); });
    auto* list = place(new CCJListCtrl, kListViews[i], QRect(400, 10 + 100 * i, 190, 90));
    list->ModifyStyle(0, LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS);
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list->AddColumn(columns[i], 180);
    list->onKeyDown = [this, i](int vk, Qt::KeyboardModifiers) {
      if (vk != plat::ui::vk::Delete) return false;
      DeleteSelected(i);
      return true;
    };
  }
  connect(addButton(kAddToBook, "Add To Telvora Address Book...", QRect(10, 250, 285, 24)), &QPushButton::clicked,
          this, [this] { AddToAddressBook(); });
  connect(addButton(kClearButton, "Clear", QRect(10, 282, 135, 24)), &QPushButton::clicked, this,
          [this] { ClearFields(); });
  connect(addButton(kOpenBook, "Telvora Address Book...", QRect(155, 282, 140, 24)), &QPushButton::clicked, this,
          [this] { OpenAddressBook(); });
  addButton(plat::ui::IDOK, "OK", QRect(420, 340, 80, 26));
  addButton(plat::ui::IDCANCEL, "Cancel", QRect(510, 340, 80, 26));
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
