// The single-address dialogs, the kind chooser, the book setup and the book
// selector.
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/window_handle.h>
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmfcx/EditNum.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "book_codec.h"
#include "dialog_support.h"

namespace {

namespace dlg = vornaddrbook::dlg;
namespace codec = vornaddrbook::codec;
namespace registry = plat::registry;

// Control numbers of dialogs 104 and 500.
enum EntryControl : int {
  kAliasEdit = 1151,
  kG3Radio = 3007,
  kCountryLabel = 1152,
  kAreaLabel = 1153,
  kLocalLabel = 1154,
  kCountryEdit = 3002,
  kAreaEdit = 3003,
  kLocalEdit = 3004,
  kIFaxRadio = 3005,
  kNameLabel = 1140,
  kDomainLabel = 1155,
  kAtLabel = 1156,
  kUserEdit = 3000,
  kDomainEdit = 1024,
  kEntryTo = 3008,
  kEntryCc = 3009,
  kEntryBcc = 3010,
  kEntryAddToLabel = 2014,
  kEntryPrev = 1029,
  kEntryNext = 1031,
};

std::string lineText(const QWidget* dialog, int id) {
  auto* e = plat::ui::dlgItem<QLineEdit>(dialog, id);
  return e ? e->text().toStdString() : std::string();
}
void setLineText(const QWidget* dialog, int id, const std::string& s) {
  if (auto* e = plat::ui::dlgItem<QLineEdit>(dialog, id)) e->setText(QString::fromStdString(s));
}

// A value of the send client's key read as into a 20-byte buffer; false
// when absent or empty.
bool senderDefault(const registry::Key& key, const char* name, std::string& out) {
  std::string v;
  if (key.queryString(name, v) != registry::Result::Ok) return false;
  if (v.size() > 19) v.resize(19);
  if (v.empty()) return false;
  out = v;
  return true;
}

void sendToParent(const QWidget* dialog, uint32_t message) {
  if (plat::message::HWND parent = plat::ui::handleOf(dialog->parentWidget())) {
    plat::message::sendMessage(parent, message, 0, 0);
  }
}

const char kCountryMissing[] =
    "Please enter Country Code or provide default Country Code.\nTo enter default Country Code, click on the "
    "Information button\nin the User Tab of Telvora Fax Gateway client software.  Doing so \nwill alleviate the "
    "need to enter this data each time.";
const char kAreaMissing[] =
    "Please enter Area Code or provide default Area Code.\nTo enter default Area Code, click on the Information "
    "button\nin the User Tab of Telvora Fax Gateway client software.  Doing so \nwill alleviate the need to enter "
    "this data each time.";

}  // namespace

CMenuComboBox::CMenuComboBox(QWidget* parent) : plat::ui::RightClickComboBox(parent) {
  onRightButtonUp([this] { sendToParent(this, vornaddrbook::kSelectorRightClick); });
}

// --- CSelectAddrType -------------------------------------------------------

CSelectAddrType::CSelectAddrType(QWidget* parent) : Dialog(parent) {
  setWindowTitle("Select New Address Type");
  setDialogSize(141, 63);
  addItem({plat::ui::Ctl::AutoRadioButton, 2000, "Telvora Address", {8, 7, 124, 11}});
  addItem({plat::ui::Ctl::AutoRadioButton, 2001, "Telvora Distribution list", {8, 22, 124, 11}});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {41, 41, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {89, 41, 43, 15}});
}

bool CSelectAddrType::OnInitDialog() {
  GetDlgItem<QRadioButton>(m_nAddrType == 1 ? 2001 : 2000)->setChecked(true);
  return true;
}

void CSelectAddrType::OnOK() {
  m_nAddrType = GetDlgItem<QRadioButton>(2001)->isChecked() ? 1 : 0;
  EndDialog(plat::ui::IDOK);
}

// --- CAddrBookSetupDlg -----------------------------------------------------

CAddrBookSetupDlg::CAddrBookSetupDlg(int book, const std::string& name, const std::string& path, QWidget* parent)
    : Dialog(parent), m_strName(name), m_strPath(path), m_nBook(book) {
  setWindowTitle("Telvora Address Book Setup");
  setDialogSize(254, 67);
  addItem({plat::ui::Ctl::LText, 0, "&Name", {5, 7, 30, 10}});
  QLineEdit* nameEdit = addItem<QLineEdit>({plat::ui::Ctl::EditText, 2005, "", {38, 6, 162, 12}});
  LimitText(2005, 80);
  nameEdit->setReadOnly(true);
  addItem({plat::ui::Ctl::LText, 0, "&Path", {5, 26, 30, 9}});
  addItem({plat::ui::Ctl::EditText, 2006, "", {38, 24, 162, 13}});
  LimitText(2006, 255);
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, 2007, "&Browse...", {205, 23, 44, 14}}),
          &QPushButton::clicked, this, [this] { OnBrowse(); });
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {157, 47, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {205, 47, 44, 15}});
}

