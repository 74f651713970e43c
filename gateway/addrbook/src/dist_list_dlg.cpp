// The distribution-list dialog and the choice among matching entries.
// Rows of the member list carry their member as item data; rows of the
// match list carry the number of their match.
#include <plat/message.h>
#include <plat/ui/window_handle.h>
#include <vornaddrbook/AddrDialogs.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmfcx/CJListCtrl.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "book_codec.h"
#include "dialog_support.h"

namespace {

namespace dlg = vornaddrbook::dlg;
namespace codec = vornaddrbook::codec;

// Code looks controls up by these numbers, so each must be unique within its dialog. Controls that
// are not looked up, such as the "Name :" label, are added with 0.
enum ListControl : int {
  kListName = 2001,
  kMembers = 2002,
  kAddMembers = 2003,
  kRemoveMembers = 2004,
  kSeparatorAddTo = 2012,
  kSeparatorButtons = 2013,
  kListAddToLabel = 2014,
  kAddToTo = 3008,
  kAddToCc = 3009,
  kAddToBcc = 3010,
  kListPrev = 1029,
  kListNext = 1031,
};

enum ResolveControl : int {
  kMatches = 2008,
  kPrompt = 2009,
  kMatchProperties = 2010,
  kMoreNames = 2011,
};

const char kNameMissing[] = "You must type a name for this address book entry.";

// Strips blanks only, not tabs. For " ab " the first hit is 1 and the last 2, so 2 characters are
// taken. A text of blanks alone must leave early, as there is no position to count from.
std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The second column gets 50 more than the first, as addresses tend to be longer: a client width of
// 300 gives 125 and 175.
void twoColumns(CCJListCtrl& list) {
  const int half = list.GetClientWidth() / 2;
  list.AddColumn("Name", half - 25);
  list.AddColumn("Email Address/Phone #", half + 25);
}

}  // namespace

// --- CTelvoraDistListDlg ---------------------------------------------------

CTelvoraDistListDlg::CTelvoraDistListDlg(QWidget* parent)
    : Dialog(parent), m_pAddrBook(dynamic_cast<CVornAddrBook*>(parent)) {
  // m_pAddrBook is set only if the parent is a CVornAddrBook. With another parent or none it is
  // null, and OnAddTo does nothing.
  setWindowTitle("Telvora Distribution list");
  setDialogSize(227, 200);
  addItem({plat::ui::Ctl::LText, 0, "Name :", {5, 7, 30, 10}});
  addItem({plat::ui::Ctl::EditText, kListName, "", {38, 6, 184, 12}});
  // The limit is set on the control itself, so the edit has to be added first; limitBytes skips a
  // null edit silently.
  dlg::limitBytes(GetDlgItem<QLineEdit>(kListName), codec::kNameBytes);
  m_listMembers = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, kMembers, "", {5, 24, 152, 112}, 0, plat::ui::makeControl<CCJListCtrl>});
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kAddMembers, "&Add Members...", {162, 24, 60, 15}}),
          &QPushButton::clicked, this, [this] { OnAddMember(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kRemoveMembers, "&Remove Members", {162, 43, 60, 15}}),
          &QPushButton::clicked, this, [this] { OnRemoveMember(); });
  addItem({plat::ui::Ctl::EtchedHorz, kSeparatorAddTo, "", {5, 142, 217, 1}});
  addItem({plat::ui::Ctl::LText, kListAddToLabel, "Add To:", {5, 150, 30, 9}});
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kAddToTo, "&To", {38, 148, 32, 14}}), &QPushButton::clicked,
          this, [this] { OnAddToTo(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kAddToCc, "&Cc", {75, 148, 32, 14}}), &QPushButton::clicked,
          this, [this] { OnAddToCC(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kAddToBcc, "&Bcc", {111, 148, 33, 14}}),
          &QPushButton::clicked, this, [this] { OnAddToBCC(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kListPrev, "&<<", {162, 148, 28, 14}}),
          &QPushButton::clicked, this, [this] { OnVornAddrPrev(); });
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kListNext, "&>>", {194, 148, 28, 14}}),
          &QPushButton::clicked, this, [this] { OnVornAddrNext(); });
  addItem({plat::ui::Ctl::EtchedHorz, kSeparatorButtons, "", {5, 168, 217, 1}});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {124, 176, 46, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {176, 176, 46, 15}});
  m_listMembers->onKeyDown = [this](int vk, Qt::KeyboardModifiers) { return OnKeydownDistributionList(vk); };
}

// Delegates with no parent, so there is no owner book. The mode and the given array are kept for
// the book that OnAddMember opens; the array is not freed here and must outlive the dialog.
CTelvoraDistListDlg::CTelvoraDistListDlg(int mode, CVornAddrArray* given) : CTelvoraDistListDlg(nullptr) {
  m_nMode = mode;
  m_pGiven = given;
}

