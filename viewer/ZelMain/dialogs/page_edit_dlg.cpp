// The page range dialog.
#include "page_edit_dlg.h"

#include <plat/ui/message_box.h>
#include <zelcmn/document.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "dialog_texts.h"

namespace zelmain {

namespace page_edit_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;

// The width of a menu check mark (SM_CXMENUCHECK), beside a radio's text.
constexpr int kMenuCheckWidth = 13;

// One template serves adding, inserting, switching and deleting: OnInitDialog hides what the mode
// does not use, and LayOut gives the rest their places.
plat::ui::DialogTemplate dialogTemplate() {
  using D = CZelPageEditDlg;
  return {{},
          {{Ctl::LText, D::IdInfo, ""},
           {Ctl::GroupBox, D::IdGroup, ""},
           {Ctl::AutoRadioButton, D::IdAllPages, "", {}, ws::TabStop | ws::Group},
           {Ctl::AutoRadioButton, D::IdRange, "", {}, ws::TabStop | ws::Group},
           {Ctl::EditText, D::IdStart, "", {}, ws::TabStop | ws::Group},
           {Ctl::LText, D::IdDash, "-"},
           {Ctl::EditText, D::IdEnd, "", {}, ws::TabStop},
           {Ctl::AutoCheckBox, D::IdInsertBefore, "", {}, ws::TabStop},
           {Ctl::DefPushButton, plat::ui::IDOK, "", {}, ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "", {}, ws::TabStop}}};
}

// Only the number goes through the fixed buffer; the text is appended as a string, so its length
// has no limit here. Page 5 with the text "after" gives "5 after", and an empty text adds no
// trailing space.
std::string format(const char* pattern, long a, const std::string& text) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, a);
  return buffer + (text.empty() ? std::string() : " " + text);
}

}  // namespace page_edit_dlg

// Accepts one number with an optional sign and blanks or tabs around it: " +12 " gives 12, while
// "", "-" and "12a" fail. On failure the value is left untouched.
bool ParseWholeNumber(const std::string& text, int32_t& value) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  const char* digits = p + ((*p == '-' || *p == '+') ? 1 : 0);
  // strtol returns 0 for text without digits, which would look like a typed zero, so a digit is
  // required beforehand.
  if (*digits < '0' || *digits > '9') return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would be taken
  // for an error.
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  while (*end == ' ' || *end == '\t') ++end;
  // long has 32 bits on some platforms and 64 on others: ERANGE catches the overflow on the first,
  // the comparison with the 32-bit limits on the second.
  if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

void ShowIntegerEntryWarning(QWidget* owner) {
  plat::ui::messageBox(owner, "Please enter an integer.", owner ? owner->windowTitle().toStdString() : std::string(),
                       plat::ui::mb::IconWarning | plat::ui::mb::Ok);
}

CZelPageEditDlg::CZelPageEditDlg(const ZelPageEditInfo& info)
    : CZelDialog(SectionOf(info.mode), page_edit_dlg::dialogTemplate()), info_(info) {}

// A mode that is none of the three named ones counts as deletion. The other methods therefore ask
// this method whether pages are being deleted, instead of comparing the mode.
int CZelPageEditDlg::SectionOf(int32_t mode) {
  switch (mode) {
    case zelpageedit::Add: return dlgsec::AddPage;
    case zelpageedit::Insert: return dlgsec::InsertPage;
    case zelpageedit::Switch: return dlgsec::SwitchPage;
    default: return dlgsec::DeletePage;
  }
}

// Gives 0 without a source or when the count fails, which Refresh treats like a single page: no
// range can be chosen.
int32_t CZelPageEditDlg::SourcePages() const {
  uint32_t total = 0;
  if (!info_.source || ZelILGetPageCountOFMImg(info_.source, &total) != 0) return 0;
  return int32_t(std::min<uint32_t>(total, INT32_MAX));
}

int32_t CZelPageEditDlg::DocumentPages() const {
  uint32_t count = 0;
  if (!info_.document || ZelILGetPageCount(info_.document, &count) != 0) return 0;
  return int32_t(std::min<uint32_t>(count, INT32_MAX));
}