void CAddrBookSetupDlg::updateData(bool save) {
  if (save) {
    m_strName = lineText(this, 2005);
    m_strPath = lineText(this, 2006);
  } else {
    setLineText(this, 2005, m_strName);
    setLineText(this, 2006, m_strPath);
  }
}

bool CAddrBookSetupDlg::OnInitDialog() {
  updateData(false);
  return true;
}

void CAddrBookSetupDlg::OnBrowse() {
  updateData(true);
  while (m_strPath.size() > 1 && (m_strPath.back() == '\\' || m_strPath.back() == '/')) m_strPath.pop_back();
  plat::ui::FileDialog d;
  d.caption = "Select Address Book File";
  d.filter = "Address book Files (*.tfb)|*.tfb;|";
  d.defaultExtension = "tfb";
  const size_t cut = m_strPath.find_last_of("\\/");
  if (cut != std::string::npos) d.folder = m_strPath.substr(0, cut);
  if (auto chosen = plat::ui::openFileName(this, d)) m_strPath = *chosen;
  updateData(false);
}

// Both values under the book key, made when missing; false (and a box)
// when the registry did not take them, so that the dialog stays open and
// the user knows nothing was stored.
bool CAddrBookSetupDlg::storeBook(const char* nameValue, const char* fileValue, const std::string& file) {
  registry::Key key;
  bool stored = registry::Key::create(registry::Hive::LocalMachine, vornaddrbook::kBookKey, key) ==
                registry::Result::Ok;
  stored = stored && key.setString(nameValue, m_strName) == registry::Result::Ok;
  stored = stored && key.setString(fileValue, file) == registry::Result::Ok;
  if (!stored) {
    dlg::warningBox(this, "The address book settings could not be stored in the registry.");
  }
  return stored;
}

void CAddrBookSetupDlg::OnOK() {
  updateData(true);
  if (m_strName.empty()) {
    dlg::plainBox(this, "Name field can not be empty");
    GotoDlgCtrl(2005);
    return;
  }
  if (m_strPath.empty() && m_nBook == 0) {
    dlg::plainBox(this, "Path field for Personal Address Book can not be empty");
    GotoDlgCtrl(2006);
    return;
  }
  if (m_strPath.empty()) {
    if (storeBook(vornaddrbook::kGlobalNameValue, vornaddrbook::kGlobalFileValue, "")) EndDialog(plat::ui::IDOK);
    return;
  }
  // The global book must exist and is only read; the personal one is made.
  if (CVornAddrBook::IsValidVornAddrBookFile(m_nBook, m_strPath.c_str())) {
    const bool personal = m_nBook == 0;
    if (storeBook(personal ? vornaddrbook::kPersonalNameValue : vornaddrbook::kGlobalNameValue,
                  personal ? vornaddrbook::kPersonalFileValue : vornaddrbook::kGlobalFileValue, m_strPath)) {
      EndDialog(plat::ui::IDOK);
    }
    return;
  }
  dlg::plainBox(this, "The file \"" + m_strPath + "\" is not the Telvora Address Book");
  auto* path = GetDlgItem<QLineEdit>(2006);
  GotoDlgCtrl(path);
  path->setCursorPosition(0);
  path->selectAll();
}

// --- CAddrFieldsDlg --------------------------------------------------------

