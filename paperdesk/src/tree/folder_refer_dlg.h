#pragma once
// CFolderReferDlg: the modal folder picker (template 171): a tree of its
// own with the Desktop root, the Shared root (while shared folders are
// on) and every folder below them, filled through the application facade
// and fully expanded.  OK is enabled only on a folder that documents can
// be worked on in.
#include <paperdesk/types.h>
#include <plat/ui/dialog.h>

#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace paperdesk {

class CFolderReferDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 171;
  enum { IdPrompt = 1059, IdTree = 1090, IdOk = 1001, IdCancel = 1002 };

  explicit CFolderReferDlg(QWidget* parent = nullptr);

  // Before the window exists only; 0 afterwards.
  int SetSelectFolderNo(FolderNo folder);
  int SetCaption(const std::string& s) { return set(caption_, s); }
  int SetPrompt(const std::string& s) { return set(prompt_, s); }
  int SetOkText(const std::string& s) { return set(okText_, s); }
  int SetCancelText(const std::string& s) { return set(cancelText_, s); }
  FolderNo GetSelectFolderNo() const { return selected_; }

  QTreeWidget* folderTree() const { return tree_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  static int set(std::string& field, const std::string& s) {
    field = s;
    return 1;
  }
  // Fills the folders of `folder`'s sub-tree under `item`; their number.
  uint32_t fill(FolderNo folder, QTreeWidgetItem* item);
  QTreeWidgetItem* addFolder(QTreeWidgetItem* parent, FolderNo folder, int normal, int selected);
  static bool usable(FolderNo folder);
  void selectionChanged();

  FolderNo selected_ = 0;
  bool created_ = false;
  std::string caption_, prompt_, okText_, cancelText_;
  QTreeWidget* tree_ = nullptr;
  QTreeWidgetItem* toSelect_ = nullptr;
};

}  // namespace paperdesk
