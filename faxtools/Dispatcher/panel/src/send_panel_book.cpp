// The send panel's phone book: the folder tree, the entry list and its
// twin, the refresh, the tab switch, the group pop-up of the tree and the
// entry view of the list.
#include <dispatcher/device_book.h>
#include <dispatcher/panel/entry_view.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>
#include <faxtools/twin_list_view.h>

#include <faxtools/form_helpers.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>

namespace dispatcher {

namespace {

// Fills the folder tree and the entry list from the database and keeps them in step through
// clicks, tab changes and outside writes. A node click stores the node's text and folder id;
// refreshPhoneBook() rebuilds the tree, reselects by that text and refills the list by that id.
// Rebuilding deletes the tree items, so a refresh carries expansion and selection across as node
// numbers and text, not as item pointers. A right press and its release work as a pair: the press
// records the node and turns off the refresh for the click that the release performs.
constexpr int kFolderIdRole = kImageKeyRole + 1;

}  // namespace

int SendPanel::nodeNumber(const QTreeWidgetItem* node) const {
  for (size_t i = 0; i < nodeItems_.size(); ++i)
    if (nodeItems_[i] == node) return static_cast<int>(i);
  return -1;
}

// Leaves at most one node with the "open" image; nullptr leaves none. Only a key of "open" is
// reset, so other images stay until their node is marked, after which it falls back to "closed".
void SendPanel::markOpen(QTreeWidgetItem* node) {
  for (QTreeWidgetItem* item : nodeItems_)
    if (item->data(0, kImageKeyRole).toString() == "open") item->setData(0, kImageKeyRole, QStringLiteral("closed"));
  if (node) node->setData(0, kImageKeyRole, QStringLiteral("open"));
}

void SendPanel::loadFolderTree() {
  const DispatcherSettings& s = startup_.settings;
  std::vector<FolderNode> nodes;
  std::string why;
  // The read goes into a local vector, so a failure leaves the tree, nodeItems_ and nodes_ as they
  // were.
  if (const BookRead r = readFolderNodes(s.database, s.countryCode, nodes, &why); r != BookRead::Ok) {
    reportBookRead(startup_.messages, r, why);
    return;
  }
  if (nodes.empty()) return;  // a country without folders keeps its tree
  tree_->clear();
  nodeItems_.clear();
  for (const FolderNode& n : nodes) {
    // A parent is an index into the items built so far, so it must come before its children; a
    // negative parent makes a top-level node.
    auto* item = n.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(nodeItems_[static_cast<size_t>(n.parent)]);
    item->setText(0, QString::fromStdString(n.text));
    item->setData(0, kImageKeyRole, QString::fromStdString(n.image));
    item->setData(0, kFolderIdRole, n.folderId);
    nodeItems_.push_back(item);
  }
  nodes_ = std::move(nodes);
  for (int i : expandedNodes_)
    if (QTreeWidgetItem* item = folderItem(static_cast<size_t>(i))) item->setExpanded(true);
}

void SendPanel::showFolder(int32_t folderId, bool groupFailureSilent) {
  const DispatcherSettings& s = startup_.settings;
  bool handled = false;
  std::string why;
  const BookRead r = listFolder(s.database, folderId, s.nameSortColumn, phonebook_, handled, &why);
  // Only a Missing result for a group can be kept silent; other failures are reported. The view is
  // refreshed in either case.
  if (r != BookRead::Ok && !(groupFailureSilent && isGroup(folderId) && r == BookRead::Missing))
    reportBookRead(startup_.messages, r, why);
  phonebookView_->refresh();
}

void SendPanel::refreshPhoneBook() {
  const DispatcherSettings& s = startup_.settings;
  if (importOnRefresh_) importDevicePhoneBook(s, options_.getDevPhone, startup_.messages);
  // Taken before the reload, which deletes these items. The positions are expanded again in the
  // new tree, so they fit as long as the folder order is unchanged.
  expandedNodes_.clear();
  for (size_t i = 0; i < nodeItems_.size(); ++i)
    if (nodeItems_[i]->isExpanded()) expandedNodes_.push_back(static_cast<int>(i));
  loadFolderTree();
  QTreeWidgetItem* selected = nullptr;
  for (QTreeWidgetItem* item : nodeItems_)
    if (item->text(0).toStdString() == lastNodeText_) {
      selected = item;
      break;
    }
  if (!selected && !nodeItems_.empty()) selected = nodeItems_.front();
  if (selected) tree_->setCurrentItem(selected);
  // The lists of the folder shown before, whichever node is selected now;
  // before the first folder click that is every entry, as at start-up.
  if (currentFolderId_ == 0) {
    phonebook_.clear();
    fillPhoneBookList();
  } else {
    showFolder(currentFolderId_, true);
  }
  // Ids 101 to 201 get the open image; 100 and 202 do not.
  if (currentFolderId_ > 100 && currentFolderId_ < 202) markOpen(tree_->currentItem());
}

SendPanel::DatabaseStamp SendPanel::databaseStamp() const {
  const std::string& database = startup_.settings.database;
  // SQLite in write-ahead mode can commit to the "-wal" file while the main file stays unchanged,
  // so both stamps are compared.
  return {documentStamp(database), documentStamp(database + "-wal")};
}

void SendPanel::followDatabase() {
  if (loadingPanel_) return;
  const DatabaseStamp now = databaseStamp();
  if (now == readStamp_) return;
  // Stored before the reading starts: a write that lands during the refresh gives a different
  // stamp next time and is picked up then.
  readStamp_ = now;
  refillCoverSheetList();
  importOnRefresh_ = false;
  refreshPhoneBook();
  clearPhonebookSelection();
  updateMoveButtons();
}

void SendPanel::nodeClicked(QTreeWidgetItem* node) {
  if (!node) return;
  // Must be set before refreshPhoneBook() runs below, which finds the node to select by this text.
  lastNodeText_ = node->text(0).toStdString();
  listView2_->setEnabled(true);
  listView2_->setBackgroundRole(QPalette::Base);
  clearPhonebookSelection();
  clearRecipientSelection();
  clearMailListSelection();
  // The folder id comes with the node: two folders of one name stay apart.
  currentFolderId_ = clickedFolderId_ = node->data(0, kFolderIdRole).toInt();
  if (currentFolderId_ == kGroupRoot) {
    phonebook_.clear();
    phonebookView_->refresh();
    listView2_->setEnabled(false);
    listView2_->setBackgroundRole(QPalette::Button);
  } else {
    showFolder(currentFolderId_, true);
    if (currentFolderId_ != kBookRoot) {
      importOnRefresh_ = false;
      if (refreshOnNodeClick_) refreshPhoneBook();
      clearPhonebookSelection();
    }
  }
  // Uses the tree's current item because the refresh above may have deleted node.
  if (currentFolderId_ > 100 && currentFolderId_ < 202) markOpen(tree_->currentItem());
  refreshOnNodeClick_ = true;
}

void SendPanel::treeRightPress(int y) {
  markOpen(nullptr);
  // The node on the pressed row, wherever along it the press was.
  QTreeWidgetItem* hit = nullptr;
  // Tries each x from the left edge until an item is hit. A press on an empty row leaves both
  // folder ids unchanged.
  for (int x = 0; x < tree_->viewport()->width() && !hit; ++x) hit = tree_->itemAt(x, y);
  rightPressed_ = hit;
  if (hit) currentFolderId_ = clickedFolderId_ = hit->data(0, kFolderIdRole).toInt();
  refreshOnNodeClick_ = false;
  if (currentFolderId_ > 100 && currentFolderId_ < 202) markOpen(tree_->currentItem());
}

void SendPanel::treeRightRelease(const QPoint& global) {
  // The click on the pressed node, without its refresh.
  if (rightPressed_) {
    tree_->setCurrentItem(rightPressed_);
    nodeClicked(rightPressed_);
  }
  rightPressed_ = nullptr;
  if (!isGroup(clickedFolderId_)) return;
  int64_t members = 0;
  // Without a member count there is no menu; groupHasMembers_ is set before the menu opens.
  if (groupMemberCount(startup_.settings.database, currentFolderId_, members) != BookRead::Ok) return;
  groupHasMembers_ = members > 0;
  trackPopupMenu({{.command = panel::kMenu66, .text = startup_.labels.get("MenuPop11")}}, global);
}

void SendPanel::addGroupMembers() {
  if (isGroup(clickedFolderId_)) {
    const RecipientList::GroupAdd added = recipients_.addGroup(startup_.settings.database, currentFolderId_);
    recipientView_->refresh();
    if (added == RecipientList::GroupAdd::Missing) return;
    // The count follows also an add that stopped at the full list.
    setCount();
    // An add that stopped early has updated the count but keeps the selections; only a complete
    // one goes on to clear them.
    if (added != RecipientList::GroupAdd::Done) return;
  }
  clearPhonebookSelection();
  clearRecipientSelection();
  updateMoveButtons();
}

void SendPanel::bookRightRelease(const QPoint& at, const QPoint& global) {
  rightClick_ = at;
  const int dpi = logicalDpiX();
  // Pixels become 1/1440 inch plus an offset: at 96 dpi, x 200 gives 3000 + 500 = 3500 and y 100
  // gives 1500 + 1000 = 2500.
  const double left = global.x() * 1440.0 / dpi + 500, top = global.y() * 1440.0 / dpi + 1000;
  if (phonebook_.empty() || !listView2_->currentItem()) return;
  // With no row selected, firstSelected() is not below size() and personalEntryId_ keeps its
  // earlier value.
  if (const size_t row = phonebook_.firstSelected(); row < phonebook_.size())
    personalEntryId_ = std::strtoll(phonebook_.hidden(row, kColEntryId).c_str(), nullptr, 10);
  entryView_ = std::make_unique<EntryView>(startup_.settings.database, personalEntryId_, startup_.messages, this);
  entryView_->placeAt(left, top);
  entryView_->show();
}

// After a release at (40, 60), a move to (45, 60) keeps the view and one to (41, 61) closes it.
void SendPanel::bookMouseMove(const QPoint& at) {
  // A move along a line through the release point keeps the view open.
  if (entryView_ && at.x() != rightClick_.x() && at.y() != rightClick_.y()) entryView_.reset();
}

bool SendPanel::bookEvent(QObject* watched, QEvent* e) {
  // The cast precedes the type check, so m may be used only after a mouse event type has matched.
  const auto* m = static_cast<QMouseEvent*>(e);
  if (watched == tree_->viewport()) {
    if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::RightButton) treeRightPress(m->position().toPoint().y());
    else if (e->type() == QEvent::MouseButtonRelease && m->button() == Qt::RightButton)
      treeRightRelease(m->globalPosition().toPoint());
    // False lets the tree handle the event as well.
    return false;
  }
  if (watched == listView2_->viewport()) {
    if (e->type() == QEvent::MouseButtonRelease && m->button() == Qt::RightButton)
      bookRightRelease(m->position().toPoint(), m->globalPosition().toPoint());
    else if (e->type() == QEvent::MouseMove)
      bookMouseMove(m->position().toPoint());
  }
  return false;
}

void SendPanel::tabChanged(int index) {
  const int t = index + 1;
  // Choosing the current tab again does nothing, except on tab 2, where it forces a refresh even
  // if the database stamp is unchanged.
  if (t == currentTab_ && t != 2) return;
  frames_->setCurrentIndex(t == 2 ? 1 : 0);
  if (t == 2 && currentTab_ == 2) {
    importOnRefresh_ = false;
    refreshPhoneBook();
  } else if (t == 2) {
    followDatabase();  // the phone book as another program may have left it
  }
  // Set only now, since the branches above compare with the previous tab.
  currentTab_ = t;
  clearPhonebookSelection();
  clearRecipientSelection();
  updateMoveButtons();
}

}  // namespace dispatcher
