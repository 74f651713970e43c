// The auto-dial entry dialog, its pages, the group-members dialog and the
// Program-key notice.
#include <gatedesk/AutoDialEntryDlg.h>

#include <gatedesk/AutoDialRules.h>
#include <gatedesk/Database.h>
#include <gatecommon/TextUtil.h>
#include <plat/registry.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/EditNum.h>
#include <vornmfcx/OXToolTipCtrl.h>
#include <vornmfcx/TabCtrlEx.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "manager_box.h"

namespace gatedesk {

namespace {

// Characters of an e-mail address besides letters and digits.
constexpr const char* kEmailChars = "@.-_+!#$%&'*/=?^`{|}~";
constexpr int kPhoneMax = 36;
constexpr int kEmailMax = 60;

QLabel* labelOn(plat::ui::DialogForm& page, int id, const char* text, const QRect& r) {
  return page.addPlacedItem(id, new QLabel(text), r);
}

std::string textOf(const QLineEdit* e) { return e->text().toStdString(); }
void setTextOf(QLineEdit* e, const std::string& s) { e->setText(QString::fromStdString(s)); }

void phoneOrEmailFilter(CEditNum* box, bool phone) {
  box->AllowDigitOnly(false);
  if (phone) {
    box->AllowAlphabet(false);
    box->SetMask("-*#");
    box->setMaxLength(kPhoneMax);
  } else {
    box->AllowAlphabet(true);
    box->SetMask(kEmailChars);
    box->setMaxLength(kEmailMax);
  }
}

// The program key page's fields of each kind, each with the entry's field
// that carries it in the list: `each(entryField, pageField)` is called for
// every pair, so that loading, storing and comparing keep one mapping.
template <class Entry, class Page, class Each>
void eachProgramField(int kind, Entry& e, Page& p, Each&& each) {
  switch (kind) {
    case kProgramGroup:
      each(e.stationName, p.groupName);
      each(e.memberList, p.memberList);
      break;
    case kProgramPop:
      each(e.stationName, p.popStation);
      each(e.address, p.popUser);
      each(e.subAddress, p.popPassword);
      each(e.addressKind, p.deletePop);
      break;
    default:
      each(e.addressKind, p.addressKind);
      each(e.stationName, p.otStation);
      each(e.address, p.otAddress);
      each(e.subAddress, p.otSubAddress);
      each(e.tsi, p.tsiText);
      break;
  }
}

}  // namespace

// --- Station page ------------------------------------------------------------

CStationPage::CStationPage(bool keyNameShown, QWidget* parent) : ChildDialog(parent) {
  labelOn(*this, 0, "Station Name:", QRect(10, 12, 110, 20));
  station = addPlacedItem(IDC_ST_NAME, new QLineEdit, QRect(125, 10, 220, 22));
  station->setMaxLength(15);
  email = addPlacedItem(IDC_ST_EMAIL, new QRadioButton("Email Address"), QRect(10, 40, 160, 20));
  phone = addPlacedItem(IDC_ST_PHONE, new QRadioButton("Phone Number"), QRect(180, 40, 160, 20));
  address = addPlacedItem(IDC_ST_ADDRESS, new CEditNum(kEmailMax), QRect(10, 64, 335, 22));
  labelOn(*this, 0, "SUB-Address:", QRect(10, 96, 110, 20));
  subAddress = addPlacedItem(IDC_ST_SUBADDR, new CEditNum(20), QRect(125, 94, 220, 22));
  subAddress->SetMask("-#*wWtT");
  labelOn(*this, 0, "TSI:", QRect(10, 124, 110, 20));
  tsi = addPlacedItem(IDC_ST_TSI, new CEditNum(20), QRect(125, 122, 220, 22));
  tsi->SetMask("+");
  QLabel* keyLabel = labelOn(*this, 0, "Key Name:", QRect(10, 152, 110, 20));
  keyName = addPlacedItem(IDC_ST_KEYNAME, new QLineEdit, QRect(125, 150, 220, 22));
  keyName->setMaxLength(10);
  keyLabel->setVisible(keyNameShown);
  keyName->setVisible(keyNameShown);
  keyName->setEnabled(keyNameShown);
  email->setChecked(true);
  auto kindChanged = [this](bool on) {
    if (!on) return;
    ApplyFilter();
    address->setFocus();
  };
  connect(email, &QRadioButton::toggled, this, kindChanged);
  connect(phone, &QRadioButton::toggled, this, kindChanged);
  ApplyFilter();
}

int CStationPage::AddressKind() const { return phone->isChecked() ? 1 : 0; }

void CStationPage::SetAddressKind(int kind) {
  (kind == 1 ? phone : email)->setChecked(true);
  ApplyFilter();
}

void CStationPage::ApplyFilter() { phoneOrEmailFilter(address, AddressKind() == 1); }

void CStationPage::showEvent(QShowEvent* e) {
  ApplyFilter();
  ChildDialog::showEvent(e);
}

// --- Program keys page -------------------------------------------------------

CProgramKeysPage::CProgramKeysPage(std::string model, const GatewayAutoDialList& list, QWidget* parent)
    : ChildDialog(parent), model_(std::move(model)), list_(list), keyNameModel_(IsKeyNameModel(model_)) {
  const ModelKeyRanges& ranges = KeyRangesFor(model_);
  labelOn(*this, 0, "Program Key Type:", QRect(10, 12, 120, 20));
  typeList = addPlacedItem(IDC_PK_TYPE, new QComboBox, QRect(135, 10, 210, 24));
  typeList->addItem("Group");
  typeList->addItem("POP User");
  if (ranges.offersOneTouchProgram) typeList->addItem("One-Touch");
  nameLabel_ = labelOn(*this, IDC_PK_NAME_LABEL, "Group Name:", QRect(10, 42, 120, 20));
  name = addPlacedItem(IDC_PK_NAME, new QLineEdit, QRect(135, 40, 210, 22));
  name->setMaxLength(15);
  groupButton = addPlacedItem(IDC_PK_GROUP, new QPushButton("Create/Edit Group..."), QRect(135, 68, 150, 26));
  userLabel_ = labelOn(*this, IDC_PK_USER_LABEL, "POP User Name:", QRect(10, 100, 120, 20));
  email = addPlacedItem(IDC_PK_EMAIL, new QRadioButton("Email Address"), QRect(10, 70, 130, 20));
  phone = addPlacedItem(IDC_PK_PHONE, new QRadioButton("Phone Number"), QRect(150, 70, 130, 20));
  address = addPlacedItem(IDC_PK_ADDRESS, new CEditNum(kEmailMax), QRect(135, 98, 210, 22));
  secondLabel_ = labelOn(*this, IDC_PK_SECOND_LABEL, "SUB-Address:", QRect(10, 128, 120, 20));
  second = addPlacedItem(IDC_PK_SECOND, new CEditNum(20), QRect(135, 126, 210, 22));
  deleteLabel_ = labelOn(*this, IDC_PK_DELETE_LABEL, "Delete POP Mail:", QRect(10, 156, 120, 20));
  deleteYes = addPlacedItem(IDC_PK_DELETE_YES, new QRadioButton("Yes"), QRect(135, 156, 60, 20));
  deleteNo = addPlacedItem(IDC_PK_DELETE_NO, new QRadioButton("No"), QRect(200, 156, 60, 20));
  tsiLabel_ = labelOn(*this, IDC_PK_TSI_LABEL, "TSI:", QRect(10, 156, 120, 20));
  tsi = addPlacedItem(IDC_PK_TSI, new CEditNum(20), QRect(135, 154, 210, 22));
  tsi->SetMask("+");
  keyNameLabel_ = labelOn(*this, IDC_PK_KEYNAME_LABEL, "Key Name:", QRect(10, 184, 120, 20));
  keyName = addPlacedItem(IDC_PK_KEYNAME, new QLineEdit, QRect(135, 182, 210, 22));
  keyName->setMaxLength(10);

  // The labels' column as drawn, or as wide as its longest label needs in
  // the font in use, the fields beside it moving right as far.
  int widest = 0;
  for (const char* text : {"Program Key Type:", "Group Name:", "Station Name:", "POP User Name:", "SUB-Address:",
                           "POP Password:", "Delete POP Mail:", "TSI:", "Key Name:"})
    widest = std::max(widest, fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + 4);
  shift_ = std::max(0, widest - 120);
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<QLabel*>(w) && w->x() == 10) w->resize(w->width() + shift_, w->height());
    else if (w->x() >= 135) w->move(w->x() + shift_, w->y());
  }

  if (ranges.groupAndPopRefused) membersExist_ = !list_.entries.empty();
  else
    membersExist_ = std::any_of(list_.entries.begin(), list_.entries.end(),
                                [&](const AutoDialEntry& e) { return IsGroupMember(ranges, e); });

  connect(typeList, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!changing_ && index >= 0) ChooseType(TypeOfIndex(index));
  });
  auto kindChanged = [this](bool on) {
    if (!on || changing_) return;
    addressKind = phone->isChecked() ? 1 : 0;
    ApplyAddressFilter();
    address->setFocus();
  };
  connect(email, &QRadioButton::toggled, this, kindChanged);
  connect(phone, &QRadioButton::toggled, this, kindChanged);
  connect(groupButton, &QPushButton::clicked, this, [this] { OnCreateGroup(); });
  SetType(kProgramGroup);
}