CAddrFieldsDlg::CAddrFieldsDlg(QWidget* parent, const char* caption, bool withBrowsing) : Dialog(parent) {
  setWindowTitle(caption);
  setDialogSize(227, 166);
  addItem({plat::ui::Ctl::LText, 0, "Alias", {5, 7, 33, 10}});
  addItem({plat::ui::Ctl::EditText, kAliasEdit, "", {43, 6, 173, 12}});
  dlg::limitBytes(GetDlgItem<QLineEdit>(kAliasEdit), codec::kNameBytes);
  addItem({plat::ui::Ctl::AutoRadioButton, kG3Radio, "G3 Fax Machine", {5, 25, 136, 12}});
  addItem({plat::ui::Ctl::LText, kCountryLabel, "Country Code", {16, 40, 54, 9}});
  addItem({plat::ui::Ctl::LText, kAreaLabel, "Area Code", {76, 40, 54, 9}});
  addItem({plat::ui::Ctl::LText, kLocalLabel, "Local Phone #", {135, 40, 81, 9}});
  m_editCountryCode = addItem<CEditNum>(
      {plat::ui::Ctl::Custom, kCountryEdit, "", {16, 50, 54, 13}, 0, plat::ui::makeControl<CEditNum>});
  LimitText(kCountryEdit, 18);
  m_editAreaCode =
      addItem<CEditNum>({plat::ui::Ctl::Custom, kAreaEdit, "", {76, 50, 54, 13}, 0, plat::ui::makeControl<CEditNum>});
  LimitText(kAreaEdit, 18);
  m_editLocalPhone =
      addItem<CEditNum>({plat::ui::Ctl::Custom, kLocalEdit, "", {135, 50, 81, 13}, 0, plat::ui::makeControl<CEditNum>});
  LimitText(kLocalEdit, 22);
  addItem({plat::ui::Ctl::AutoRadioButton, kIFaxRadio, "Norvalent Internet Fax Machine", {5, 70, 163, 11}});
  addItem({plat::ui::Ctl::LText, kNameLabel, "Name", {16, 85, 81, 9}});
  addItem({plat::ui::Ctl::LText, kDomainLabel, "Domain Name", {116, 85, 81, 9}});
  addItem({plat::ui::Ctl::EditText, kUserEdit, "", {16, 95, 84, 12}});
  dlg::limitBytes(GetDlgItem<QLineEdit>(kUserEdit), codec::kUserBytes);
  addItem({plat::ui::Ctl::LText, kAtLabel, "@", {104, 97, 8, 9}});
  addItem({plat::ui::Ctl::EditText, kDomainEdit, "", {114, 95, 102, 12}});
  dlg::limitBytes(GetDlgItem<QLineEdit>(kDomainEdit), codec::kDomainBytes);
  addItem({plat::ui::Ctl::LText, withBrowsing ? kEntryAddToLabel : 0, "Add To:", {5, 119, 33, 9}});
  addItem({plat::ui::Ctl::PushButton, kEntryTo, "&To", {43, 117, 33, 13}});
  addItem({plat::ui::Ctl::PushButton, kEntryCc, "&Cc", {80, 117, 32, 13}});
  addItem({plat::ui::Ctl::PushButton, kEntryBcc, "&Bcc", {117, 117, 32, 13}});
  if (withBrowsing) {
    addItem({plat::ui::Ctl::PushButton, kEntryPrev, "&<<", {162, 117, 24, 13}});
    addItem({plat::ui::Ctl::PushButton, kEntryNext, "&>>", {192, 117, 24, 13}});
  }
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {119, 144, 46, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {170, 144, 46, 15}});
}

std::string CAddrFieldsDlg::GetIFaxAddr() const {
  if (m_strUserName.empty() || m_strDomain.empty()) return {};
  return m_strUserName + "@" + m_strDomain;
}

void CAddrFieldsDlg::updateData(bool save) {
  if (save) {
    m_strUserName = lineText(this, kUserEdit);
    m_strDomain = lineText(this, kDomainEdit);
    m_strAlias = lineText(this, kAliasEdit);
  } else {
    setLineText(this, kUserEdit, m_strUserName);
    setLineText(this, kDomainEdit, m_strDomain);
    setLineText(this, kAliasEdit, m_strAlias);
  }
}

void CAddrFieldsDlg::readNumbers() {
  m_strCountryCode = m_editCountryCode->GetWindowText();
  m_strAreaCode = m_editAreaCode->GetWindowText();
  m_strLocalPhone = m_editLocalPhone->GetWindowText();
}

void CAddrFieldsDlg::enableKindControls(bool g3, bool editable) {
  for (int id : {kCountryLabel, kAreaLabel, kLocalLabel}) EnableDlgItem(id, g3);
  for (int id : {kCountryEdit, kAreaEdit, kLocalEdit}) EnableDlgItem(id, g3 && editable);
  for (int id : {kNameLabel, kAtLabel, kDomainLabel}) EnableDlgItem(id, !g3);
  for (int id : {kUserEdit, kDomainEdit}) EnableDlgItem(id, !g3 && editable);
}

