#pragma once
// The phone-book editor's main window (frmPhonePanel): the folder tree on
// the left, the entry list of the chosen folder on the right, a title
// above each, a splitter between them, the bar of six buttons and the
// status bar.  The entry list and its hidden twin are one twin-row model.
// The entry and group editors are modal windows of their own; when one
// has closed, the tree is rebuilt and the list reloaded.  Controls carry
// numbers as object names, which the platform's drivers use.
#include <phonebook/book.h>
#include <phonebook/folder_tree.h>
#include <phonebook/labels.h>
#include <phonebook/settings.h>

#include <faxtools/twin_rows.h>

#include <plat/ui/frame.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dispatcher {
class TwinListView;
}

namespace phonebook {

namespace panel {
inline constexpr int kText1 = 1001, kLabel2 = 1002;
inline constexpr int kTreeView1 = 1510, kListView1 = 1501;
inline constexpr int kImgSplitter = 1520, kPicSplitter = 1521;
inline constexpr int kCommand1 = 1100;  // Command1(0) to (5)
enum Button { New = 0, Edit = 1, Delete = 2, Groups = 3, Close = 4, Import = 5 };
}  // namespace panel

class PhonePanel : public plat::ui::Frame {
 public:
  PhonePanel(PhonebookState& state, const Labels& labels);
  ~PhonePanel() override;

  // The modal editors, shown by New, Edit, a double click and Groups;
  // they read editEntryId and openGroupId of the state.
  std::function<void(QWidget* owner)> showEntryEditor, showGroupEditor;
  // How the window runs its statements: a deletion's in one transaction;
  // a runner set here takes each statement instead (tests watch them).
  void setStatementRunner(RunStatement run) { batch_ = statementBatch(std::move(run)); }

  // Command1 Click.
  void clickButton(int index);
  // The tree rebuilt and the list reloaded, as after an editor has closed.
  void rebuildAfterEditor();

  int32_t currentFolderId() const { return currentFolderId_; }
  int selectedNodeIndex() const { return selectedNodeIndex_; }
  const dispatcher::TwinRows& rows() const { return rows_; }
  const std::vector<FolderNode>& nodes() const { return nodes_; }
  QTreeWidget* tree() const { return tree_; }
  QTreeWidget* list() const { return list_; }
  QPushButton* button(int index) const { return buttons_[index]; }
  QString treeTitle() const;
  QString listTitle() const;
  // The splitter's left edge (twips) and whether the drag bar shows.
  int splitterLeft() const { return splitterX_; }
  bool barShown() const;
  int toPixels(double twips) const;
  double toTwips(int pixels) const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildControls();
  void loadPlacement();
  void initPanel();
  void buildListColumns();
  void buildFolderTree();
  void saveTreeState();
  void nodeClicked(QTreeWidgetItem* item);
  void markOpen(int index);
  void refreshIcons();
  // FillEntryList of a list just emptied: its rows become the query's.
  bool fillEntryList(const ListQuery& query);
  void refreshList();
  void refreshGroupView();
  void showGroupMembers();
  void showRows();
  void updateEntryButtons(size_t selected);
  void clearSelectedRows();
  void clearEntrySelection();
  void editSelectedEntry();
  void deleteSelectedEntries();
  void openGroupEditor();
  void importDevice();
  void sortByColumn(int column);
  void sizeControls(double x);
  void placeButtons();
  void storePlacement();
  void closing();
  void databaseWarning() const;
  void refusedWarning() const;
  void setListTitle();
  void setTreeTitle(const std::string& text);

  PhonebookState& state_;
  const Labels& labels_;
  RunBatch batch_;

  QWidget* titles_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QLabel* label2_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QWidget* imgSplitter_ = nullptr;
  QFrame* picSplitter_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QWidget* frame1_ = nullptr;
  QPushButton* buttons_[6] = {};

  dispatcher::TwinRows rows_;
  std::unique_ptr<dispatcher::TwinListView> listView_;
  dispatcher::SortMemory sortMemory_;
  std::optional<std::pair<int, bool>> activeSort_;  // the list's sort column and order, once sorted
  std::vector<FolderNode> nodes_;
  std::vector<QTreeWidgetItem*> nodeItems_;  // position - 1

  bool loading_ = true;
  QTreeWidgetItem* chosenNode_ = nullptr;  // the node chosen last
  bool splitterMoving_ = false;
  int splitterX_ = 0;
  int32_t currentFolderId_ = kBookRoot;
  int selectedNodeIndex_ = 0;
  std::string selectedNodeText_;
  std::vector<int> expandedNodes_;
};

}  // namespace phonebook
