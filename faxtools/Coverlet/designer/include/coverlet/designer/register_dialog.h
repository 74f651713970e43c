#pragma once
// The registration dialog: a sheet file of the common folder that has no
// row is registered with a group and a kind, its datCoverlet row and both
// datHyouji rows together.
#include <coverlet/designer/sheet_groups.h>
#include <coverlet/designer/startup.h>

#include <plat/ui/dialog.h>

#include <string>
#include <vector>

namespace coverlet::designer {

class SheetRegisterDialog : public plat::ui::Dialog {
 public:
  enum {
    IdFolderLabel = 1001,
    IdFolder = 1002,
    IdFilesLabel = 1003,
    IdFiles = 1004,
    IdGroupsLabel = 1005,
    IdGroups = 1006,
    IdKindLabel = 1007,
    IdKind = 1008,
  };
  SheetRegisterDialog(const Program& program, QWidget* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void fillSheetFiles();
  void fillGroups();
  // RegisterSheetFile: true when the sheet was registered.
  bool registerSheetFile();

  const Program& program_;
  std::vector<std::string> files_;
  std::vector<SheetGroup> groups_;
};

}  // namespace coverlet::designer
