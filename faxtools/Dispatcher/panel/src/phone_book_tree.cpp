// The send panel's phone book: the folder tree, the entry list and its
// twin, the refresh, the tab switch, the group pop-up of the tree and the
// entry view of the list.
#include <dispatcher/device_book.h>
#include <dispatcher/panel/entry_view.h>
#include <dispatcher/panel/phone_book_tree.h>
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

constexpr int kFolderIdRole = kImageKeyRole + 1;

}  // namespace

PhoneBookTree::PhoneBookTree(Startup& startup, SendPanel& panel)
    : startup_(startup), panel_(panel), c_(panel.controls()) {}

PhoneBookTree::~PhoneBookTree() = default;

void PhoneBookTree::startUp() {
  expandedNodes_.clear();
  loadFolderTree();
  if (QTreeWidgetItem* first = folderItem(0)) {
    c_.tree->setCurrentItem(first);
    markOpen(first);
  }
  if (QTreeWidgetItem* second = folderItem(1)) second->setExpanded(true);
}

void PhoneBookTree::fillPhoneBookList() {
  // Every entry; the folder tree's choice narrows them.
  const DispatcherSettings& s = startup_.settings;
  std::string why;
  const BookRead r = appendEntries(
      s.database, "SELECT * FROM datPhonebook WHERE tourokuid > 0 ORDER BY " + std::string(entrySortColumn(s.nameSortColumn)),
      {}, panel_.phonebook(), &why);
  reportBookRead(startup_.messages, r, why);
  c_.phonebookView->refresh();
}

void PhoneBookTree::markOpen(QTreeWidgetItem* node) {
  for (QTreeWidgetItem* item : nodeItems_)
    if (item->data(0, kImageKeyRole).toString() == "open") item->setData(0, kImageKeyRole, QStringLiteral("closed"));
  if (node) node->setData(0, kImageKeyRole, QStringLiteral("open"));
}

void PhoneBookTree::loadFolderTree() {
  const DispatcherSettings& s = startup_.settings;
  std::vector<FolderNode> nodes;
  std::string why;
  if (const BookRead r = readFolderNodes(s.database, s.countryCode, nodes, &why); r != BookRead::Ok) {
    reportBookRead(startup_.messages, r, why);
    return;
  }
  if (nodes.empty()) return;  // a country without folders keeps its tree
  c_.tree->clear();
  nodeItems_.clear();
  for (const FolderNode& n : nodes) {
    auto* item = n.parent < 0 ? new QTreeWidgetItem(c_.tree) : new QTreeWidgetItem(nodeItems_[static_cast<size_t>(n.parent)]);
    item->setText(0, QString::fromStdString(n.text));
    item->setData(0, kImageKeyRole, QString::fromStdString(n.image));
    item->setData(0, kFolderIdRole, n.folderId);
    nodeItems_.push_back(item);
  }
  nodes_ = std::move(nodes);
  for (int i : expandedNodes_)
    if (QTreeWidgetItem* item = folderItem(static_cast<size_t>(i))) item->setExpanded(true);
}

void PhoneBookTree::showFolder(int32_t folderId, bool groupFailureSilent) {
  const DispatcherSettings& s = startup_.settings;
  bool handled = false;
  std::string why;
  const BookRead r = listFolder(s.database, folderId, s.nameSortColumn, panel_.phonebook(), handled, &why);
  if (r != BookRead::Ok && !(groupFailureSilent && isGroup(folderId) && r == BookRead::Missing))
    reportBookRead(startup_.messages, r, why);
  c_.phonebookView->refresh();
}

void PhoneBookTree::refreshPhoneBook() {
  const DispatcherSettings& s = startup_.settings;
  if (importOnRefresh_) importDevicePhoneBook(s, panel_.options().getDevPhone, startup_.messages);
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
  if (selected) c_.tree->setCurrentItem(selected);
  // The lists of the folder shown before, whichever node is selected now;
  // before the first folder click that is every entry, as at start-up.
  if (currentFolderId_ == 0) {
    panel_.phonebook().clear();
    fillPhoneBookList();
  } else {
    showFolder(currentFolderId_, true);
  }
  if (currentFolderId_ > 100 && currentFolderId_ < 202) markOpen(c_.tree->currentItem());
}

PhoneBookTree::DatabaseStamp PhoneBookTree::databaseStamp() const {
  const std::string& database = startup_.settings.database;
  return {documentStamp(database), documentStamp(database + "-wal")};
}

void PhoneBookTree::refreshWithImport() {
  importOnRefresh_ = true;
  refreshPhoneBook();
}

void PhoneBookTree::markDatabaseRead() { readStamp_ = databaseStamp(); }

void PhoneBookTree::followDatabase() {
  if (panel_.loadingPanel()) return;
  const DatabaseStamp now = databaseStamp();
  if (now == readStamp_) return;
  readStamp_ = now;
  panel_.cover().refillCoverSheetList();
  importOnRefresh_ = false;
  refreshPhoneBook();
  panel_.clearPhonebookSelection();
  panel_.updateMoveButtons();
}