int CProgramKeysPage::IndexOfType(int type) const { return std::clamp(type, 0, typeList->count() - 1); }
int CProgramKeysPage::TypeOfIndex(int index) const { return index; }

void CProgramKeysPage::SetType(int type) {
  type_ = previous_ = type;
  changing_ = true;
  typeList->setCurrentIndex(IndexOfType(type));
  changing_ = false;
  Layout();
  LoadTexts();
}

void CProgramKeysPage::ChooseType(int type) {
  SaveTexts();
  const ModelKeyRanges& ranges = KeyRangesFor(model_);
  if ((type == kProgramGroup || type == kProgramPop) && ranges.groupAndPopRefused) {
    ManagerBox(this, "Group and POP User entries are not available for KV-5100");
    type = kProgramOneTouch;
  } else if (type == kProgramGroup && !membersExist_) {
    ManagerBox(this, "At least one ABBR/One-Touch/One-Touch Program key is required to create a Group.");
    type = previous_;
  }
  SetType(type);
}

void CProgramKeysPage::SaveTexts() {
  switch (type_) {
    case kProgramGroup:
      groupName = textOf(name);
      keyNameText = textOf(keyName);
      break;
    case kProgramPop:
      popUser = textOf(address);
      popPassword = textOf(second);
      deletePop = deleteNo->isChecked() ? 1 : 0;
      keyNameText = textOf(keyName);
      break;
    default:
      otStation = textOf(name);
      otAddress = textOf(address);
      otSubAddress = textOf(second);
      addressKind = phone->isChecked() ? 1 : 0;
      tsiText = textOf(tsi);
      break;
  }
}

