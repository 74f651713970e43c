#pragma once
// The cover-sheet group dialogs: the group list (add, rename, delete) and
// the group name dialog it opens.
#include <coverlet/designer/sheet_groups.h>
#include <coverlet/designer/startup.h>

#include <plat/ui/dialog.h>

#include <string>
#include <vector>

namespace coverlet::designer {

class GroupListDialog : public plat::ui::Dialog {
 public:
  enum { IdListLabel = 1001, IdGroups = 1002, IdAdd = 1003, IdDelete = 1004, IdRename = 1005 };
  GroupListDialog(const Program& program, QWidget* parent);

 protected:
  bool OnInitDialog() override;

 private:
  void refresh();
  void add();
  void rename();
  void remove();

  const Program& program_;
  std::vector<SheetGroup> groups_;
};

class GroupNameDialog : public plat::ui::Dialog {
 public:
  enum { IdNameLabel = 1001, IdName = 1002 };
  // editId -1: a new group; else the group renamed, starting from `name`.
  GroupNameDialog(const Program& program, int editId, std::string name, QWidget* parent);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const Program& program_;
  int editId_;
  std::string name_;
};

}  // namespace coverlet::designer