// The members are the dialog's own copies, made in FillAddrMemberArray and OnAddMember. The rows
// only point at the same objects and free nothing.
CTelvoraDistListDlg::~CTelvoraDistListDlg() {
  for (CVornAddr* m : m_arrMembers) delete m;
  m_arrMembers.clear();
}

// Call it before DoModal, as OnInitDialog reads the name, the members and the flags set here.
// Editing works on copies, so the list passed in stays unchanged.
void CTelvoraDistListDlg::EditAddrDetails(const CVornAddr* list) {
  if (!list) return;
  m_bEditable = 1;
  m_bAddTo = 0;
  FillAddrMemberArray(list);
}

// The index is the entry's position in the owner book and decides which of the previous and next
// buttons is turned off. Those two and the Add To buttons are enabled only if addTo is exactly 1.
void CTelvoraDistListDlg::ShowAddrDetails(const CVornAddr* list, int shownIndex, int addTo) {
  if (!list) return;
  m_bEditable = 0;
  m_nShownIndex = shownIndex;
  m_bAddTo = addTo;
  FillAddrMemberArray(list);
}

// Copies each member into an object of its own and appends it to m_arrMembers. An entry that is
// not a list changes nothing, not even the name.
void CTelvoraDistListDlg::FillAddrMemberArray(const CVornAddr* list) {
  const PDLADDR* pdl = list->PDLValue();
  if (!pdl) return;
  m_strName = pdl->name;
  for (int i = 0; i < pdl->GetMemberCount(); ++i) {
    auto* member = new CVornAddr;
    if (const G3ADDR* g3 = pdl->GetG3Member(i)) member->SetG3Addr(*g3);
    else if (const IFAXADDR* ifax = pdl->GetIFaxMember(i)) member->SetIFaxAddr(*ifax);
    else if (const PDLADDR* nested = pdl->GetPDLMember(i)) member->SetPDLAddr(*nested);
    else {
      // Nothing else holds this object yet, so it has to be freed before the member is skipped.
      delete member;
      continue;
    }
    m_arrMembers.push_back(member);
  }
}

// A nested list stays in m_arrMembers though it has no row, so it is still part of the list that
// OnAddTo builds.
void CTelvoraDistListDlg::addMemberRow(CVornAddr* member) {
  std::string second;
  if (!dlg::secondColumn(*member, second)) return;  // nested lists get no row
  // The list is sorted, so the new row may land elsewhere than at the end. The text and the member
  // pointer must go to the row InsertItem returns.
  const int row = m_listMembers->InsertItem(m_listMembers->GetItemCount(), member->GetVornAddrAlias(), 0);
  m_listMembers->SetItemText(row, 1, second);
  m_listMembers->SetItemData(row, reinterpret_cast<uintptr_t>(member));
}

void CTelvoraDistListDlg::PutParmValuesInControl() {
  m_listMembers->SetRedraw(false);
  for (CVornAddr* member : m_arrMembers) addMemberRow(member);
  m_listMembers->SetRedraw(true);
}

// The sort style and the columns are set before PutParmValuesInControl, since rows are sorted as
// they are inserted and their texts need the columns.
bool CTelvoraDistListDlg::OnInitDialog() {
  dlg::prepareList(*m_listMembers, LVS_SORTASCENDING);
  twoColumns(*m_listMembers);
  GetDlgItem<QLineEdit>(kListName)->setText(QString::fromStdString(m_strName));
  for (int id : {kAddToTo, kAddToCc, kAddToBcc, kListPrev, kListNext}) EnableDlgItem(id, m_bAddTo == 1);
  PutParmValuesInControl();
  if (!m_bEditable) {
    if (m_pAddrBook) {
      setWindowTitle(QString::fromStdString("Telvora Distribution list Properties : " + m_strName));
      const int n = m_pAddrBook->GetEntryCount();
      // This only turns buttons off, after the loop above has set them. With 3 entries, index 0
      // loses the previous button and index 2 the next one (2 + 1 == 3); a single entry loses
      // both.
      if (m_nShownIndex == 0) {
        EnableDlgItem(kListPrev, false);
        if (n == 1) EnableDlgItem(kListNext, false);
      } else if (m_nShownIndex + 1 == n) {
        EnableDlgItem(kListNext, false);
      }
    }
    GetDlgItem<QLineEdit>(kListName)->setReadOnly(true);
    EnableDlgItem(kAddMembers, false);
    EnableDlgItem(kRemoveMembers, false);
    ShowDlgItem(plat::ui::IDOK, false);
    SetDlgItemText(plat::ui::IDCANCEL, "Close");
    NextDlgCtrl();
  }
  if (m_nMode == 4) {
    for (int id : {kSeparatorAddTo, kListAddToLabel, kAddToTo, kAddToCc, kAddToBcc, kListPrev, kListNext}) ShowDlgItem(id, false);
    // Mode 4 has no Add To row, so the member list takes over its space. It grows by a button's
    // height plus 15, and the add and remove buttons move down by the same amount: a height of 28
    // gives 43.
    const int grow = GetDlgItem(kAddToCc)->height() + 15;
    m_listMembers->resize(m_listMembers->width(), m_listMembers->height() + grow);
    for (int id : {kAddMembers, kRemoveMembers}) {
      QWidget* b = GetDlgItem(id);
      b->move(b->x(), b->y() + grow);
    }
  }
  return true;
}