void CProgramKeysPage::LoadTexts() {
  changing_ = true;
  switch (type_) {
    case kProgramGroup:
      setTextOf(name, groupName);
      setTextOf(keyName, keyNameText);
      break;
    case kProgramPop:
      setTextOf(address, popUser);
      setTextOf(second, popPassword);
      (deletePop == 1 ? deleteNo : deleteYes)->setChecked(true);
      setTextOf(keyName, keyNameText);
      break;
    default:
      setTextOf(name, otStation);
      setTextOf(address, otAddress);
      setTextOf(second, otSubAddress);
      (addressKind == 1 ? phone : email)->setChecked(true);
      setTextOf(tsi, tsiText);
      break;
  }
  changing_ = false;
  ApplyAddressFilter();
}

void CProgramKeysPage::ApplyAddressFilter() {
  if (type_ == kProgramPop) {
    address->AllowDigitOnly(false);
    address->AllowAlphabet(true);
    address->SetMask("._-@");
    address->setMaxLength(40);
    second->AllowDigitOnly(false);
    second->AllowAlphabet(true);
    second->SetMask("");
    second->setMaxLength(10);
    second->setEchoMode(QLineEdit::Password);
  } else {
    phoneOrEmailFilter(address, addressKind == 1);
    second->AllowAlphabet(false);
    second->SetMask("-#*wWtT");
    second->setMaxLength(20);
    second->setEchoMode(QLineEdit::Normal);
  }
}