void CAddrFieldsDlg::addToOwner(CVornAddrBook* book, int list) {
  if (!book) return;
  if (m_eSelAddrType == ADDRTYPE_G3) {
    const char* cc = m_strCountryCode.c_str();
    const char* ac = m_strAreaCode.c_str();
    const char* local = m_strLocalPhone.c_str();
    const char* alias = m_strAlias.c_str();
    if (list == 0) book->AddG3AddrToTOList(cc, ac, local, alias);
    if (list == 1) book->AddG3AddrToCCList(cc, ac, local, alias);
    if (list == 2) book->AddG3AddrToBCCList(cc, ac, local, alias);
  } else if (m_eSelAddrType == ADDRTYPE_IFAX) {
    const std::string email = GetIFaxAddr();
    if (list == 0) book->AddIFaxAddrToTOList(email.c_str(), m_strAlias.c_str());
    if (list == 1) book->AddIFaxAddrToCCList(email.c_str(), m_strAlias.c_str());
    if (list == 2) book->AddIFaxAddrToBCCList(email.c_str(), m_strAlias.c_str());
  }
}

int CAddrFieldsDlg::checkLocalNumber() {
  if (!m_strLocalPhone.empty()) return 1;
  dlg::warningBox(this, "Local Number must be supplied.");
  GotoDlgCtrl(kLocalEdit);
  return 0;
}

int CAddrFieldsDlg::checkIFaxFields() {
  if (m_strUserName.empty()) {
    dlg::warningBox(this, "IFAX Name must be supplied.");
    GotoDlgCtrl(kUserEdit);
    return 0;
  }
  if (m_strDomain.empty()) {
    dlg::warningBox(this, "IFAX Domain Name must be supplied.");
    GotoDlgCtrl(kDomainEdit);
    return 0;
  }
  return 1;
}

// --- CNewAddrDlg -----------------------------------------------------------

CNewAddrDlg::CNewAddrDlg(QWidget* parent)
    : CAddrFieldsDlg(parent, "New Telvora Address Book Recipient", false),
      m_pAddrBook(dynamic_cast<CVornAddrBook*>(parent)) {
  connect(GetDlgItem<QRadioButton>(kG3Radio), &QRadioButton::clicked, this, [this] { OnG3(); });
  connect(GetDlgItem<QRadioButton>(kIFaxRadio), &QRadioButton::clicked, this, [this] { OnTelvora(); });
  connect(GetDlgItem<QPushButton>(kEntryTo), &QPushButton::clicked, this, [this] { OnTo(); });
  connect(GetDlgItem<QPushButton>(kEntryCc), &QPushButton::clicked, this, [this] { OnCc(); });
  connect(GetDlgItem<QPushButton>(kEntryBcc), &QPushButton::clicked, this, [this] { OnBcc(); });
}

bool CNewAddrDlg::OnInitDialog() {
  updateData(false);
  m_editCountryCode->AllowDigitOnly(true);
  m_editAreaCode->AllowDigitOnly(true);
  m_editLocalPhone->SetMask("-*#wWtT");
  const bool g3 = m_eSelAddrType == ADDRTYPE_G3;
  GetDlgItem<QRadioButton>(g3 ? kG3Radio : kIFaxRadio)->setChecked(true);
  enableKindControls(g3, true);
  if (!m_pAddrBook) {
    for (int id : {kEntryTo, kEntryCc, kEntryBcc}) EnableDlgItem(id, false);
  } else if (m_pAddrBook->GetMode() == 1) {
    EnableDlgItem(kEntryTo, true);
    EnableDlgItem(kEntryCc, false);
    EnableDlgItem(kEntryBcc, false);
  } else if (m_pAddrBook->GetMode() == 2 || m_pAddrBook->GetMode() == 3) {
    for (int id : {kEntryTo, kEntryCc, kEntryBcc}) EnableDlgItem(id, true);
  }
  return true;
}

void CNewAddrDlg::OnG3() {
  m_eSelAddrType = ADDRTYPE_G3;
  GetDlgItem<QRadioButton>(kG3Radio)->setChecked(true);
  enableKindControls(true, true);
}

void CNewAddrDlg::OnTelvora() {
  m_eSelAddrType = ADDRTYPE_IFAX;
  GetDlgItem<QRadioButton>(kIFaxRadio)->setChecked(true);
  enableKindControls(false, true);
}

