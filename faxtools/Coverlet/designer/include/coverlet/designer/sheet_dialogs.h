#pragma once
// The sheet file dialogs: a tree of the cover-sheet groups beside the list
// of the chosen group's sheets.  The open dialog chooses a sheet, the save
// dialog a name, a group and a kind (checked by CheckFileName), the delete
// dialog removes sheets (rows and file) itself.
#include <coverlet/designer/sheet_register.h>
#include <coverlet/designer/startup.h>

#include <plat/ui/dialog.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace coverlet::designer {

// CheckNameChars: true when the name holds none of the characters a sheet
// name may not hold (" ; * , ? | \ / : > <).
bool nameCharsAllowed(std::string_view name);
// The sheet name of a typed name: the text before the first extension text
// (letter case counts), cut to 46 bytes of the code page without splitting
// a character, then the extension.
std::string sheetNameOf(std::string_view typed, std::string_view extension, unsigned codePage);

class SheetFileDialog : public plat::ui::Dialog {
 public:
  enum class Role { Open, Save, Delete };
  enum {
    IdTree = 1001,
    IdList = 1002,
    IdNameLabel = 1003,
    IdName = 1004,
    IdExtension = 1005,
    IdKindLabel = 1006,
    IdKind = 1007,
    IdGroupHint = 1008,  // Save: why OK waits, while no group is chosen
    IdOk = 1,  // IDOK: Open, Save, Delete
  };

  SheetFileDialog(Role role, const Program& program, QWidget* parent);

  // Open: the chosen sheet name; nothing when cancelled.
  std::optional<std::string> chooseToOpen();
  // Save: starts on `current` (its group and entry selected) with the name
  // box holding its base name; the name, group and kind accepted.
  struct SaveChoice {
    std::string sheetName;
    SheetRecord record;
  };
  std::optional<SaveChoice> chooseToSave(const std::string& current, const SheetRecord& record);
  // Delete: shown until closed.
  void runDelete();

  // CheckFileName: true when the typed name and the chosen group may be
  // used (the sheet name and kind built on the way).
  bool checkFileName();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void fillGroupTree();
  void fillSheetList();
  void nodeClicked(int index);
  void takeCurrentEntry(bool click);
  void selectCurrentSheet();
  void deleteCurrent();
  void nameChanged();
  void offerFirstGroup();
  void showGroupHint();
  void setNodeOpen(int index);
  int currentEntry() const;
  std::string entryText(int row) const;
  void databaseFailed();
  QTreeWidget* tree() const;
  QTreeWidget* list() const;
  std::string extension() const { return program_.labels.get(171); }

  Role role_;
  const Program& program_;
  unsigned codePage_;
  std::vector<int16_t> groupIds_;  // the foldaid of node n at n - 1
  std::vector<QTreeWidgetItem*> nodes_;
  int groupNodeIndex_ = 0;  // 1-based; 1 the root (every sheet); 0 none
  bool groupChosen_ = false;
  bool accepted_ = false;
  bool databaseWarned_ = false;  // the database's failure is said once a showing
  std::string current_;   // the save dialog's sheet to start on
  SheetRecord record_;    // the save dialog's record in and out
  std::string chosen_;    // chosenSheetName
  std::string startName_;  // the name box's text to start with
};

}  // namespace coverlet::designer