void CProgramKeysPage::Layout() {
  const bool group = type_ == kProgramGroup, pop = type_ == kProgramPop, touch = type_ == kProgramOneTouch;
  nameLabel_->setText(group ? "Group Name:" : "Station Name:");
  nameLabel_->setVisible(!pop);
  name->setVisible(!pop);
  groupButton->setVisible(group);
  userLabel_->setVisible(pop);
  address->setVisible(!group);
  email->setVisible(touch);
  phone->setVisible(touch);
  secondLabel_->setText(pop ? "POP Password:" : "SUB-Address:");
  secondLabel_->setVisible(!group);
  second->setVisible(!group);
  deleteLabel_->setVisible(pop);
  deleteYes->setVisible(pop);
  deleteNo->setVisible(pop);
  tsiLabel_->setVisible(touch);
  tsi->setVisible(touch);
  keyNameLabel_->setVisible(!touch && keyNameModel_);
  keyName->setVisible(!touch && keyNameModel_);
  // The POP rows take the place of the name row.
  const int top = pop ? 42 : 98;
  userLabel_->move(10, top + 2);
  address->move(135 + shift_, top);
  secondLabel_->move(10, top + 30);
  second->move(135 + shift_, top + 28);
  const bool kv5100 = KeyRangesFor(model_).groupAndPopRefused;
  groupButton->setEnabled(!kv5100);
  deleteYes->setEnabled(!kv5100);
  deleteNo->setEnabled(!kv5100);
}

void CProgramKeysPage::OnCreateGroup() {
  SaveTexts();
  CGroupMembersDlg dlg(list_, memberList, model_, this);
  if (dlg.DoModal() == plat::ui::IDOK) memberList = dlg.m_members;
}

void CProgramKeysPage::showEvent(QShowEvent* e) {
  Layout();
  LoadTexts();
  ChildDialog::showEvent(e);
}

void CProgramKeysPage::hideEvent(QHideEvent* e) {
  SaveTexts();
  QWidget::hideEvent(e);
}

// --- Entry dialog ------------------------------------------------------------

