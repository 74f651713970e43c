// The Name page: a part of a document name, and the place of every
// search (the folder it starts in, and whether the folders below it are
// searched too), chosen with the folder picker from MajorVer 2.
#include <paperdesk/app.h>
#include <paperdesk/ui_text_table.h>
#include <plat/ui/metrics.h>

#include <QString>

#include <algorithm>

#include "doc_find_dlg.h"
#include "find_pages.h"
#include "folder_property_dlg.h"
#include "folder_refer_dlg.h"

namespace paperdesk {

// The page's translatable texts. The nested type is completed here, so code that needs its members
// or its size belongs in this file.
struct CNameFindPg::Texts {
  std::string title, name, place, refer, subFolders, nameMissing, referCaption, referTitle, referOk, referCancel;
  static constexpr const char* kSection = "Find Dialog";
  // Each row ties a key of the section to its English text and to the member that fillTexts sets.
  // A new text needs both a member and a row, or the member stays empty.
  static constexpr UIText<Texts> kTable[] = {
      {kSection, "NameFindPageTagName", "Name", &Texts::title},
      {kSection, "NameFindName", "&Name", &Texts::name},
      {kSection, "NameFindPlace", "Place to find for : ", &Texts::place},
      {kSection, "NameFindReferBtnName", "&Refer", &Texts::refer},
      {kSection, "NameFindSubFolderCheckBtnName", "Find to &sub-folder too.", &Texts::subFolders},
      {kSection, "NameFindConditionErrorMessage", "You must specify a name.", &Texts::nameMissing},
      {kSection, "FolderReferDialogCaptionName", "Refer for folder", &Texts::referCaption},
      {kSection, "FolderReferDialogTitle", "Please choose folder for search.", &Texts::referTitle},
      {kSection, "FolderReferDialogOKBtnName", "&OK", &Texts::referOk},
      {kSection, "FolderReferDialogCancelBtnName", "&Cancel", &Texts::referCancel},
  };
};

namespace {

// Pixel sizes shared by CalcPageSize, placeText and onInitDialog, so that the page asked for, the
// controls and the shortened path agree.
struct NameSizes {
  int label, button, field;
  QSize page;
};
// Widths grow with the texts. With a cell 8 wide, a longest label of 100, a Refer text of 40 and a
// check box text of 150, the label is 108, the button 40 + 24 = 64 and the field max(64, 320, 174)
// = 320. The page is then 108 + 320 + 32 = 460 wide, the last 32 being a margin of two cells on
// each side.
NameSizes nameSizes(const CharCell& c, const TextMeasure& m, const std::string& name, const std::string& place,
                    const std::string& refer, const std::string& subFolders) {
  const int cw = c.width, ch = c.height;
  NameSizes s{};
  s.label = std::max(m.width(name), m.width(place)) + cw;
  s.button = m.width(refer) + 3 * cw;
  s.field = std::max({s.button, 40 * cw, m.width(subFolders) + 3 * cw});
  s.page = QSize(s.label + s.field + 4 * cw, 5 * ch + plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMINTRACK));
  return s;
}

}  // namespace

CNameFindPg::CNameFindPg(CDocFindDlg& sheet) : CFindPage(sheet), t_(std::make_unique<Texts>()) {
  fillTexts(*t_, Texts::kTable);
  setWindowTitle(QString::fromStdString(t_->title));
}
// Defined where Texts is complete, which deleting t_ requires.
CNameFindPg::~CNameFindPg() = default;

// Gives 0 and leaves `out` alone until the character cell has been measured, since every size is a
// multiple of it.
int CNameFindPg::CalcPageSize(QSize& out, const TextMeasure& dc) const {
  if (cell_.width <= 0 || cell_.height <= 0) return 0;
  out = nameSizes(cell_, dc, t_->name, t_->place, t_->refer, t_->subFolders).page;
  return 1;
}

// Reads cell_, so measureCell must have run first.
std::string CNameFindPg::placeText(FolderNo folder) const {
  std::string path;
  CPaperdeskApp::current().GetFolderName(folder, &path, 1);
  const TextMeasure gui(guiFont());
  const int chars = int(QString::fromStdString(t_->subFolders).size()) + 3;
  // The path is shortened to the field that shows it as well: from MajorVer
  // 2 the Refer button takes the field's end, and a path cut off under it
  // would lose the end that the ellipsis keeps (the open folder's name).
  const bool second = majorVer() >= 2;
  const NameSizes s = nameSizes(cell_, gui, t_->name, t_->place, t_->refer, t_->subFolders);
  // The space put before the path from MajorVer 2 is taken off the width here. With a field of
  // 320, a button of 64 and a space of 4, the path gets 252 pixels.
  const int field = second ? s.field - s.button - gui.width(" ", true) : s.field;
  // The field is the hard limit: 45 characters of 8 pixels would allow 360, but a field of 320
  // cuts that to 320.
  const std::string shown = pathEllipsis(path, std::min(std::max(45, chars) * cell_.width, field),
                                         [&gui](std::string_view s) { return gui.width(s, true); });
  return second ? " " + shown : shown;
}

