#pragma once
// CFolderPropertyDlg: the modeless Folder Properties window (template
// 174) of one user folder: its name (editable; OK renames the folder with
// an undo record), kind, location in the tree, creation date and time in
// the user's locale, and directory.  The folder tree view owns one and
// replaces it when the properties of another folder are asked for.
#include <paperdesk/types.h>
#include <plat/ui/dialog.h>

#include "window_layout.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace paperdesk {

class CFolderPropertyDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 174;
  enum {
    IdNameLabel = 1005, IdName = 1006, IdKindLabel = 1056, IdKind = 1071, IdPlaceLabel = 1019, IdPlace = 1085,
    IdCreatedLabel = 1096, IdCreated = 1097, IdPathLabel = 1007, IdPath = 1069, IdOk = 1001, IdCancel = 1002
  };

  explicit CFolderPropertyDlg(QWidget* parent = nullptr);
  ~CFolderPropertyDlg() override;

  // Reads the folder through the application facade and shows the window;
  // false (and no window) for folder 0 or when a query fails.
  bool Create(FolderNo folder);

  FolderNo folder() const { return folder_; }
  bool nameReadOnly() const { return readOnly_; }
  int cellWidth() const { return cw_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  struct Texts;
  std::unique_ptr<Texts> texts_;
  FolderNo folder_ = 0;
  std::string name_, place_, kindText_, created_, path_;
  bool readOnly_ = false;
  int cw_ = 0;
};

}  // namespace paperdesk