CAutoDialEntryDlg::CAutoDialEntryDlg(std::string model, GatewayAutoDialList& list, std::string number, QWidget* parent)
    : Dialog(parent),
      model_(std::move(model)),
      ranges_(KeyRangesFor(model_)),
      list_(list),
      number_(std::move(number)),
      edit_(!number_.empty()) {
  setWindowTitle("Auto-Dial Entry");
  setDialogSize(216, 189);
  addItem({plat::ui::Ctl::LText, 0, "Entry Type:", {5, 7, 44, 11}});
  typeList_ = addItem<QComboBox>({plat::ui::Ctl::ComboBox, IDC_ENTRY_TYPE, "", {51, 6, 76, 13}});
  typeList_->addItem("ABBR Number");
  if (ranges_.oneTouch.present()) typeList_->addItem("One-Touch Key");
  typeList_->addItem("Program Key");
  addItem({plat::ui::Ctl::LText, 0, "Entry Number:", {132, 7, 49, 11}});
  numberBox_ = addItem<CEditNum>(
      {plat::ui::Ctl::Custom, IDC_ENTRY_NUMBER, "", {181, 6, 30, 12}, 0, plat::ui::makeControl<CEditNum>});
  LimitText(IDC_ENTRY_NUMBER, 4);
  numberBox_->AllowDigitOnly(true);
  tabs_ = addItem<CTabCtrlEx>(
      {plat::ui::Ctl::Custom, IDC_ENTRY_TABS, "", {5, 24, 206, 137}, 0, plat::ui::makeControl<CTabCtrlEx>});
  tabs_->SetSelectedColor(0xff0000);
  tabs_->SetMouseOverColor(0xffffff);
  abbr_ = new CStationPage(ranges_.keyNameField);
  oneTouch_ = new CStationPage(false);
  program_ = new CProgramKeysPage(model_, list_);
  tabs_->AddTab(abbr_, "ABBR Number");
  tabs_->AddTab(oneTouch_, "One-Touch Key");
  tabs_->AddTab(program_, "Program Key");
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {119, 167, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {168, 167, 43, 15}});
  connect(typeList_, &QComboBox::currentIndexChanged, this, [this](int) { OnTypeChosen(); });
}

CAutoDialEntryDlg::~CAutoDialEntryDlg() = default;

std::string CAutoDialEntryDlg::RangeTip() const {
  const KeyRange r = RangeOfType(ranges_, type_);
  return "Range is " + std::to_string(r.present() ? r.low : 0) + "-" + std::to_string(r.present() ? r.high : 0);
}

bool CAutoDialEntryDlg::OnInitDialog() {
  if (edit_) {
    found_ = list_.FindEntry(number_, loaded_);
    if (found_) {
      m_entry = loaded_;
      const int t = EntryTypeOfNumber(ranges_, DecimalValue(loaded_.entryNumber));
      type_ = t < 0 ? kEntryAbbr : t;
      SpreadEntry();
      numberBox_->SetWindowText(loaded_.entryNumber);
    }
  } else {
    int start = kProgramGroup;
    if (ranges_.groupAndPopRefused) start = kProgramOneTouch;
    else if (!program_->MembersExist()) start = kProgramPop;
    program_->SetType(start);
  }
  tip_ = std::make_unique<COXToolTipCtrl>();
  tip_->Create(this);
  tip_->AddTool(numberBox_);
  tip_->onNeedText = [this](QWidget*, unsigned) { return RangeTip(); };
  setWindowTitle(edit_ ? "Edit Entry" : "Add Entry");
  // The entry-type list: the second item is the Program type where the
  // model has no One-Touch keys.
  const int index = type_ == kEntryProgram ? typeList_->count() - 1 : type_;
  const QSignalBlocker block(typeList_);
  typeList_->setCurrentIndex(index);
  OnTypeChosen();
  if (edit_) {
    numberBox_->setEnabled(false);
    typeList_->setEnabled(false);
    tabs_->setFocus();
  }
  return true;
}

void CAutoDialEntryDlg::SpreadEntry() {
  const AutoDialEntry& e = loaded_;
  if (type_ != kEntryProgram) {
    CStationPage* page = Page(type_);
    page->SetAddressKind(e.addressKind);
    setTextOf(page->station, e.stationName);
    setTextOf(page->address, e.address);
    setTextOf(page->subAddress, e.subAddress);
    setTextOf(page->tsi, e.tsi);
    if (type_ == kEntryAbbr) setTextOf(page->keyName, e.keyName);
    return;
  }
  CProgramKeysPage& p = *program_;
  const int kind = e.programKind >= kProgramGroup && e.programKind <= kProgramOneTouch ? e.programKind
                                                                                       : kProgramOneTouch;
  eachProgramField(kind, e, p, [](const auto& from, auto& to) { to = from; });
  if (kind != kProgramOneTouch && ranges_.keyNameField) p.keyNameText = e.keyName;
  p.SetType(kind);
}

