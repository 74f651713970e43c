// The registration and folder dialogs of the cover-sheet catalogue.
#include <dispatcher/labels.h>
#include <dispatcher/messages.h>
#include <faxtools/entry_box.h>
#include <dispatcher/panel/sheet_dialogs.h>
#include <faxtools/sheet_register.h>

#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

namespace dispatcher {

namespace pu = plat::ui;

SheetRegisterDialog::SheetRegisterDialog(const CatalogueContext& context, std::string commonFolder, QWidget* parent)
    : Dialog({{"Register", 240, 120, 0},
              {{pu::Ctl::LText, IdFolderPathLabel, "", {8, 6, 224, 10}, pu::ss::NoPrefix},
               {pu::Ctl::LText, IdFolderPath, "", {8, 18, 224, 10}, pu::ss::NoPrefix},
               {pu::Ctl::LText, IdFileLabel, "", {8, 34, 70, 10}, pu::ss::NoPrefix},
               {pu::Ctl::ComboBox, IdFiles, "", {82, 32, 150, 60}, pu::cbs::DropDownList | pu::ws::TabStop},
               {pu::Ctl::LText, IdFolderLabel, "", {8, 52, 70, 10}, pu::ss::NoPrefix},
               {pu::Ctl::ComboBox, IdFolders, "", {82, 50, 150, 60}, pu::cbs::DropDownList | pu::ws::TabStop},
               {pu::Ctl::LText, IdKindLabel, "", {8, 70, 70, 10}, pu::ss::NoPrefix},
               {pu::Ctl::DefPushButton, pu::IDOK, "", {126, 100, 50, 14}, pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", {182, 100, 50, 14}, pu::ws::TabStop}}},
             parent),
      c_(context),
      commonFolder_(std::move(commonFolder)) {
  kind_ = addItem(pu::DialogItem{.ctl = pu::Ctl::Custom, .id = IdKind, .rect = {82, 68, 150, 12}, .style = pu::ws::TabStop},
                  new EntryBox(c_.codePage));
  kind_->setMaxLength(32);
  // Enter in the box presses OK, the default button, as a click would while
  // OK is enabled.
  kind_->onEnter = [this] {
    if (IsDlgItemEnabled(pu::IDOK)) SendCommand(pu::IDOK, pu::bn::Clicked);
  };
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool SheetRegisterDialog::OnInitDialog() {
  const Labels& l = c_.messages.labels();
  setWindowTitle(QString::fromStdString(l.get("CoverSheet1")));
  SetDlgItemText(IdFolderPathLabel, l.get("CoverSheet6"));
  SetDlgItemText(IdFileLabel, l.get("CoverSheet5"));
  SetDlgItemText(IdFolderLabel, l.get("CoverSheet7"));
  SetDlgItemText(IdKindLabel, l.get("CoverSheet8"));
  SetDlgItemText(pu::IDOK, l.get("CoverSheet9"));
  SetDlgItemText(pu::IDCANCEL, l.get("CoverSheet10"));
  SetDlgItemText(IdFolderPath, commonFolder_);
  kind_->clear();
  fillFileList();
  fillFolderList();
  return true;
}

void SheetRegisterDialog::fillFileList() {
  const Labels& l = c_.messages.labels();
  ResetContent(IdFiles);
  std::vector<std::string> files;
  if (!unregisteredSheetFiles(c_.db, commonFolder_, l.get("CoverSheet11"), files))
    c_.messages.show({"Message11", "Message27"}, "MessageCaption13", pu::mb::IconWarning);
  for (const std::string& f : files) AddString(IdFiles, f);
  if (files.empty()) {
    AddString(IdFiles, l.get("Message66"));
    EnableDlgItem(pu::IDOK, false);
  }
  SetCurSel(IdFiles, 0);
}

void SheetRegisterDialog::fillFolderList() {
  const Labels& l = c_.messages.labels();
  ResetContent(IdFolders);
  folderIds_.clear();
  std::vector<SheetFolder> folders;
  if (!readSheetFolders(c_.db, c_.countryCode, folders))
    c_.messages.show({"Message11", "Message27"}, "MessageCaption13", pu::mb::IconWarning);
  for (const SheetFolder& f : folders) {
    AddString(IdFolders, f.name);
    folderIds_.push_back(f.id);
  }
  if (folders.empty()) {
    AddString(IdFolders, l.get("Message67"));
    EnableDlgItem(pu::IDOK, false);
  }
  SetCurSel(IdFolders, 0);
}

void SheetRegisterDialog::OnOK() {
  const int file = GetCurSel(IdFiles), folder = GetCurSel(IdFolders);
  if (file < 0 || folder < 0 || static_cast<size_t>(folder) >= folderIds_.size()) return;
  // A sheet that cannot be drawn would only be given up at a send.
  if (c_.sheetDrawable && !c_.sheetDrawable(plat::path::join(commonFolder_, GetItemText(IdFiles, file)))) {
    c_.messages.show({"Message65", "Message81"}, "CoverSheet1", pu::mb::Ok);
    return;
  }
  const std::string name = GetItemText(IdFiles, file), kind = kind_->text().toStdString();
  const int32_t folderId = folderIds_[static_cast<size_t>(folder)];
  switch (registerCoverSheet(c_.db, name, folderId, kind, c_.codePage)) {
    case SheetRegister::Registered: EndDialog(pu::IDOK); return;
    case SheetRegister::Taken: c_.messages.show({"Message64"}, "CoverSheet1", pu::mb::Ok); return;
    case SheetRegister::Failed: c_.messages.show({"Message65"}, "CoverSheet1", pu::mb::Ok); return;
  }
}

SheetFolderDialog::SheetFolderDialog(const CatalogueContext& context, int32_t editId, std::string editName,
                                     QWidget* parent)
    : Dialog({{"Folder", 200, 56, 0},
              {{pu::Ctl::LText, IdNameLabel, "", {8, 8, 184, 10}, pu::ss::NoPrefix},
               {pu::Ctl::DefPushButton, pu::IDOK, "", {86, 38, 50, 14}, pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", {142, 38, 50, 14}, pu::ws::TabStop}}},
             parent),
      c_(context),
      editId_(editId),
      editName_(std::move(editName)) {
  name_ = addItem(pu::DialogItem{.ctl = pu::Ctl::Custom, .id = IdName, .rect = {8, 20, 184, 12}, .style = pu::ws::TabStop},
                  new EntryBox(c_.codePage));
  name_->setMaxLength(32);
  name_->onChange = [this] { EnableDlgItem(pu::IDOK, !plat::text::trim(name_->text().toStdString()).empty()); };
  name_->onEnter = [this] {
    if (IsDlgItemEnabled(pu::IDOK)) SendCommand(pu::IDOK, pu::bn::Clicked);
  };
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool SheetFolderDialog::OnInitDialog() {
  const Labels& l = c_.messages.labels();
  setWindowTitle(QString::fromStdString(l.get(editId_ == -1 ? "CoverSheet16" : "CoverSheet17")));
  SetDlgItemText(IdNameLabel, l.get("CoverSheet13"));
  SetDlgItemText(pu::IDOK, l.get("CoverSheet14"));
  SetDlgItemText(pu::IDCANCEL, l.get("CoverSheet10"));
  name_->setText(QString::fromStdString(editName_));
  EnableDlgItem(pu::IDOK, false);  // also when a name is shown
  GotoDlgCtrl(name_);
  name_->selectAll();
  return false;
}

void SheetFolderDialog::OnOK() {
  const std::string typed = name_->text().toStdString();
  switch (saveSheetFolder(c_.db, c_.countryCode, editId_, typed, c_.codePage)) {
    case FolderSave::Saved: EndDialog(pu::IDOK); return;
    case FolderSave::Taken:
      c_.messages.show({"Message69"}, "CoverSheet16", pu::mb::Ok | pu::mb::IconWarning);
      GotoDlgCtrl(name_);
      return;
    case FolderSave::Full: c_.messages.show({"Message73"}, "CoverSheet16", pu::mb::Ok | pu::mb::IconWarning); return;
    case FolderSave::Failed: c_.messages.show({"Message11"}, "MessageCaption13", pu::mb::Ok | pu::mb::IconWarning); return;
  }
}

}  // namespace dispatcher