void PhoneBookTree::nodeClicked(QTreeWidgetItem* node) {
  if (!node) return;
  lastNodeText_ = node->text(0).toStdString();
  c_.listView2->setEnabled(true);
  c_.listView2->setBackgroundRole(QPalette::Base);
  panel_.clearPhonebookSelection();
  panel_.clearRecipientSelection();
  panel_.clearMailListSelection();
  // The folder id comes with the node: two folders of one name stay apart.
  currentFolderId_ = clickedFolderId_ = node->data(0, kFolderIdRole).toInt();
  if (currentFolderId_ == kGroupRoot) {
    panel_.phonebook().clear();
    c_.phonebookView->refresh();
    c_.listView2->setEnabled(false);
    c_.listView2->setBackgroundRole(QPalette::Button);
  } else {
    showFolder(currentFolderId_, true);
    if (currentFolderId_ != kBookRoot) {
      importOnRefresh_ = false;
      if (refreshOnNodeClick_) refreshPhoneBook();
      panel_.clearPhonebookSelection();
    }
  }
  if (currentFolderId_ > 100 && currentFolderId_ < 202) markOpen(c_.tree->currentItem());
  refreshOnNodeClick_ = true;
}

void PhoneBookTree::treeRightPress(int y) {
  markOpen(nullptr);
  // The node on the pressed row, wherever along it the press was.
  QTreeWidgetItem* hit = nullptr;
  for (int x = 0; x < c_.tree->viewport()->width() && !hit; ++x) hit = c_.tree->itemAt(x, y);
  rightPressed_ = hit;
  if (hit) currentFolderId_ = clickedFolderId_ = hit->data(0, kFolderIdRole).toInt();
  refreshOnNodeClick_ = false;
  if (currentFolderId_ > 100 && currentFolderId_ < 202) markOpen(c_.tree->currentItem());
}

void PhoneBookTree::treeRightRelease(const QPoint& global) {
  // The click on the pressed node, without its refresh.
  if (rightPressed_) {
    c_.tree->setCurrentItem(rightPressed_);
    nodeClicked(rightPressed_);
  }
  rightPressed_ = nullptr;
  if (!isGroup(clickedFolderId_)) return;
  int64_t members = 0;
  if (groupMemberCount(startup_.settings.database, currentFolderId_, members) != BookRead::Ok) return;
  groupHasMembers_ = members > 0;
  panel_.trackPopupMenu({{.command = panel::kMenu66, .text = startup_.labels.get("MenuPop11")}}, global);
}

void PhoneBookTree::addGroupMembers() {
  if (isGroup(clickedFolderId_)) {
    const RecipientList::GroupAdd added = panel_.recipients().addGroup(startup_.settings.database, currentFolderId_);
    c_.recipientView->refresh();
    if (added == RecipientList::GroupAdd::Missing) return;
    // The count follows also an add that stopped at the full list.
    panel_.setCount();
    if (added != RecipientList::GroupAdd::Done) return;
  }
  panel_.clearPhonebookSelection();
  panel_.clearRecipientSelection();
  panel_.updateMoveButtons();
}

void PhoneBookTree::bookRightRelease(const QPoint& at, const QPoint& global) {
  rightClick_ = at;
  const int dpi = panel_.logicalDpiX();
  const double left = global.x() * 1440.0 / dpi + 500, top = global.y() * 1440.0 / dpi + 1000;
  if (panel_.phonebook().empty() || !c_.listView2->currentItem()) return;
  if (const size_t row = panel_.phonebook().firstSelected(); row < panel_.phonebook().size())
    personalEntryId_ = std::strtoll(panel_.phonebook().hidden(row, kColEntryId).c_str(), nullptr, 10);
  entryView_ = std::make_unique<EntryView>(startup_.settings.database, personalEntryId_, startup_.messages, &panel_);
  entryView_->placeAt(left, top);
  entryView_->show();
}

void PhoneBookTree::bookMouseMove(const QPoint& at) {
  // A move along a line through the release point keeps the view open.
  if (entryView_ && at.x() != rightClick_.x() && at.y() != rightClick_.y()) entryView_.reset();
}

bool PhoneBookTree::bookEvent(QObject* watched, QEvent* e) {
  const auto* m = static_cast<QMouseEvent*>(e);
  if (watched == c_.tree->viewport()) {
    if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::RightButton) treeRightPress(m->position().toPoint().y());
    else if (e->type() == QEvent::MouseButtonRelease && m->button() == Qt::RightButton)
      treeRightRelease(m->globalPosition().toPoint());
    return false;
  }
  if (watched == c_.listView2->viewport()) {
    if (e->type() == QEvent::MouseButtonRelease && m->button() == Qt::RightButton)
      bookRightRelease(m->position().toPoint(), m->globalPosition().toPoint());
    else if (e->type() == QEvent::MouseMove)
      bookMouseMove(m->position().toPoint());
  }
  return false;
}

void PhoneBookTree::tabShown(bool again) {
  if (again) {
    importOnRefresh_ = false;
    refreshPhoneBook();
  } else {
    followDatabase();  // the phone book as another program may have left it
  }
}

}  // namespace dispatcher