void CAutoDialEntryDlg::OnTypeChosen() {
  const int index = typeList_->currentIndex();
  if (!ranges_.oneTouch.present()) type_ = index == 1 ? kEntryProgram : kEntryAbbr;
  else type_ = std::clamp(index, 0, 2);
  for (int t = 0; t < 3; ++t) tabs_->EnableTab(t, t == type_);
  tabs_->SelectTab(type_);
}

bool CAutoDialEntryDlg::Refuse(const std::string& text, QWidget* focus, bool select) {
  ManagerBox(this, text);
  if (focus && select) GotoDlgCtrl(focus);
  return false;
}

bool CAutoDialEntryDlg::CheckAddress(QLineEdit* box, bool phone) {
  const std::string a = textOf(box);
  if (a.empty()) return Refuse("Email Address/Phone Number is required.", box);
  if (!phone) {
    if (!EntryEmailValid(a)) return Refuse("Email address is not correct.", box);
    return true;
  }
  if (a.size() > kPhoneMax) return Refuse("Maximum Phone Number length is restricted to 36.", box, false);
  if (!PhoneCharsValid(a)) return Refuse("Only digits,'-' ,'*' and '#' are allowed for phone number.", box);
  return true;
}

bool CAutoDialEntryDlg::ValidateStation(CStationPage& page) {
  if (page.keyName->isEnabled() && page.keyName->isVisibleTo(&page) && page.keyName->text().isEmpty())
    return Refuse("Key name is required.", page.keyName);
  if (page.station->text().isEmpty()) return Refuse("Station name is required.", page.station);
  return CheckAddress(page.address, page.AddressKind() == 1);
}

bool CAutoDialEntryDlg::Validate() {
  const std::string typed = numberBox_->GetWindowText();
  if (typed.empty()) return Refuse("Entry Number can't be empty.", numberBox_);
  const std::string range = CheckEntryNumber(model_, type_, DecimalValue(typed));
  if (!range.empty()) return Refuse(range, numberBox_);
  std::vector<QLineEdit*> stored;
  if (type_ != kEntryProgram) {
    CStationPage& page = *Page(type_);
    if (!ValidateStation(page)) return false;
    stored = {page.station, page.address, page.subAddress, page.tsi, page.keyName};
  } else {
    CProgramKeysPage& p = *program_;
    p.SaveTexts();
    const bool keyName = ranges_.keyNameField;
    switch (p.Type()) {
      case kProgramGroup:
        if (keyName && p.keyName->text().isEmpty()) return Refuse("Key Name field is required.", p.keyName);
        if (p.name->text().isEmpty()) return Refuse("Group name is required.", p.name);
        stored = {p.name, p.keyName};
        break;
      case kProgramPop:
        if (keyName && p.keyName->text().isEmpty()) return Refuse("Key Name field is required.", p.keyName);
        if (p.address->text().isEmpty()) return Refuse("POP User name is required.", p.address);
        if (p.second->text().isEmpty()) return Refuse("POP password is required.", p.second);
        stored = {p.address, p.second, p.keyName};
        break;
      default:
        if (p.name->text().isEmpty()) return Refuse("Station name is required.", p.name);
        if (!CheckAddress(p.address, p.addressKind == 1)) return false;
        stored = {p.name, p.address, p.second, p.tsi};
        break;
    }
  }
  // The remote-operation script separates its fields by ";" and its lines
  // by line breaks, and has no escaping.
  for (QLineEdit* box : stored)
    if (BreaksScript(textOf(box))) return Refuse(kScriptBreakMessage, box);
  return true;
}