// Builds the controls of both major versions at the same spot, then hides and disables those not
// in use, so the other methods can address any id.
void CNameFindPg::onInitDialog() {
  using plat::ui::Ctl;
  namespace ss = plat::ui::ss;
  // Must come before nameSizes and placeText, which both work from cell_.
  measureCell();
  const TextMeasure gui(guiFont());
  const NameSizes s = nameSizes(cell_, gui, t_->name, t_->place, t_->refer, t_->subFolders);
  const int cw = cell_.width, ch = cell_.height;
  const int x = 2 * cw + s.label;
  const bool second = majorVer() >= 2;
  add({Ctl::LText, IdNameLabel, t_->name.c_str(), {}, ss::NoWrap}, {2 * cw, ch / 2, s.label, ch});
  add({Ctl::EditText, IdName, "", {}, plat::ui::ws::TabStop}, {x, ch / 2, s.field, ch});
  add({Ctl::LText, IdPlaceLabel, t_->place.c_str(), {}, ss::NoWrap}, {2 * cw, 2 * ch, s.label, ch});
  add({Ctl::LText, IdPlaceFirst, "", {}, ss::NoWrap | ss::NoPrefix}, {x, 2 * ch, s.field, ch});
  add({Ctl::LText, IdPlace, "", {}, ss::NoWrap | ss::NoPrefix}, {x, 2 * ch, s.field - s.button, ch});
  add({Ctl::PushButton, IdRefer, t_->refer.c_str(), {}, plat::ui::ws::TabStop},
      {x + s.field - s.button, 2 * ch, s.button, ch});
  add({Ctl::AutoCheckBox, IdSubFolders, t_->subFolders.c_str(), {}, plat::ui::ws::TabStop},
      {x, 3 * ch, second ? s.field - s.button : s.field, ch});
  attachMnemonic(subFolders_, IdSubFolders);
  LimitText(IdName, kNameLimit);
  // initialPlace_ keeps the folder that was current when the page was built; ResetConditions goes
  // back to it.
  place_ = initialPlace_ = CPaperdeskApp::current().GetCurrentFolderNo();
  const std::string shown = placeText(place_);
  SetDlgItemText(second ? IdPlace : IdPlaceFirst, shown);
  // The place of the other major version is hidden.
  const int unused[2] = {second ? int(IdPlaceFirst) : int(IdPlace), second ? 0 : int(IdRefer)};
  // An id of 0 means nothing to hide: from MajorVer 2 only IdPlaceFirst goes, below it both
  // IdPlace and IdRefer.
  for (int id : unused) {
    if (id == 0) continue;
    ShowDlgItem(id, false);
    EnableDlgItem(id, false);
  }
  setMinimumSize(s.page);
  onCommand(IdName, plat::ui::en::Change, [this] { nameChanged(); });
  onClicked(IdRefer, [this] { OnRefer(); });
}

// From MajorVer 2 the place alone is enough to search on; below it a name is required.
void CNameFindPg::nameChanged() { enableFind(majorVer() >= 2 || !empty(IdName)); }

void CNameFindPg::onSetActive() {
  nameChanged();
  update();
}

// Anything but OK leaves the place and its text as they were.
void CNameFindPg::OnRefer() {
  CFolderReferDlg dlg(this);
  // The picker takes its folder only before its window exists, so this must precede DoModal.
  dlg.SetSelectFolderNo(place_);
  dlg.SetCaption(t_->referCaption);
  dlg.SetPrompt(t_->referTitle);
  dlg.SetOkText(t_->referOk);
  dlg.SetCancelText(t_->referCancel);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  place_ = dlg.GetSelectFolderNo();
  SetDlgItemText(IdPlace, placeText(place_));
  enableFind(true);
}

// Gives 0 with both outputs untouched while the page has no window; place_ is set in onInitDialog.
int CNameFindPg::GetPlaceCondition(FolderNo& start, int& includeBelow) {
  if (!windowExists()) return 0;
  start = place_;
  includeBelow = IsDlgButtonChecked(IdSubFolders) == plat::ui::BST_CHECKED ? 1 : 0;
  return 1;
}

// The result tells only whether there is a name. From MajorVer 2 an empty name gives 0 without a
// message, yet `start` and `includeBelow` are filled, so a caller can still search by place. Below
// it, the user is told and sent back to the name, and the place outputs stay untouched.
int CNameFindPg::GetNameCondition(std::string& name, FolderNo& start, int& includeBelow) {
  if (!windowExists()) return 0;
  name = GetDlgItemText(IdName);
  if (!name.empty() || majorVer() >= 2) GetPlaceCondition(start, includeBelow);
  if (!name.empty()) return 1;
  if (majorVer() < 2) {
    inform(t_->nameMissing);
    GotoDlgCtrl(IdName);
  }
  return 0;
}

int CNameFindPg::ResetConditions() {
  if (!windowExists()) return 0;
  SetDlgItemText(IdName, "");
  CheckDlgButton(IdSubFolders, plat::ui::BST_UNCHECKED);
  // Below MajorVer 2 Refer is hidden, so the place cannot have changed and needs no restoring.
  if (majorVer() >= 2) {
    place_ = initialPlace_;
    SetDlgItemText(IdPlace, placeText(place_));
  }
  enableFind(false);
  return 1;
}

}  // namespace paperdesk
