#pragma once
// The send panel's phone book: the folder tree and the entry list it
// narrows, the refresh (F5 imports the device's address list first), the
// lists read again when another program changed the fax database, the
// group pop-up of the tree and the entry view of the list.
#include <faxtools/form_helpers.h>
#include <faxtools/phone_book.h>

#include <QPoint>

#include <memory>
#include <string>
#include <vector>

class QEvent;
class QObject;
class QTreeWidgetItem;

namespace dispatcher {

class EntryView;
class SendPanel;
struct SendPanelControls;
class Startup;

class PhoneBookTree {
 public:
  PhoneBookTree(Startup& startup, SendPanel& panel);
  ~PhoneBookTree();

  int32_t currentFolderId() const { return currentFolderId_; }
  // The folder id of each tree node, in the order the nodes were added.
  const std::vector<FolderNode>& folderNodes() const { return nodes_; }
  QTreeWidgetItem* folderItem(size_t node) const { return node < nodeItems_.size() ? nodeItems_[node] : nullptr; }
  // frmPersonal while it is open.
  EntryView* entryView() const { return entryView_.get(); }

  // The start-up's tree: filled, its first node open, the second expanded.
  void startUp();
  // FillPhoneBookList: every entry; the folder tree's choice narrows them.
  void fillPhoneBookList();
  void refreshPhoneBook();
  // menu22(4): the refresh with the device's address list imported first.
  void refreshWithImport();
  // The lists read from the fax database (the cover sheets, the phone
  // book) read again when another program has changed it since they were
  // filled.
  void followDatabase();
  // The fax database as the start-up filled the lists.
  void markDatabaseRead();
  void nodeClicked(QTreeWidgetItem* node);
  // The phone book's tab shown (`again`: it was shown already).
  void tabShown(bool again);
  // menu66: every member of the right-clicked group.
  void addGroupMembers();
  bool groupHasMembers() const { return groupHasMembers_; }
  // The tree's and the entry list's mouse; true when taken.
  bool bookEvent(QObject* watched, QEvent* e);

 private:
  // The fax database's files as last read: a change from outside shows.
  struct DatabaseStamp {
    DocumentStamp main, log;
    bool operator==(const DatabaseStamp& o) const {
      return main.exists == o.main.exists && main.length == o.main.length && main.time == o.main.time &&
             log.exists == o.log.exists && log.length == o.log.length && log.time == o.log.time;
    }
  };
  DatabaseStamp databaseStamp() const;
  void loadFolderTree();
  void showFolder(int32_t folderId, bool groupFailureSilent);
  void markOpen(QTreeWidgetItem* node);
  void treeRightPress(int y);
  void treeRightRelease(const QPoint& global);
  void bookRightRelease(const QPoint& at, const QPoint& global);
  void bookMouseMove(const QPoint& at);

  Startup& startup_;
  SendPanel& panel_;
  SendPanelControls& c_;
  std::vector<FolderNode> nodes_;
  std::vector<QTreeWidgetItem*> nodeItems_;
  int32_t currentFolderId_ = 0, clickedFolderId_ = 0;
  std::string lastNodeText_;
  std::vector<int> expandedNodes_;
  DatabaseStamp readStamp_;  // of the last fill of the lists
  bool refreshOnNodeClick_ = true, importOnRefresh_ = false;
  bool groupHasMembers_ = false;  // menu66 enabled
  QTreeWidgetItem* rightPressed_ = nullptr;
  QPoint rightClick_;
  int64_t personalEntryId_ = 0;
  std::unique_ptr<EntryView> entryView_;
};

}  // namespace dispatcher