bool CAutoDialEntryDlg::Unchanged() const {
  if (!edit_ || !found_) return false;
  const AutoDialEntry& e = loaded_;
  const int loadedType = EntryTypeOfNumber(ranges_, DecimalValue(e.entryNumber));
  if (type_ != (loadedType < 0 ? kEntryAbbr : loadedType)) return false;
  if (DecimalValue(numberBox_->GetWindowText()) != DecimalValue(e.entryNumber)) return false;
  if (type_ != kEntryProgram) {
    const CStationPage& p = *Page(type_);
    return p.AddressKind() == e.addressKind && textOf(p.station) == e.stationName && textOf(p.address) == e.address &&
           textOf(p.subAddress) == e.subAddress && textOf(p.tsi) == e.tsi;
  }
  const CProgramKeysPage& p = *program_;
  if (p.Type() != e.programKind) return false;
  bool same = true;
  eachProgramField(p.Type(), e, p, [&same](const auto& a, const auto& b) { same = same && a == b; });
  return same;
}

void CAutoDialEntryDlg::StoreFields() {
  AutoDialEntry& e = m_entry;
  e.entryNumber = EntryNumberText(DecimalValue(numberBox_->GetWindowText()));
  if (type_ != kEntryProgram) {
    const CStationPage& p = *Page(type_);
    e.addressKind = p.AddressKind();
    e.stationName = textOf(p.station);
    e.address = textOf(p.address);
    e.subAddress = textOf(p.subAddress);
    e.tsi = textOf(p.tsi);
    e.entryType = type_;
    if (type_ == kEntryAbbr) e.keyName = textOf(p.keyName);
    return;
  }
  const CProgramKeysPage& p = *program_;
  e.entryType = kEntryProgram;
  e.programKind = p.Type();
  eachProgramField(p.Type(), e, p, [](auto& to, const auto& from) { to = from; });
  if (p.Type() != kProgramOneTouch && ranges_.keyNameField) e.keyName = p.keyNameText;
}

void CAutoDialEntryDlg::OnOK() {
  if (!Validate()) return;
  if (Unchanged()) {
    EndDialog(plat::ui::IDCANCEL);
    return;
  }
  const std::string typed = numberBox_->GetWindowText();
  const bool sameNumber = edit_ && found_ && DecimalValue(typed) == DecimalValue(loaded_.entryNumber);
  if (!sameNumber && list_.HasEntryNumber(typed)) {
    Refuse("Entry " + typed + " already exists in the current Auto-Dial List", numberBox_);
    return;
  }
  StoreFields();
  if (edit_ && found_) {
    list_.ReplaceEntry(loaded_.entryNumber, m_entry);
  } else {
    const int value = DecimalValue(m_entry.entryNumber);
    auto at = std::find_if(list_.entries.begin(), list_.entries.end(),
                           [value](const AutoDialEntry& x) { return DecimalValue(x.entryNumber) > value; });
    list_.entries.insert(at, m_entry);
  }
  EndDialog(plat::ui::IDOK);
}

// --- Group members -----------------------------------------------------------

namespace {

// One direction per column, kept for the life of the program.
bool g_groupSortAscending[4] = {true, true, true, true};

}  // namespace

CGroupMembersDlg::CGroupMembersDlg(const GatewayAutoDialList& list, std::string members, std::string model,
                                   QWidget* parent)
    : Dialog(parent), m_members(std::move(members)) {
  setWindowTitle("Create/Edit Group");
  setDialogSize(249, 183);
  list_ = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, IDC_GROUP_LIST, "", {5, 6, 238, 148}, 0, plat::ui::makeControl<CCJListCtrl>});
  list_->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  const int w = 440;
  list_->AddColumn("Group", w * 15 / 100);
  list_->AddColumn("Entry Number", w * 25 / 100);
  list_->AddColumn("Station Name", w * 25 / 100);
  list_->AddColumn("Email Address/Phone Number", w * 50 / 100);
  list_->onColumnClick = [this](int column) { SortColumn(column); };
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {151, 162, 44, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {200, 162, 43, 15}});
  const ModelKeyRanges& ranges = KeyRangesFor(model);
  const std::vector<int> values = ExpandMemberList(m_members);
  for (const AutoDialEntry& e : list.entries) {
    if (!IsGroupMember(ranges, e)) continue;
    const int v = DecimalValue(e.entryNumber);
    rows_.push_back({v, e.entryNumber, e.stationName, e.address,
                     std::find(values.begin(), values.end(), v) != values.end()});
  }
}

