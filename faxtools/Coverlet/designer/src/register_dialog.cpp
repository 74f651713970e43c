// The registration dialog.
#include <coverlet/designer/register_dialog.h>
#include <coverlet/designer/sheet_register.h>

#include "twips_layout.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>

#include <QLineEdit>

namespace coverlet::designer {

namespace pu = plat::ui;

// Enters a sheet file that lies in the common folder, but is not yet in the database, under a
// group and a kind chosen here. OnInitDialog fills two boxes whose rows run parallel to files_ and
// groups_; when one of these is empty, its box gets a placeholder row and OK is switched off. OnOK
// turns the selected rows back into a file name and a group id through registerSheetFile, and the
// dialog closes only when the database has taken the record.
SheetRegisterDialog::SheetRegisterDialog(const Program& program, QWidget* parent)
    : Dialog({{"", clientDluX(4320), clientDluY(4215), 0},
              {{pu::Ctl::LText, IdFolderLabel, "", twipsRect(120, 120, 4035, 315)},
               {pu::Ctl::EditText, IdFolder, "", twipsRect(120, 540, 4035, 315), pu::es::ReadOnly},
               {pu::Ctl::LText, IdFilesLabel, "", twipsRect(120, 960, 4035, 300)},
               {pu::Ctl::ComboBox, IdFiles, "", twipsRect(120, 1320, 4095, 1500), pu::cbs::DropDownList | pu::ws::TabStop},
               {pu::Ctl::LText, IdGroupsLabel, "", twipsRect(120, 1800, 4035, 300)},
               {pu::Ctl::ComboBox, IdGroups, "", twipsRect(120, 2160, 4095, 1500), pu::cbs::DropDownList | pu::ws::TabStop},
               {pu::Ctl::LText, IdKindLabel, "", twipsRect(120, 2700, 4035, 300)},
               {pu::Ctl::EditText, IdKind, "", twipsRect(120, 3060, 4035, 324), pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDOK, "", twipsRect(360, 3600, 1695, 492), pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", twipsRect(2340, 3600, 1695, 492), pu::ws::TabStop}}},
             parent),
      program_(program) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  LimitText(IdKind, 32);
}

bool SheetRegisterDialog::OnInitDialog() {
  const Labels& l = program_.labels;
  setWindowTitle(QString::fromStdString(l.get(140)));
  SetDlgItemText(IdFilesLabel, l.get(141));
  SetDlgItemText(IdFolder, program_.commonFolder);
  SetDlgItemText(IdFolderLabel, l.get(142));
  SetDlgItemText(IdGroupsLabel, l.get(80));
  SetDlgItemText(IdKindLabel, l.get(81));
  SetDlgItemText(IdKind, "");
  SetDlgItemText(pu::IDOK, l.get(143));
  SetDlgItemText(pu::IDCANCEL, l.get(52));
  // The folder box in the active-border colour, as a locked box.
  auto* folder = GetDlgItem<QLineEdit>(IdFolder);
  QPalette p = folder->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Midlight));
  folder->setPalette(p);
  fillSheetFiles();
  fillGroups();
  return true;
}

// OK is only switched off here and in fillGroups, not on again, so one empty box is enough to
// block it whichever runs first. A failed read gets its message and then counts as a folder with
// nothing to register.
void SheetRegisterDialog::fillSheetFiles() {
  const Labels& l = program_.labels;
  ResetContent(IdFiles);
  if (!unregisteredSheetFiles(program_.databasePath, program_.commonFolder, l.get(171), files_)) {
    pu::messageBeep();
    pu::messageBox(this, l.get(180), l.get(140), pu::mb::Ok | pu::mb::IconWarning);
    files_.clear();
  }
  for (const std::string& f : files_) AddString(IdFiles, f);
  if (files_.empty()) {
    AddString(IdFiles, l.get(163));
    EnableDlgItem(pu::IDOK, false);
  }
  SetCurSel(IdFiles, 0);
}

void SheetRegisterDialog::fillGroups() {
  const Labels& l = program_.labels;
  ResetContent(IdGroups);
  // A failed read becomes an empty list without a message of its own; the placeholder row and the
  // disabled OK then show it.
  groups_ = readGroups(program_.databasePath, program_.countryCode).value_or(std::vector<SheetGroup>{});
  for (const SheetGroup& g : groups_) AddString(IdGroups, g.name);
  if (groups_.empty()) {
    AddString(IdGroups, l.get(164));
    EnableDlgItem(pu::IDOK, false);
  }
  SetCurSel(IdGroups, 0);
}

bool SheetRegisterDialog::registerSheetFile() {
  const Labels& l = program_.labels;
  const int file = GetCurSel(IdFiles), group = GetCurSel(IdGroups);
  // The placeholder is row 0 of a box whose vector is empty, so 0 >= 0 stops it here. The checks
  // come before any indexing, since a box without a selection gives a negative row.
  if (file < 0 || size_t(file) >= files_.size() || group < 0 || size_t(group) >= groups_.size()) return false;
  const std::string& name = files_[size_t(file)];
  // Returns false so that each failing branch can show its box and leave in one statement.
  const auto failed = [&](int label) {
    pu::messageBox(this, l.get(label), l.get(140), pu::mb::Ok | pu::mb::IconWarning);
    return false;
  };
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(plat::path::join(program_.commonFolder, name), bytes) != plat::file::Status::Ok)
    return failed(165);
  const FieldFlags flags =
      fieldFlagsOfFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), l);
  const SheetRecord record{groups_[size_t(group)].id, GetDlgItemText(IdKind)};
  // The namespace is spelled out because the plain name would find the member function of the same
  // name, which takes no arguments.
  switch (designer::registerSheetFile(program_.databasePath, name, record, flags)) {
    case RegisterEnd::Done: return true;
    case RegisterEnd::Taken: return failed(166);
    case RegisterEnd::NumbersFull: return failed(183);
    default: return failed(165);
  }
}

void SheetRegisterDialog::OnOK() {
  if (!IsDlgItemEnabled(pu::IDOK)) return;
  // After a failure the dialog stays open with its choices, so another file or group can be tried.
  if (registerSheetFile()) EndDialog(pu::IDOK);
}

}  // namespace coverlet::designer