// Trims both of the caller's strings in place, then looks for a row where both columns match
// without regard to case. The same name with another number is thus no duplicate. Nested lists
// have no row and are not seen.
int CTelvoraDistListDlg::IsMemberFound(std::string& name, std::string& second) {
  name = trimmed(name);
  second = trimmed(second);
  for (int r = 0; r < m_listMembers->GetItemCount(); ++r) {
    if (dlg::sameText(m_listMembers->GetItemText(r, 0), name) &&
        dlg::sameText(m_listMembers->GetItemText(r, 1), second)) {
      return 1;
    }
  }
  return 0;
}

// Opens a second book as a picker and takes over the entries of its To array; in mode 4 the picker
// works on the given array. Any answer but OK adds nothing. Picked lists are skipped, so nested
// lists enter only through FillAddrMemberArray.
void CTelvoraDistListDlg::OnAddMember() {
  std::unique_ptr<CVornAddrBook> book = m_nMode == 4 ? std::make_unique<CVornAddrBook>(4, m_pGiven)
                                                     : std::make_unique<CVornAddrBook>(m_nMode);
  if (book->DoModal() != plat::ui::IDOK) return;
  for (const CVornAddr* picked : book->GetTOArray()) {
    std::string second;
    if (!dlg::secondColumn(*picked, second)) continue;
    std::string name = picked->GetVornAddrAlias();
    if (IsMemberFound(name, second)) continue;
    // Copied because the picker book is destroyed on return, while the member must last as long as
    // this dialog.
    auto* member = new CVornAddr(*picked);
    m_arrMembers.push_back(member);
    addMemberRow(member);
  }
}

void CTelvoraDistListDlg::OnRemoveMember() {
  // The editable test is needed although the remove button is disabled in a read-only dialog: the
  // Delete key also leads here.
  if (!m_bEditable || m_listMembers->GetSelectedCount() == 0) return;
  dlg::removeSelectedRows(*m_listMembers, m_arrMembers);
}

// Delete counts as handled even when OnRemoveMember finds nothing to do; other keys return false.
bool CTelvoraDistListDlg::OnKeydownDistributionList(int vk) {
  if (vk != plat::ui::vk::Delete) return false;
  OnRemoveMember();
  return true;
}

// Builds a list entry from the current name and members and hands it to the owner book: 0 for To,
// 1 for Cc, 2 for Bcc. The dialog stays open, so the same list can be added to more than one of
// them.
void CTelvoraDistListDlg::OnAddTo(int list) {
  if (!m_pAddrBook) return;
  m_strName = GetDlgItemText(kListName);
  if (m_strName.empty()) {
    dlg::plainBox(this, kNameMissing);
    GotoDlgCtrl(kListName);
    return;
  }
  if (m_arrMembers.empty()) {
    dlg::plainBox(this, "The Telvora distribution list is empty. Add at least one recipient to the list");
    GotoDlgCtrl(kAddMembers);
    return;
  }
  CVornAddr pdl;
  pdl.SetPDLAddr(m_strName.c_str(), m_arrMembers);
  if (list == 0) m_pAddrBook->AddPDLAddrToTOList(m_strName.c_str(), &pdl);
  if (list == 1) m_pAddrBook->AddPDLAddrToCCList(m_strName.c_str(), &pdl);
  if (list == 2) m_pAddrBook->AddPDLAddrToBCCList(m_strName.c_str(), &pdl);
}

// The dialog is ended before the message goes out, because the parent answers it by showing
// another entry. OnVornAddrNext works the same way with the other message.
void CTelvoraDistListDlg::OnVornAddrPrev() {
  OnOK();
  if (plat::message::HWND parent = plat::ui::handleOf(parentWidget())) {
    plat::message::sendMessage(parent, vornaddrbook::kShowPrevProperty, 0, 0);
  }
}