int CNewAddrDlg::CheckUserInfo(std::string& countryCode, std::string& areaCode) {
  registry::Key key;
  if (registry::Key::open(registry::Hive::LocalMachine, vornaddrbook::kGatewayClientKey, key) !=
      registry::Result::Ok) {
    dlg::warningBox(this, "A required field was left blank.");
    return 0;
  }
  if (countryCode.empty() && !senderDefault(key, "CountryCode", countryCode)) {
    dlg::warningBox(this, kCountryMissing);
    GotoDlgCtrl(kCountryEdit);
    return 0;
  }
  if (!areaCode.empty()) return 1;
  if (!senderDefault(key, "AreaCode", areaCode)) {
    dlg::warningBox(this, kAreaMissing);
    GotoDlgCtrl(kAreaEdit);
    return 0;
  }
  return 1;
}

int CNewAddrDlg::CheckAddrParm(eADDRTYPE type) {
  updateData(true);
  if (m_strAlias.empty()) {
    dlg::warningBox(this, "Alias Name must be supplied.");
    GotoDlgCtrl(kAliasEdit);
    return 0;
  }
  if (type == ADDRTYPE_G3) {
    readNumbers();
    if ((m_strCountryCode.empty() || m_strAreaCode.empty()) && !CheckUserInfo(m_strCountryCode, m_strAreaCode)) {
      return 0;
    }
    if (!checkLocalNumber()) return 0;
  } else if (type == ADDRTYPE_IFAX) {
    return checkIFaxFields();
  }
  return 1;
}

void CNewAddrDlg::OnAddTo(int list) {
  if (CheckAddrParm(m_eSelAddrType) && m_pAddrBook) addToOwner(m_pAddrBook, list);
}

void CNewAddrDlg::OnOK() {
  if (CheckAddrParm(m_eSelAddrType)) EndDialog(plat::ui::IDOK);
}

// --- CAddrPropertyDlg ------------------------------------------------------

CAddrPropertyDlg::CAddrPropertyDlg() : CAddrPropertyDlg(nullptr) {}

CAddrPropertyDlg::CAddrPropertyDlg(CVornAddrBook* book)
    : CAddrFieldsDlg(book, "Address Property", true), m_pAddrBook(book) {
  connect(GetDlgItem<QPushButton>(kEntryTo), &QPushButton::clicked, this, [this] { OnTo(); });
  connect(GetDlgItem<QPushButton>(kEntryCc), &QPushButton::clicked, this, [this] { OnCc(); });
  connect(GetDlgItem<QPushButton>(kEntryBcc), &QPushButton::clicked, this, [this] { OnBcc(); });
  connect(GetDlgItem<QPushButton>(kEntryPrev), &QPushButton::clicked, this, [this] { OnPrev(); });
  connect(GetDlgItem<QPushButton>(kEntryNext), &QPushButton::clicked, this, [this] { OnNext(); });
}

void CAddrPropertyDlg::ShowAddrDetails(const CVornAddr* addr, int displayFlag) {
  if (!addr) return;
  m_nDisplayFlag = displayFlag;
  m_bEditable = 0;
  PutParmValuesInControl(addr);
}

void CAddrPropertyDlg::SetAddrParm(int index, const CVornAddr* addr) {
  if (!addr) return;
  m_nIndex = index;
  m_bEditable = 0;
  PutParmValuesInControl(addr);
}

void CAddrPropertyDlg::EditAddrParm(int index, const CVornAddr* addr) {
  if (!addr) return;
  m_nIndex = index;
  m_bEditable = 1;
  PutParmValuesInControl(addr);
}

void CAddrPropertyDlg::PutParmValuesInControl(const CVornAddr* addr) {
  m_eSelAddrType = addr->GetAddrType();
  if (const G3ADDR* g3 = addr->G3Value()) {
    m_strCountryCode = g3->countryCode;
    m_strAreaCode = g3->areaCode;
    m_strLocalPhone = g3->localPhone;
    m_strAlias = g3->alias;
    m_strUserName.clear();
    m_strDomain.clear();
  } else if (const IFAXADDR* ifax = addr->IFaxValue()) {
    m_strAlias = ifax->alias;
    m_strCountryCode.clear();
    m_strAreaCode.clear();
    m_strLocalPhone.clear();
    const size_t at = ifax->email.find('@');
    m_strUserName = at == std::string::npos ? std::string() : ifax->email.substr(0, at);
    m_strDomain = at == std::string::npos ? ifax->email : ifax->email.substr(at + 1);
  }
}

