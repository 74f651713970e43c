// The cover-sheet group dialogs.
#include <coverlet/designer/group_dialogs.h>

#include "twips_layout.h"

#include <faxtools/ansi_text.h>
#include <faxtools/form_helpers.h>

#include <plat/text.h>
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>

namespace coverlet::designer {

namespace pu = plat::ui;

namespace {

void databaseFailed(QWidget* owner, const Labels& l) {
  pu::messageBeep();
  pu::messageBox(owner, l.get(180), l.get(1), pu::mb::Ok | pu::mb::IconWarning);
}

}  // namespace

GroupListDialog::GroupListDialog(const Program& program, QWidget* parent)
    : Dialog({{"", clientDluX(4215), clientDluY(1995), 0},
              {{pu::Ctl::LText, IdListLabel, "", twipsRect(60, 120, 3675, 255)},
               {pu::Ctl::ComboBox, IdGroups, "", twipsRect(60, 420, 4035, 1500), pu::cbs::DropDownList | pu::ws::TabStop},
               {pu::Ctl::PushButton, IdAdd, "", twipsRect(240, 840, 1695, 492), pu::ws::TabStop},
               {pu::Ctl::PushButton, IdDelete, "", twipsRect(2220, 840, 1695, 492), pu::ws::TabStop},
               {pu::Ctl::PushButton, IdRename, "", twipsRect(240, 1440, 1695, 492), pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", twipsRect(2220, 1440, 1695, 492), pu::ws::TabStop}}},
             parent),
      program_(program) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  onClicked(IdAdd, [this] { add(); });
  onClicked(IdRename, [this] { rename(); });
  onClicked(IdDelete, [this] { remove(); });
}

bool GroupListDialog::OnInitDialog() {
  const Labels& l = program_.labels;
  setWindowTitle(QString::fromStdString(l.get(84)));
  SetDlgItemText(IdListLabel, l.get(80));
  SetDlgItemText(IdAdd, l.get(82));
  SetDlgItemText(IdDelete, l.get(83));
  SetDlgItemText(IdRename, l.get(95));
  SetDlgItemText(pu::IDCANCEL, l.get(52));
  refresh();
  return true;
}

void GroupListDialog::refresh() {
  ResetContent(IdGroups);
  const std::optional<std::vector<SheetGroup>> read = readGroups(program_.databasePath, program_.countryCode);
  if (!read) databaseFailed(this, program_.labels);
  groups_ = read.value_or(std::vector<SheetGroup>{});
  for (const SheetGroup& g : groups_) AddString(IdGroups, g.name);
  const bool any = !groups_.empty();
  EnableDlgItem(IdAdd, groups_.size() < 99);
  EnableDlgItem(IdDelete, any);
  EnableDlgItem(IdRename, any);
  EnableDlgItem(IdGroups, any);
  if (any) SetCurSel(IdGroups, 0);
}

void GroupListDialog::add() {
  GroupNameDialog(program_, -1, {}, this).DoModal();
  refresh();
}

void GroupListDialog::rename() {
  const int i = GetCurSel(IdGroups);
  if (i < 0 || size_t(i) >= groups_.size()) return;
  GroupNameDialog(program_, groups_[size_t(i)].id, groups_[size_t(i)].name, this).DoModal();
  refresh();
}

void GroupListDialog::remove() {
  const int i = GetCurSel(IdGroups);
  if (i < 0 || size_t(i) >= groups_.size()) return;
  const Labels& l = program_.labels;
  switch (deleteGroup(program_.databasePath, program_.countryCode, groups_[size_t(i)].id)) {
    case GroupDelete::Deleted: break;
    case GroupDelete::HoldsSheets: pu::messageBox(this, l.get(161), l.get(83), pu::mb::Ok | pu::mb::IconWarning); break;
    case GroupDelete::Failed: databaseFailed(this, l); break;
  }
  refresh();
}

GroupNameDialog::GroupNameDialog(const Program& program, int editId, std::string name, QWidget* parent)
    : Dialog({{"", clientDluX(6300), clientDluY(1050), 0},
              {{pu::Ctl::LText, IdNameLabel, "", twipsRect(120, 120, 4215, 315)},
               {pu::Ctl::EditText, IdName, "", twipsRect(120, 600, 4215, 300), pu::ws::TabStop},
               {pu::Ctl::DefPushButton, pu::IDOK, "", twipsRect(4740, 60, 1455, 375), pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", twipsRect(4740, 540, 1455, 375), pu::ws::TabStop}}},
             parent),
      program_(program),
      editId_(editId),
      name_(std::move(name)) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  LimitText(IdName, 32);
  onCommand(IdName, pu::en::Change,
            [this] { EnableDlgItem(pu::IDOK, !plat::text::trim(GetDlgItemText(IdName)).empty()); });
  onCommand(IdName, pu::en::SetFocus, [this] { dispatcher::selectActiveText(this); });
}

bool GroupNameDialog::OnInitDialog() {
  const Labels& l = program_.labels;
  setWindowTitle(QString::fromStdString(l.get(editId_ == -1 ? 82 : 95)));
  SetDlgItemText(IdNameLabel, l.get(80));
  SetDlgItemText(IdName, name_);
  SetDlgItemText(pu::IDOK, l.get(-285));
  SetDlgItemText(pu::IDCANCEL, l.get(-296));
  EnableDlgItem(pu::IDOK, false);  // also when a name is shown
  return true;
}

void GroupNameDialog::OnOK() {
  if (!IsDlgItemEnabled(pu::IDOK)) return;
  const Labels& l = program_.labels;
  const std::string typed = GetDlgItemText(IdName);
  switch (saveGroup(program_.databasePath, program_.countryCode, editId_, typed,
                    dispatcher::codePageOfCountry(program_.countryCode))) {
    case GroupSave::Saved: EndDialog(pu::IDOK); return;
    case GroupSave::Taken:
      pu::messageBox(this, l.get(169), l.get(82), pu::mb::Ok | pu::mb::IconWarning);
      GotoDlgCtrl(IdName);
      return;
    case GroupSave::Full: EndDialog(pu::IDCANCEL); return;  // the list offers no add at 99
    case GroupSave::Gone:
      pu::messageBox(this, l.get(184), l.get(95), pu::mb::Ok | pu::mb::IconWarning);
      EndDialog(pu::IDCANCEL);
      return;
    case GroupSave::Failed: databaseFailed(this, l); return;
  }
}

}  // namespace coverlet::designer