bool CGroupMembersDlg::OnInitDialog() {
  Fill();
  if (list_->GetItemCount() > 0) list_->SelectOnly(0);
  return true;
}

void CGroupMembersDlg::Fill() {
  list_->DeleteAllItems();
  for (size_t i = 0; i < rows_.size(); ++i) {
    const int row = list_->InsertItem(static_cast<int>(i), "");
    list_->SetItemText(row, 1, rows_[i].number);
    list_->SetItemText(row, 2, rows_[i].station);
    list_->SetItemText(row, 3, rows_[i].address);
    list_->SetCheck(row, rows_[i].checked);
  }
}

void CGroupMembersDlg::TakeChecks() {
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i].checked = list_->GetCheck(static_cast<int>(i));
}

void CGroupMembersDlg::SortColumn(int column) {
  if (column < 1 || column > 3) return;
  TakeChecks();
  const bool ascending = g_groupSortAscending[column];
  auto key = [column](const Row& r) -> const std::string& { return column == 2 ? r.station : r.address; };
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
    if (column == 1) return ascending ? a.value < b.value : a.value > b.value;
    const std::string x = UpperAscii(key(a)), y = UpperAscii(key(b));
    return ascending ? x < y : x > y;
  });
  for (int c = 1; c <= 3; ++c) g_groupSortAscending[c] = c == column ? !ascending : true;
  Fill();
}

void CGroupMembersDlg::OnOK() {
  TakeChecks();
  std::vector<int> values;
  for (const Row& r : rows_)
    if (r.checked) values.push_back(r.value);
  m_members = ComposeMemberList(values);
  EndDialog(plat::ui::IDOK);
}

// --- Program-key notice ------------------------------------------------------

CProgramKeyNoticeDlg::CProgramKeyNoticeDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle("Update Auto-Dial List");
  setDialogSize(259, 97);
  addItem({plat::ui::Ctl::LText,
           0,
           "The information in the Program Keys (P1-P8 / Entry #1033-1040) in the",
           {5, 6, 249, 10}});
  addItem({plat::ui::Ctl::LText,
           0,
           "gateway machine will be erased if the Program Keys are programmed for",
           {5, 16, 249, 10}});
  addItem({plat::ui::Ctl::LText, 0, "Group Dial.", {5, 26, 249, 11}});
  addItem({plat::ui::Ctl::LText, 0, "Do you want to continue?", {5, 41, 249, 10}});
  auto* check = addItem<QCheckBox>(
      {plat::ui::Ctl::AutoCheckBox, IDC_NOTICE_DONT_SHOW, "Do not show this message next time", {5, 57, 163, 11}});
  connect(check, &QCheckBox::toggled, this, [this](bool on) { OnDontShow(on); });
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "Yes", {162, 75, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "No", {211, 75, 43, 15}});
}

void CProgramKeyNoticeDlg::OnDontShow(bool checked) {
  namespace reg = plat::registry;
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, kManagerKey, key) != reg::Result::Ok) return;
  // The digit and three zero bytes.
  key.set(kShowMsgAutoDial, reg::Value{reg::Type::String, {uint8_t(checked ? '1' : '0'), 0, 0, 0}});
}

bool ProgramKeyNoticeWanted() {
  namespace reg = plat::registry;
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, kManagerKey, key) != reg::Result::Ok) return true;
  reg::Value v;
  if (key.query(kShowMsgAutoDial, v) != reg::Result::Ok) return false;
  return !v.data.empty() && v.data[0] == '0' && (v.data.size() == 1 || v.data[1] == 0);
}

}  // namespace gatedesk