void CAddrPropertyDlg::EnableControls(int g3Selected) {
  EnableDlgItem(kAliasEdit, m_bEditable);
  for (int id : {kCountryEdit, kAreaEdit, kLocalEdit}) EnableDlgItem(id, m_bEditable && g3Selected);
  for (int id : {kUserEdit, kDomainEdit}) EnableDlgItem(id, m_bEditable && !g3Selected);
}

bool CAddrPropertyDlg::OnInitDialog() {
  updateData(false);
  m_editCountryCode->AllowDigitOnly(true);
  m_editAreaCode->AllowDigitOnly(true);
  m_editLocalPhone->SetMask("-*#wWtT");
  const bool g3 = m_eSelAddrType == ADDRTYPE_G3;
  EnableControls(g3);
  EnableDlgItem(kG3Radio, g3);
  EnableDlgItem(kIFaxRadio, !g3);
  if (g3) {
    m_editCountryCode->SetWindowText(m_strCountryCode);
    m_editAreaCode->SetWindowText(m_strAreaCode);
    m_editLocalPhone->SetWindowText(m_strLocalPhone);
    GetDlgItem<QRadioButton>(kG3Radio)->setChecked(true);
    for (int id : {kNameLabel, kAtLabel, kDomainLabel}) EnableDlgItem(id, false);
  } else {
    for (int id : {kCountryLabel, kAreaLabel, kLocalLabel}) EnableDlgItem(id, false);
    GetDlgItem<QRadioButton>(kIFaxRadio)->setChecked(true);
  }
  const int recipientButtons[] = {kEntryTo, kEntryCc, kEntryBcc, kEntryPrev, kEntryNext};
  if (m_bEditable) {
    for (int id : recipientButtons) {
      if (m_pAddrBook) EnableDlgItem(id, false);
      else ShowDlgItem(id, false);
    }
    if (!m_pAddrBook) ShowDlgItem(kEntryAddToLabel, false);
    return true;
  }
  for (int id : recipientButtons) {
    if (m_nDisplayFlag) ShowDlgItem(id, false);
    else EnableDlgItem(id, false);
  }
  if (m_nDisplayFlag) ShowDlgItem(kEntryAddToLabel, false);
  setWindowTitle(QString::fromStdString("Properties : " + m_strAlias));
  if (m_pAddrBook) {
    EnableDlgItem(kEntryPrev, true);
    EnableDlgItem(kEntryNext, true);
    const int n = m_pAddrBook->GetEntryCount();
    if (m_nIndex == 0) {
      EnableDlgItem(kEntryPrev, false);
      if (n == 1) EnableDlgItem(kEntryNext, false);
    } else if (m_nIndex + 1 == n) {
      EnableDlgItem(kEntryNext, false);
    }
  }
  const int mode = m_pAddrBook ? m_pAddrBook->GetMode() : 0;
  if (mode == 2 || mode == 3) {
    for (int id : {kEntryTo, kEntryCc, kEntryBcc}) EnableDlgItem(id, true);
  }
  if (!m_pAddrBook) EnableDlgItem(kEntryTo, false);
  if (!m_pAddrBook || mode == 1) {
    EnableDlgItem(kEntryCc, false);
    EnableDlgItem(kEntryBcc, false);
  }
  auto* ok = GetDlgItem<QPushButton>(plat::ui::IDOK);
  auto* cancel = GetDlgItem<QPushButton>(plat::ui::IDCANCEL);
  cancel->hide();
  ok->setGeometry(cancel->geometry());
  ok->setText("Close");
  return true;
}

int CAddrPropertyDlg::CheckAddrParm(eADDRTYPE type) {
  updateData(true);
  if (m_strAlias.empty()) {
    dlg::warningBox(this, "Alias parameter must be supplied.");
    GotoDlgCtrl(kAliasEdit);
    return 0;
  }
  if (type == ADDRTYPE_G3) {
    readNumbers();
    if (!checkLocalNumber()) return 0;
  } else if (type == ADDRTYPE_IFAX) {
    return checkIFaxFields();
  }
  return 1;
}

void CAddrPropertyDlg::OnOK() {
  if (!m_bEditable || CheckAddrParm(m_eSelAddrType)) EndDialog(plat::ui::IDOK);
}

void CAddrPropertyDlg::OnAddTo(int list) { addToOwner(m_pAddrBook, list); }

void CAddrPropertyDlg::OnPrev() {
  OnOK();
  sendToParent(this, vornaddrbook::kShowPrevProperty);
}

void CAddrPropertyDlg::OnNext() {
  OnOK();
  sendToParent(this, vornaddrbook::kShowNextProperty);
}
