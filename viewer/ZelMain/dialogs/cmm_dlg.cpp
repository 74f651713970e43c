// The colour management dialog.
#include "cmm_dlg.h"

#include <plat/text.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <cstring>

#include "dialog_texts.h"

namespace zelmain {

namespace cmm_dlg {

using plat::ui::Ctl;
namespace ws = plat::ui::ws;
using D = CZelCmmDlg;

// The template's geometry, in dialog units.
plat::ui::DialogTemplate dialogTemplate() {
  // Both engine buttons carry the Group style, so each forms a group of its own and EngineClicked
  // has to keep them exclusive.
  return {{"", 300, 200},
          {{Ctl::GroupBox, D::IdProfileGroup, "", {7, 7, 226, 62}},
           {Ctl::LText, D::IdSourceLabel, "", {14, 20, 60, 8}},
           {Ctl::EditText, D::IdSource, "", {76, 18, 112, 12}, ws::TabStop},
           {Ctl::PushButton, D::IdSourceBrowse, "", {192, 17, 36, 14}, ws::TabStop},
           {Ctl::LText, D::IdDestinationLabel, "", {14, 44, 60, 8}},
           {Ctl::EditText, D::IdDestination, "", {76, 42, 112, 12}, ws::TabStop},
           {Ctl::PushButton, D::IdDestinationBrowse, "", {192, 41, 36, 14}, ws::TabStop},
           {Ctl::GroupBox, D::IdIntentGroup, "", {7, 74, 110, 34}},
           {Ctl::ComboBox, D::IdIntents, "", {14, 87, 96, 60}, ws::TabStop | plat::ui::cbs::DropDownList},
           {Ctl::GroupBox, D::IdEngineGroup, "", {123, 74, 110, 46}},
           {Ctl::AutoRadioButton, D::IdEngineDefault, "", {130, 86, 96, 10}, ws::TabStop | ws::Group},
           {Ctl::AutoRadioButton, D::IdEngineOther, "", {130, 100, 96, 10}, ws::TabStop | ws::Group},
           {Ctl::AutoCheckBox, D::IdEnable, "", {7, 126, 150, 10}, ws::TabStop},
           {Ctl::DefPushButton, plat::ui::IDOK, "", {243, 7, 50, 14}, ws::TabStop},
           {Ctl::PushButton, plat::ui::IDCANCEL, "", {243, 25, 50, 14}, ws::TabStop},
           {Ctl::PushButton, D::IdApply, "", {243, 43, 50, 14}, ws::TabStop}}};
}

// The intents of the list's entries.
constexpr uint32_t kIntents[] = {4, 1, 2, 8};

}  // namespace cmm_dlg

CZelCmmDlg::CZelCmmDlg(plat::message::HWND owner, const ZelCmmInfo& info)
    : CZelDialog(dlgsec::Cmm, cmm_dlg::dialogTemplate()), owner_(owner), info_(info) {}

// Code that sets controls can end up here through their change handlers. While setting_ is on,
// such calls are ignored, so showing the owner's answer in Apply does not count as an edit.
void CZelCmmDlg::MarkChanged() {
  if (setting_) return;
  changed_ = true;
  EnableDlgItem(IdApply, true);
}

// An intent that is not in the table selects entry 0: 8 selects entry 3, while 5 falls back to
// entry 0, which GetIntent reads as 4.
void CZelCmmDlg::SetIntent(uint32_t intent) {
  int entry = 0;
  for (int i = 0; i < 4; ++i)
    if (cmm_dlg::kIntents[i] == intent) entry = i;
  if (GetCurSel(IdIntents) != entry) {
    SetCurSel(IdIntents, entry);
    MarkChanged();
  }
}

// Entry 0, no selection and an index outside the table all give 4, so the table is read for
// entries 1 to 3 alone.
uint32_t CZelCmmDlg::GetIntent() const {
  const int entry = GetCurSel(IdIntents);
  return entry >= 1 && entry <= 3 ? cmm_dlg::kIntents[entry] : 4;
}

void CZelCmmDlg::SetPath(int edit, const std::string& path) {
  // Setting an equal text would enable Apply with nothing to apply.
  if (GetDlgItemText(edit) == path) return;
  SetDlgItemText(edit, path);
  MarkChanged();
}

bool CZelCmmDlg::ExchangeCmmInfo(int direction) {
  using plat::ui::BST_CHECKED;
  using plat::ui::BST_UNCHECKED;
  if (direction == 1) {
    SetPath(IdSource, std::string(plat::text::terminatedText(info_.sourceProfile, sizeof info_.sourceProfile)));
    SetPath(IdDestination, std::string(plat::text::terminatedText(info_.destinationProfile, sizeof info_.destinationProfile)));
    const bool other = info_.engine != 0;
    // The old state has to be compared before the two calls below overwrite it.
    if ((IsDlgButtonChecked(IdEngineOther) == BST_CHECKED) != other) MarkChanged();
    CheckDlgButton(IdEngineDefault, other ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IdEngineOther, other ? BST_CHECKED : BST_UNCHECKED);
    SetIntent(info_.intent);
    const bool on = info_.enabled != 0;
    if ((IsDlgButtonChecked(IdEnable) == BST_CHECKED) != on) MarkChanged();
    CheckDlgButton(IdEnable, on ? BST_CHECKED : BST_UNCHECKED);
    return true;
  }
  const std::string source = GetDlgItemText(IdSource), destination = GetDlgItemText(IdDestination);
  // A longer path than the record holds would name another file when cut.
  if (source.size() > kMaxPath || destination.size() > kMaxPath) {
    ShowDialogSectionBox(this, dlgsec::Cmm, "PathTooLong", plat::ui::mb::IconWarning | plat::ui::mb::Ok);
    GotoDlgCtrl(source.size() > kMaxPath ? IdSource : IdDestination);
    return false;
  }
  // The copies below bring no terminator of their own, and clearing first also removes the tail of
  // a longer earlier path.
  std::memset(info_.sourceProfile, 0, sizeof info_.sourceProfile);
  std::memset(info_.destinationProfile, 0, sizeof info_.destinationProfile);
  std::memcpy(info_.sourceProfile, source.data(), source.size());
  std::memcpy(info_.destinationProfile, destination.data(), destination.size());
  info_.engine = IsDlgButtonChecked(IdEngineOther) == BST_CHECKED ? 1 : 0;
  info_.intent = GetIntent();
  info_.enabled = IsDlgButtonChecked(IdEnable) == BST_CHECKED ? 1 : 0;
  return true;
}

bool CZelCmmDlg::OnInitDialog() {
  SetCaptionText();
  SetTexts({{IdProfileGroup, "ProfileGuide"}, {IdSourceLabel, "SrcProfile", IdSource},
            {IdSourceBrowse, "SrcFileSelect"}, {IdDestinationLabel, "DstProfile", IdDestination},
            {IdDestinationBrowse, "DstFileSelect"}, {IdIntentGroup, "IntentGuide"}, {IdEngineGroup, "EngineGuide"}});
  ResetContent(IdIntents);
  // The keys must stay in the order of kIntents, since an entry's index is the only link between
  // its text and its value.
  for (const char* key : {"IntentIsImages", "IntentIsBusiness", "IntentIsGraphics", "IntentIsAbs"})
    AddString(IdIntents, Text(key));
  SetTexts({{IdEngineDefault, "EngineIsDefault"}, {IdEngineOther, "EngineIsVXCE"}, {IdEnable, "EnableCMM"},
            {IdApply, "Refresh"}, {plat::ui::IDOK, "OkButton"}, {plat::ui::IDCANCEL, "CancelButton"}});
  filter_ = Text("FileType");
  defaultExtension_ = Text("DefExt");
  // The list is filled by now, which SetIntent needs to select an entry. Filling the controls
  // calls MarkChanged for whatever differs from their blank state, so the flag and the Apply
  // button are reset right after, and the handlers are connected later still.
  ExchangeCmmInfo(1);
  changed_ = false;
  EnableDlgItem(IdApply, false);

  onClicked(IdSourceBrowse, [this] { Browse(IdSource); });
  onClicked(IdDestinationBrowse, [this] { Browse(IdDestination); });
  onClicked(IdEngineDefault, [this] { EngineClicked(IdEngineDefault); });
  onClicked(IdEngineOther, [this] { EngineClicked(IdEngineOther); });
  onClicked(IdEnable, [this] { MarkChanged(); });
  onCommand(IdSource, plat::ui::en::Change, [this] { MarkChanged(); });
  onCommand(IdDestination, plat::ui::en::Change, [this] { MarkChanged(); });
  onCommand(IdIntents, plat::ui::cbn::SelChange, [this] {
    // Choosing the recorded intent again marks nothing, but it does not take back a change already
    // marked.
    if (GetIntent() != info_.intent) MarkChanged();
  });
  onClicked(IdApply, [this] { Apply(); });
  return true;
}

// The dialog starts from the path now in the field. Cancelling it or choosing a path that is too
// long leaves the field as it was; a path typed by hand is checked later, in ExchangeCmmInfo.
void CZelCmmDlg::Browse(int edit) {
  plat::ui::FileDialog d;
  d.filter = filter_;
  d.defaultExtension = defaultExtension_;
  d.fileName = GetDlgItemText(edit);
  const std::optional<std::string> chosen = plat::ui::openFileName(nullptr, d);
  if (!chosen) return;
  if (chosen->size() > kMaxPath) {
    ShowDialogSectionBox(this, dlgsec::Cmm, "PathTooLong", plat::ui::mb::IconWarning | plat::ui::mb::Ok);
    return;
  }
  SetPath(edit, *chosen);
}

// Clicking the engine that is already on finds the other one off, so it marks no change.
void CZelCmmDlg::EngineClicked(int id) {
  const int other = id == IdEngineDefault ? IdEngineOther : IdEngineDefault;
  // The click has checked the radio already; it was off when the other was on.
  if (IsDlgButtonChecked(other) == plat::ui::BST_CHECKED) MarkChanged();
  CheckDlgButton(id, plat::ui::BST_CHECKED);
  CheckDlgButton(other, plat::ui::BST_UNCHECKED);
}

// The owner gets a copy of the record and may alter it in place. sendMessage returns after the
// owner has handled the message, so the local buffer lives long enough; a posted message would
// leave the owner a dangling pointer. The answer becomes the record and is shown again, and
// Changed then covers later edits alone. When a path is refused, nothing is sent and Apply stays
// enabled.
void CZelCmmDlg::Apply() {
  if (!ExchangeCmmInfo(0)) return;
  ZelCmmInfo buffer = info_;
  plat::message::sendMessage(owner_, UM_APPLY_CMM, 0, int64_t(reinterpret_cast<intptr_t>(&buffer)));
  info_ = buffer;
  setting_ = true;
  ExchangeCmmInfo(1);
  setting_ = false;
  changed_ = false;
  EnableDlgItem(IdApply, false);
}

// OK sends the owner nothing: the caller takes the settings from Info. Settings applied earlier
// stay in that record even when the dialog is then cancelled.
void CZelCmmDlg::OnOK() {
  if (!ExchangeCmmInfo(0)) return;
  EndDialog(plat::ui::IDOK);
}

}  // namespace zelmain
