#pragma once
// The cover-sheet catalogue's two dialogs, on the connection the option
// panel opens for them: frmPsfDBSet registers a sheet file of the common
// folder in a folder with a kind text; frmChFolda makes a cover-sheet
// folder or renames one.  Both stay open after a refusal or a failure.
#include <plat/db.h>
#include <plat/ui/dialog.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dispatcher {

class Messages;
class EntryBox;

struct CatalogueContext {
  const Messages& messages;
  plat::db::Database& db;
  int32_t countryCode;
  unsigned codePage;
  // Whether a sheet file can be drawn (the registration refuses it if not).
  std::function<bool(const std::string& path)> sheetDrawable = nullptr;
};

class SheetRegisterDialog : public plat::ui::Dialog {
 public:
  enum { IdFileLabel = 100, IdFolderPathLabel, IdFolderLabel, IdKindLabel, IdFolderPath = 110, IdFiles = 120,
         IdFolders, IdKind = 130 };
  SheetRegisterDialog(const CatalogueContext& context, std::string commonFolder, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void fillFileList();
  void fillFolderList();
  CatalogueContext c_;
  std::string commonFolder_;
  std::vector<int32_t> folderIds_;  // beside the folder list, index for index
  EntryBox* kind_ = nullptr;
};

class SheetFolderDialog : public plat::ui::Dialog {
 public:
  enum { IdNameLabel = 200, IdName = 210 };
  // editId -1 makes a folder; else the folder editId, named editName, is renamed.
  SheetFolderDialog(const CatalogueContext& context, int32_t editId, std::string editName, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CatalogueContext c_;
  int32_t editId_;
  std::string editName_;
  EntryBox* name_ = nullptr;
};

}  // namespace dispatcher