void CTelvoraDistListDlg::OnVornAddrNext() {
  OnOK();
  if (plat::message::HWND parent = plat::ui::handleOf(parentWidget())) {
    plat::message::sendMessage(parent, vornaddrbook::kShowNextProperty, 0, 0);
  }
}

// Only the name has to be fetched from its control, since m_arrMembers is kept in step as rows are
// added and removed. An empty name keeps the dialog open and puts the focus back on the name
// field.
void CTelvoraDistListDlg::OnOK() {
  m_strName = GetDlgItemText(kListName);
  if (m_strName.empty()) {
    dlg::plainBox(this, kNameMissing);
    GotoDlgCtrl(kListName);
    return;
  }
  EndDialog(plat::ui::IDOK);
}

// --- CResolveNameDlg -------------------------------------------------------

CResolveNameDlg::CResolveNameDlg(QWidget* parent) : Dialog(parent) { build(); }

// The matches are not copied: OnInitDialog and OnAddrProperty read the caller's array, so it must
// stay alive and unchanged while the dialog is in use.
CResolveNameDlg::CResolveNameDlg(const std::string& typedName, CVornAddrArray* matches)
    : Dialog(nullptr), m_pMatches(matches) {
  m_strPrompt = "Several matches were found for '" + typedName +
                "' in your Telvora Address Book. \nPlease select the one which you intended for '" + typedName + "'.";
  build();
}

CResolveNameDlg::~CResolveNameDlg() = default;

// Shared by both constructors. The prompt is added empty, and OnInitDialog puts its text in.
void CResolveNameDlg::build() {
  setWindowTitle("Resolve Names");
  setDialogSize(238, 160);
  QLabel* prompt = addItem<QLabel>({plat::ui::Ctl::LText, kPrompt, "", {5, 5, 227, 22}});
  prompt->setWordWrap(true);
  m_listMatches = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, kMatches, "", {5, 31, 163, 103}, 0, plat::ui::makeControl<CCJListCtrl>});
  connect(addItem<QPushButton>({plat::ui::Ctl::PushButton, kMatchProperties, "&Properties...", {173, 31, 59, 15}}),
          &QPushButton::clicked, this, [this] { OnAddrProperty(); });
  QPushButton* more =
      addItem<QPushButton>({plat::ui::Ctl::PushButton, kMoreNames, "&Show More Names...", {173, 50, 59, 15}});
  more->hide();
  connect(more, &QPushButton::clicked, this, [this] { OnShowMoreNames(); });
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {135, 139, 46, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {186, 139, 46, 15}});
  m_listMatches->onClick = [this](int row) { OnClickAddrList(row); };
}

bool CResolveNameDlg::OnInitDialog() {
  SetDlgItemText(kPrompt, m_strPrompt);
  dlg::prepareList(*m_listMatches, LVS_SORTASCENDING | LVS_SINGLESEL);
  twoColumns(*m_listMatches);
  if (!m_pMatches) return true;
  for (size_t i = 0; i < m_pMatches->size(); ++i) {
    const CVornAddr match = (*m_pMatches)[i];
    std::string second;
    // Stays -1 for an entry that is neither a single address nor a list; such a match gets no row.
    int row = -1;
    if (dlg::secondColumn(match, second)) {
      row = m_listMatches->InsertItem(m_listMatches->GetItemCount(), match.GetVornAddrAlias(), 0);
      m_listMatches->SetItemText(row, 1, second);
    } else if (match.GetAddrType() == ADDRTYPE_PDL) {
      row = m_listMatches->InsertItem(m_listMatches->GetItemCount(), match.GetVornAddrAlias(), 1);
    }
    if (row < 0) continue;
    // The row carries the match's index because sorting makes row numbers differ from positions in
    // the array.
    m_listMatches->SetItemData(row, i);
    // Done again after each insertion, since a new row may sort to the top. For "Smith B" then
    // "Smith A", row 0 first holds index 0, then index 1, and 1 ends up as the choice.
    m_nChosenIndex = int(m_listMatches->GetItemData(0));
    m_listMatches->SelectOnly(0);
  }
  return true;
}

// A negative row means that no row was hit. The last choice then stays, but the properties button
// is disabled until a row is clicked.
void CResolveNameDlg::OnClickAddrList(int row) {
  if (row >= 0) m_nChosenIndex = int(m_listMatches->GetItemData(row));
  EnableDlgItem(kMatchProperties, row >= 0);
}

void CResolveNameDlg::OnAddrProperty() {
  // The choice may still be unset, or there may be no array, so both ends of the range are tested
  // before indexing.
  if (!m_pMatches || m_nChosenIndex < 0 || size_t(m_nChosenIndex) >= m_pMatches->size()) return;
  const CVornAddr copy = (*m_pMatches)[size_t(m_nChosenIndex)];
  dlg::showReadOnly(&copy);
}
