#pragma once
// frmOptionPanel, the send options window (modeless, one per send panel):
// the cover-sheet page with the attach modes, the folder tree and the
// sheet list, the folder and registration buttons; the paper size, the
// resolution and quality, and two switches on three more pages; OK,
// Cancel and Apply.  It works on the send panel's SendOptions and the
// chosen cover sheet, and opens the fax database only while one of its
// catalogue dialogs runs.
//
// Controls are numbered (their object names) as in the send panel;
// arrays take consecutive numbers from their index 0.
#include <plat/ui/dialog.h>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace plat::db {
class Database;
}

namespace dispatcher {

class SendPanel;
class Startup;

namespace options {
inline constexpr int kOption1 = 3100;   // 0 a sheet per recipient, 1 one common sheet
inline constexpr int kOption2 = 3110;   // paper sizes 0 to 2
inline constexpr int kOption3 = 3120;   // resolutions 0 to 3 (3 never shown)
inline constexpr int kOption4 = 3130;   // quality 0, 1
inline constexpr int kOption5 = 3140;   // no cover sheet: a state the user does not click
inline constexpr int kCheck1 = 3150;    // 0 CoverMsg, 1 GetDevPhone
inline constexpr int kCommand1 = 3160;  // 0 the cover-sheet editor
inline constexpr int kCommand2 = 3170;  // 0 OK, 1 Cancel, 2 Apply
inline constexpr int kCommand3 = 3180;  // 0 new, 1 delete, 2 rename folder, 3 register a sheet
inline constexpr int kTreeView1 = 3200, kListView1 = 3201, kLabel1 = 3202, kTabStrip1 = 3203;
}  // namespace options

class OptionPanel : public plat::ui::Dialog {
 public:
  // Load: the captions, the folder tree, every sheet listed, the device's
  // choices; Apply disabled, the cover-sheet page shown.
  OptionPanel(Startup& startup, SendPanel& sendPanel);

  // SetListview: every registered sheet (0, rename and delete disabled) or
  // those of the folder 1 to 99 (both enabled).
  void setListview(int32_t folderId);
  // FillFolderTree: the root (folder 0), the no-cover-sheet node, then the
  // folders 1 to 99 of the country code; the root expanded.
  void fillFolderTree();
  // ShowOptions: SendOptions and the chosen sheet into the controls (run
  // at each activation, unless a catalogue dialog has just closed).
  void showOptions();
  // ApplyOptions: the controls into SendOptions and the chosen sheet
  // ("Size" written at once), and the send panel brought in line.
  void applyOptions();
  // SelectSheet: the list's selected sheet chosen, unless its file is gone.
  void selectSheet();
  // ApplyDeviceCapabilities: the paper sizes and resolutions the device lacks disabled.
  void applyDeviceCapabilities();
  // DeleteCoverSheetFolder: the chosen folder, only when no sheet is filed in it.
  void deleteCoverSheetFolder();
  // ShowCoverSheetOption: the cover-sheet page in line with the choice
  // made in another view, with the filling flag set meanwhile.
  void showCoverSheetOption();

  bool filling() const { return filling_; }
  int32_t chosenFolderId() const { return folderId_; }

 protected:
  bool event(QEvent* e) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void buildWindow();
  void loadCaptions();
  void tabChosen(int index);
  void nodeClicked(QTreeWidgetItem* node);
  void setNoCoverSheet();
  void modeClicked();
  void changed();
  void folderButton(int index);
  void deleteFolderOn(plat::db::Database& d);
  void rebuildTree();
  void okOrApply(bool close);
  void setLabel1Usable(bool usable);
  void setFolderButtons(bool enabled);
  void selectListItem(const std::string& name, bool everyEqual);
  int nodeIndex(const QTreeWidgetItem* node) const;
  QTreeWidgetItem* nodeAt(int index) const;
  int checkedIndex(QRadioButton* const* buttons, int count) const;

  Startup& startup_;
  SendPanel& sendPanel_;
  bool filling_ = true;
  bool skipActivation_ = false;
  int shownTab_ = 0;
  int32_t folderId_ = 0;
  std::string folderName_;
  std::vector<int> expandedNodes_;
  int selectedNode_ = -1;

  QTabBar* tabs_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QRadioButton* option1_[2] = {};
  QRadioButton* option2_[3] = {};
  QRadioButton* option3_[4] = {};
  QRadioButton* option4_[2] = {};
  QRadioButton* option5_ = nullptr;
  QCheckBox* check1_[2] = {};
  QPushButton* command1_ = nullptr;
  QPushButton* command2_[3] = {};
  QPushButton* command3_[4] = {};
  QTreeWidget* tree_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLabel* label1_ = nullptr;
};

}  // namespace dispatcher