// Uses the texts that OnInitDialog loads, so it is complete only after that. For pages 3 to 5,
// inserting before names page 3, inserting after names page 5 and switching shows "3 - 5".
std::string CZelPageEditDlg::InfoLine() const {
  using page_edit_dlg::format;
  switch (info_.mode) {
    case zelpageedit::Add: return {};
    case zelpageedit::Insert:
      return info_.insertBefore == 1 ? format("%ld", info_.firstPage, insertBeforeText_)
                                     : format("%ld", info_.lastPage, insertAfterText_);
    case zelpageedit::Switch: {
      if (info_.firstPage == info_.lastPage) return format("%ld", info_.firstPage, switchText_);
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%ld - %ld", long(info_.firstPage), long(info_.lastPage));
      return buffer + (switchText_.empty() ? std::string() : " " + switchText_);
    }
    // Deletion shows the number of pages in the document, asked for anew on each call.
    default: return totalText_ + " " + std::to_string(DocumentPages());
  }
}

bool CZelPageEditDlg::OnInitDialog() {
  const int32_t mode = info_.mode;
  const bool deleting = SectionOf(mode) == dlgsec::DeletePage;
  SetCaptionText();
  // These texts come first because Refresh and LayOut below build the information line from them.
  if (mode == zelpageedit::Insert) {
    insertAfterText_ = Text("InsertToAfter");
    insertBeforeText_ = Text("InsertToBefore");
  } else if (mode == zelpageedit::Switch) {
    switchText_ = Text("SwitchPosition");
  } else if (deleting) {
    totalText_ = Text("TotalPageNo");
  }
  SetTexts({{IdGroup, "InputSelect"}, {plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"}});
  if (!deleting) SetTexts({{IdAllPages, "AllPage"}, {IdRange, "SelectPage"}});
  if (mode == zelpageedit::Insert) SetTexts({{IdInsertBefore, "BeforeCheck"}});
  SetDlgItemText(IdDash, "-");
  for (int id : {int(IdInfo), int(IdGroup), int(IdAllPages), int(IdRange), int(IdStart), int(IdEnd), int(IdDash),
                 int(IdInsertBefore), int(plat::ui::IDOK), int(plat::ui::IDCANCEL)})
    GetTextExtent(GetDlgItem(id));

  ShowDlgItem(IdInfo, mode != zelpageedit::Add);
  ShowDlgItem(IdAllPages, !deleting);
  ShowDlgItem(IdRange, !deleting);
  if (deleting) {
    // Deleting always takes the range: the hidden radio says so.
    EnableDlgItem(IdRange, false);
    CheckDlgButton(IdRange, plat::ui::BST_CHECKED);
    CheckDlgButton(IdAllPages, plat::ui::BST_UNCHECKED);
  } else {
    // A range makes sense only with two or more source pages.
    const bool several = SourcePages() >= 2;
    for (int id : {int(IdRange), int(IdStart), int(IdEnd)}) EnableDlgItem(id, several);
  }
  ShowDlgItem(IdInsertBefore, mode == zelpageedit::Insert);

  onClicked(IdAllPages, [this] {
    info_.allPages = 1;
    Refresh();
  });
  onClicked(IdRange, [this] {
    info_.allPages = 0;
    Refresh();
  });
  onClicked(IdInsertBefore, [this] {
    // The typed numbers are taken into the record first, because Refresh writes the record's range
    // over both fields.
    ReadBack();
    Refresh();
  });
  onCommand(IdStart, plat::ui::en::KillFocus, [this] { EditLeft(IdStart); });
  onCommand(IdEnd, plat::ui::en::KillFocus, [this] { EditLeft(IdEnd); });

  Refresh();
  LayOut();
  return true;
}

// Brings the controls in line with the record and is the counterpart of ReadBack. Anything typed
// but not yet read is replaced by the record's range.
void CZelPageEditDlg::Refresh() {
  SetDlgItemText(IdInfo, InfoLine());
  const auto radios = [this](bool all) {
    CheckDlgButton(IdAllPages, all ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
    CheckDlgButton(IdRange, all ? plat::ui::BST_UNCHECKED : plat::ui::BST_CHECKED);
  };
  // The radio buttons are left alone here, since OnInitDialog has fixed them on the range.
  if (SectionOf(info_.mode) == dlgsec::DeletePage) {
    EnableDlgItem(IdStart, true);
    EnableDlgItem(IdEnd, true);
  } else if (SourcePages() < 2) {
    // Only the buttons are forced to all pages; the record follows when ReadBack reads them.
    radios(true);
    for (int id : {int(IdRange), int(IdStart), int(IdEnd)}) EnableDlgItem(id, false);
  } else {
    const bool all = info_.allPages == 1;
    radios(all);
    EnableDlgItem(IdStart, !all);
    EnableDlgItem(IdEnd, !all);
    EnableDlgItem(IdRange, true);
  }
  SetDlgItemInt(IdStart, info_.rangeStart);
  SetDlgItemInt(IdEnd, info_.rangeEnd);
  if (info_.mode == zelpageedit::Insert)
    CheckDlgButton(IdInsertBefore, info_.insertBefore == 1 ? plat::ui::BST_CHECKED : plat::ui::BST_UNCHECKED);
  ShowDlgItem(IdInsertBefore, info_.mode == zelpageedit::Insert);
}

// Stops at the first field that holds no whole number and, when warning, puts the user into that
// field. The start may already have been stored when the end fails, so the results count only if
// this returns true.
bool CZelPageEditDlg::ReadEdits(int32_t& start, int32_t& end, bool warn) {
  for (int id : {int(IdStart), int(IdEnd)}) {
    int32_t v = 0;
    if (!ParseWholeNumber(GetDlgItemText(id), v)) {
      if (warn) {
        ShowIntegerEntryWarning(this);
        GotoDlgCtrl(id);
      }
      return false;
    }
    (id == IdStart ? start : end) = v;
  }
  return true;
}

void CZelPageEditDlg::ReadBack() {
  int32_t start = info_.rangeStart, end = info_.rangeEnd;
  // A field without a number keeps the record's value (the warning comes at OK).
  for (int id : {int(IdStart), int(IdEnd)}) {
    int32_t v = 0;
    if (ParseWholeNumber(GetDlgItemText(id), v)) (id == IdStart ? start : end) = v;
  }
  // Deletion keeps the range button checked and the other one clear, so it never reads as all
  // pages.
  const bool all = IsDlgButtonChecked(IdAllPages) == plat::ui::BST_CHECKED &&
                   IsDlgButtonChecked(IdRange) != plat::ui::BST_CHECKED;
  info_.allPages = all ? 1 : 0;
  // A range typed backwards is put in order, 7 and 3 becoming 3 to 7. With all pages chosen the
  // record keeps its former range.
  if (!all) {
    info_.rangeStart = std::min(start, end);
    info_.rangeEnd = std::max(start, end);
  }
  info_.insertBefore = IsDlgButtonChecked(IdInsertBefore) == plat::ui::BST_CHECKED ? 1 : 0;
}

// Corrects a number when its field loses the focus. With 10 pages, 0 becomes 1, 15 becomes 10 and
// 7 stays; text that is no number is left for the check at OK.
void CZelPageEditDlg::EditLeft(int id) {
  if (cancelling_) return;
  int32_t v = 0;
  if (!ParseWholeNumber(GetDlgItemText(id), v)) return;
  const int32_t most = SectionOf(info_.mode) == dlgsec::DeletePage ? DocumentPages() : SourcePages();
  // The inner maximum keeps the upper bound at 1 when no page count is available, so the field
  // never shows a page below 1.
  const int32_t held = v <= 0 ? 1 : std::min(v, std::max(most, 1));
  if (held != v) SetDlgItemInt(id, held);
}

void CZelPageEditDlg::OnOK() {
  int32_t start = 0, end = 0;
  // Both fields must hold numbers even when all pages are chosen, as the check does not look at
  // the radio buttons.
  if (!ReadEdits(start, end, true)) return;
  // The fields are not in order yet, hence the minimum and maximum: in a document of 8 pages both
  // 1 to 8 and 8 to 1 are refused, and the dialog stays open.
  if (SectionOf(info_.mode) == dlgsec::DeletePage && std::min(start, end) == 1 &&
      std::max(start, end) == DocumentPages()) {
    ShowDialogErrorWarning("NotDeleteAllPage");
    return;
  }
  // Set only after both checks have passed, so a refused OK does not mark the record as confirmed.
  info_.result = 1;
  ReadBack();
  EndDialog(plat::ui::IDOK);
}

void CZelPageEditDlg::OnCancel() {
  info_.result = 0;
  // Set before the dialog closes, so that a field losing the focus on the way out is not corrected
  // any more. The fields are not read back either.
  cancelling_ = true;
  EndDialog(plat::ui::IDCANCEL);
}

// Builds the dialog from top to bottom with y as the running edge; parts the mode does not show
// take no height.
void CZelPageEditDlg::LayOut() {
  const bool deleting = SectionOf(info_.mode) == dlgsec::DeletePage;
  const bool infoShown = info_.mode != zelpageedit::Add;
  const Extent six = TextExtent(IdInfo, "XXXXXX");
  const Extent infoText = TextExtent(IdInfo, InfoLine().c_str());
  // Six more characters of room let the line change, as it does when the insert box is clicked,
  // without a new layout.
  const int infoWidth = infoText.cx + six.cx, infoHeight = std::max(infoText.cy, six.cy);
  const Extent all = CheckExtent(GetDlgItem(IdAllPages)), range = CheckExtent(GetDlgItem(IdRange));
  const int radioWidth = std::max(TextExtent(IdAllPages).cx, TextExtent(IdRange).cx) + page_edit_dlg::kMenuCheckWidth;
  const Extent five = TextExtent(IdStart, "XXXXX");
  const int editWidth = five.cx, editHeight = five.cy + 4;
  const Extent dash = TextExtent(IdDash);
  const Extent ok = ButtonExtent(GetDlgItem(plat::ui::IDOK), kTenX);
  const Extent cancel = ButtonExtent(GetDlgItem(plat::ui::IDCANCEL), kTenX);
  const int buttonWidth = std::max(ok.cx, cancel.cx), buttonHeight = std::max(ok.cy, cancel.cy);

  // The constants are the margins and gaps of the row. When deleting, 20 at each side and 10 on
  // both sides of the dash make 60; with edits 40 wide and a dash of 5 the row needs 145. The
  // radio column adds its own width and another gap of 10.
  const int editRow = 2 * editWidth + dash.cx + (deleting ? 60 : radioWidth + 70);
  int width = std::max(editRow, 2 * buttonWidth + 30);
  if (infoShown) width = std::max(width, infoWidth + 20);

  int y = 5;
  if (infoShown) {
    Place(IdInfo, 10, y, infoWidth, infoHeight);
    y += infoHeight + 10;
  }
  const Extent groupText = TextExtent(IdGroup);
  const int groupTop = y;
  y += groupText.cy + 5;
  // The range button, both edits and the dash are centred in the tallest of their heights, so they
  // line up in any font.
  const int rowHeight = std::max({all.cy, range.cy, editHeight});
  int editX = 20;
  if (!deleting) {
    Place(IdAllPages, 20, y, radioWidth, all.cy);
    y += all.cy + 10;
    Place(IdRange, 20, y + (rowHeight - range.cy) / 2, radioWidth, range.cy);
    editX = 20 + radioWidth + 10;
  }
  Place(IdStart, editX, y + (rowHeight - editHeight) / 2, editWidth, editHeight);
  Place(IdDash, editX + editWidth + 10, y + (rowHeight - dash.cy) / 2, dash.cx, dash.cy);
  Place(IdEnd, editX + editWidth + 10 + dash.cx + 10, y + (rowHeight - editHeight) / 2, editWidth, editHeight);
  y += rowHeight + 10;
  // The frame is placed after its contents, because only now is its height known.
  Place(IdGroup, 10, groupTop, width - 20, y - groupTop);
  if (info_.mode == zelpageedit::Insert) {
    const Extent check = CheckExtent(GetDlgItem(IdInsertBefore));
    Place(IdInsertBefore, 10, y + 10, check.cx, check.cy);
    y += 10 + check.cy;
  }
  const int buttonY = y + 10;
  // The space left over is split into three equal gaps. At a width of 210 with buttons of 75 each
  // gap is 20, so the buttons start at 20 and 115; the minimum width above keeps a gap at 10 or
  // more.
  const int gap = (width - 2 * buttonWidth) / 3;
  Place(plat::ui::IDOK, gap, buttonY, buttonWidth, buttonHeight);
  Place(plat::ui::IDCANCEL, 2 * gap + buttonWidth, buttonY, buttonWidth, buttonHeight);
  SetClientSize(width, buttonY + buttonHeight + 10);
}

}  // namespace zelmain
