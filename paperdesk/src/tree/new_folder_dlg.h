#pragma once
// CNewFolderDlg: the dialog (template 140) that names a new folder and
// the directory for its documents, for File > New Folder (a Desktop
// folder under a parent) and File > Share Folder (a shared top folder).
// It checks the name among the parent's sub-folders, makes the directory
// when it is missing, and hands both back; the caller creates the folder.
// Laid out from the character cell of the GUI font, so that translated
// texts widen it.
#include <paperdesk/types.h>
#include <plat/ui/dialog.h>

#include <string>

namespace paperdesk {

class CNewFolderDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 140;
  enum { IdNameLabel = 1005, IdName = 1006, IdPathLabel = 1007, IdPath = 1008, IdRefer = 1009, IdOk = 1001,
         IdCancel = 1002 };
  static constexpr size_t kMaxPath = 261;

  explicit CNewFolderDlg(QWidget* parent = nullptr);
  ~CNewFolderDlg() override;

  int SetCaption(const std::string& s) { return set(caption_, s); }
  int SetNameLabel(const std::string& s) { return set(nameLabel_, s); }
  int SetPathLabel(const std::string& s) { return set(pathLabel_, s); }
  int SetReferText(const std::string& s) { return set(referText_, s); }
  int SetOkText(const std::string& s) { return set(okText_, s); }
  int SetCancelText(const std::string& s) { return set(cancelText_, s); }
  int SetBrowseTitle(const std::string& s) { return set(browseTitle_, s); }
  int SetShareVariant(bool share) {
    share_ = share;
    return 1;
  }
  int SetErrorMessage(const std::string& s) { return set(errorMessage_, s); }
  int SetNameExistMessage(const std::string& s) { return set(nameExistMessage_, s); }
  // The proposed name, the edit's bound (`maxLength` - 1 characters) and
  // the parent whose sub-folders the name must differ from.
  int SetFolderName(const std::string& name, size_t maxLength, FolderNo parent);
  // The proposed directory (a final '/' removed); 0 for a bound above 261.
  int SetFolderPath(const std::string& path, size_t maxLength);
  // After IDOK: 0 (and nothing copied) when the text does not fit `size`.
  int GetFolderName(std::string& out, size_t size) const;
  int GetFolderPath(std::string& out, size_t size) const;

  // The layout's figures, for the tests: cell width, label column width.
  int cellWidth() const { return cw_; }
  int labelColumn() const { return labelColumn_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  static int set(std::string& field, const std::string& s) {
    field = s;
    return 1;
  }
  void OnRefer();

  std::string caption_, nameLabel_, pathLabel_, referText_, okText_, cancelText_, browseTitle_, errorMessage_,
      nameExistMessage_;
  bool share_ = false;
  std::string name_, path_;
  size_t nameMax_ = 256, pathMax_ = 259;
  FolderNo parent_ = 0;
  int cw_ = 0, labelColumn_ = 0;
};

}  // namespace paperdesk
