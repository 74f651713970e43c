#pragma once
// The merge tool's dialog and its about box.
#include <plat/ui/about_box.h>
#include <plat/ui/dialog.h>

#include <string>

#include <vornmerge/merge.h>

class CCJListCtrl;

namespace vornmerge {

inline constexpr const char* kMergeVersion = "2.1.29";

// The suite's about box with the tool's name and version.
class CAboutDlg : public plat::ui::AboutBox {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

class CVornMergeDlg : public plat::ui::Dialog {
 public:
  explicit CVornMergeDlg(QWidget* parent = nullptr);

  // Dialog data <-> controls.
  void UpdateData(bool save);
  const MergeSettings& data() const { return data_; }
  CCJListCtrl& list() const { return *list_; }

  void OnFolder();
  void OnAdd();
  void OnRemove();
  void OnBrowse();
  void OnMerge();
  void OnAbout();

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}  // Enter runs the default button, Merge
  void OnCancel() override;

 private:
  bool ValidateMergeInput();
  int box(const std::string& text, unsigned style = 0);

  MergeSettings data_;
  CCJListCtrl* list_ = nullptr;
};

}  // namespace vornmerge
