// The File menu: a sheet file and its rows in the fax database kept in
// step.  A save registers the sheet and writes its file as one: a file that
// cannot be written leaves the rows as they were and the sheet unsaved.
#include <coverlet/designer/designer_window.h>
#include <coverlet/designer/group_dialogs.h>
#include <coverlet/designer/register_dialog.h>
#include <coverlet/designer/sheet_dialogs.h>
#include <coverlet/designer/sheet_register.h>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/ui/beep.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/unsent.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace coverlet::designer {

namespace pu = plat::ui;

void DesignerWindow::bindFileCommands() {
  onCommand(IdFile + 0, [this] { newCommand(); });
  onCommand(IdFile + 1, [this] { openCommand(); });
  onCommand(IdFile + 2, [this] { saveCommand(); });
  onCommand(IdFile + 3, [this] { saveAsCommand(); });
  onCommand(IdFile + 4, [this] { SheetFileDialog(SheetFileDialog::Role::Delete, program_, this).runDelete(); });
  onCommand(IdFile + 5, [this] { GroupListDialog(program_, this).DoModal(); });
  onCommand(IdFile + 6, [this] { SheetRegisterDialog(program_, this).DoModal(); });
  onCommand(IdFile + 8, [this] { close(); });
}

void DesignerWindow::lookUpSheet() {
  const std::optional<SheetRecord> record = lookupSheetRecord(program_.databasePath, model_.sheetName);
  if (!record) {
    pu::messageBeep();
    pu::messageBox(this, program_.labels.get(180), program_.labels.get(1), pu::mb::Ok | pu::mb::IconWarning);
  }
  model_.sheetFolderId = record ? record->folderId : 0;
  model_.sheetKind = record ? record->kind : std::string();
}

void DesignerWindow::newCommand() {
  SheetModel& m = model_;
  m.dateItemEnabled = m.textItemEnabled = true;
  if (!m.sheetSaved) {
    pu::messageBeep();
    const int answer = pu::messageBox(this, program_.labels.get(151), program_.labels.get(1),
                                      pu::mb::YesNoCancel | pu::mb::IconWarning);
    if (answer == pu::id::Cancel) return;
    if (answer == pu::id::Yes) saveCommand();  // the new sheet follows whatever the save did
  }
  m.clearSheet();
  m.backgroundPath.clear();
  m.backgroundPicture.reset();
  m.sheetName.clear();
  setWindowTitle(QString::fromStdString(program_.labels.get(1)));
  m.drawGrid();
  m.sheetSaved = true;
  refresh();
}

void DesignerWindow::openCommand() {
  SheetModel& m = model_;
  m.dateItemEnabled = m.textItemEnabled = true;
  const std::optional<std::string> chosen = SheetFileDialog(SheetFileDialog::Role::Open, program_, this).chooseToOpen();
  if (!chosen) return;
  pu::CursorOverride wait(pu::systemCursor(32514));  // IDC_WAIT
  m.sheetName = *chosen;
  m.commentChecked = m.subjectChecked = false;
  readPsfFile(m, plat::path::join(program_.commonFolder, m.sheetName), services());
  lookUpSheet();
  setWindowTitle(QString::fromStdString(caption()));
  m.drawGrid();
  m.sheetSaved = true;
  refresh();
}

bool DesignerWindow::saveCommand() {
  model_.saveCancelled = false;
  // A name that is no plain sheet name (a command line may give one) is
  // never made into a path: it is saved under a name of the save dialog.
  if (!isPlainSheetName(model_.sheetName, program_.labels.get(171))) return saveAsCommand();
  return registerAndWrite();
}

bool DesignerWindow::saveAsCommand() {
  SheetModel& m = model_;
  const auto choice = SheetFileDialog(SheetFileDialog::Role::Save, program_, this)
                          .chooseToSave(m.sheetName, {m.sheetFolderId, m.sheetKind});
  if (!choice) {
    m.saveCancelled = true;
    return false;
  }
  const std::string name = m.sheetName, kind = m.sheetKind;
  const int16_t folder = m.sheetFolderId;
  m.sheetName = choice->sheetName;
  m.sheetFolderId = choice->record.folderId;
  m.sheetKind = choice->record.kind;
  if (!registerAndWrite()) {
    // Not saved: the sheet keeps its name, group and kind.
    m.sheetName = name, m.sheetFolderId = folder, m.sheetKind = kind;
    return false;
  }
  setWindowTitle(QString::fromStdString(caption()));
  return true;
}

bool DesignerWindow::registerAndWrite() {
  pu::CursorOverride wait(pu::systemCursor(32514));  // IDC_WAIT
  SheetModel& m = model_;
  const SheetServices s = services();
  const FieldFlags flags = fieldFlags(m.toCoverSheet());
  const RegisterEnd end =
      registerSheet(program_.databasePath, m.sheetName, {m.sheetFolderId, m.sheetKind}, flags,
                    [&] { return writePsfFile(m, plat::path::join(program_.commonFolder, m.sheetName), s); });
  const Labels& l = program_.labels;
  switch (end) {
    case RegisterEnd::Done: m.sheetSaved = true; return true;
    case RegisterEnd::WriteFailed: return false;  // the writer named the file
    case RegisterEnd::NumbersFull:
      pu::messageBeep();
      pu::messageBox(this, l.get(183), l.get(1), pu::mb::Ok | pu::mb::IconWarning);
      return false;
    default:
      pu::messageBeep();
      pu::messageBox(this, l.get(165) + "\r" + l.get(180), l.get(1), pu::mb::Ok | pu::mb::IconWarning);
      return false;
  }
}

void DesignerWindow::keepUnsavedSheet() {
  const std::string folder = plat::unsent::folder();
  std::string sheet = plat::path::fileNameOf(model_.sheetName);
  if (const size_t dot = sheet.rfind('.'); dot != std::string::npos && dot > 0) sheet.resize(dot);
  const std::string stem =
      "Unsent-Coverlet-" + (sheet.empty() ? std::string("Untitled") : sheet) + "-" + plat::unsent::stamp();
  // Made exclusively, so that no file already there is replaced.
  const std::string path = plat::unsent::takeNewFile(folder, stem, "psf");
  const bool made = !path.empty();
  // The writer replaces the file: the kept sheet is the user's alone again.
  const bool kept = made && writePsfFile(model_, path, services()) && ::chmod(path.c_str(), 0600) == 0;
  if (made && !kept) plat::file::remove(path);
  const std::string where = made ? path : "a new file of " + (folder.empty() ? std::string("the suite root") : folder);
  std::fprintf(stderr, "The cover sheet not saved %s %s\n", kept ? "was kept in" : "could not be kept in",
               where.c_str());
  std::fflush(stderr);
}

}  // namespace coverlet::designer
