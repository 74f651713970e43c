// The bookmark tree's nodes: lazy building behind dummy children, the
// owner's operations on single items, the rebuild of a record that keeps
// what was open, and the clicks that ask the owner to show a bookmark.
#include "bm_tree_ctrl.h"

#include <plat/ui/window_handle.h>
#include <zelmain/app.h>
#include <zelmain/bm_tree.h>
#include <zelmain/messages.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <cstring>
#include <string>
#include <vector>

#include "companion_library.h"
#include "tree_item_iter.h"

namespace zelmain {

namespace {

// Nodes are plain QTreeWidgetItems, so all per-node state lives under these roles: the bookmark's
// address, the dummy mark, the picture index and whether the node was ever expanded.
constexpr int kItemRole = Qt::UserRole, kDummyRole = Qt::UserRole + 1, kImageRole = Qt::UserRole + 2,
              kOnceRole = Qt::UserRole + 3;

// The node pictures: a closed book, an open book, a page.
const QIcon& nodeIcon(int image) {
  // Built on the first call rather than at load time, because a QPixmap needs the running GUI
  // application. The index is not range-checked, so callers pass only 0, 1 or 2.
  static const std::vector<QIcon> icons = [] {
    std::vector<QIcon> out;
    for (int i = 0; i < 3; ++i) {
      QPixmap p(16, 16);
      p.fill(Qt::transparent);
      QPainter g(&p);
      g.setPen(Qt::black);
      g.setBrush(i == 2 ? QColor(Qt::white) : QColor(200, 160, 60));
      if (i == 0) g.drawRect(3, 2, 9, 12);
      if (i == 1) g.drawPolygon(QPolygon({QPoint(1, 4), QPoint(8, 6), QPoint(15, 4), QPoint(15, 13), QPoint(8, 14),
                                          QPoint(1, 13)}));
      if (i == 2) g.drawRect(4, 1, 8, 13);
      out.emplace_back(p);
    }
    return out;
  }();
  return icons[size_t(image)];
}

}  // namespace

CZelBookmarkTreeCtrl::CZelBookmarkTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFocusPolicy(Qt::StrongFocus);
  // Qt emits these signals for setExpanded() as well as for the user's clicks, and delivers them
  // before setExpanded() returns. The code below relies on that: after setExpanded(true) a node's
  // children are already built.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* n) { OnExpanded(n); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* n) { OnCollapsed(n); });
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* now, QTreeWidgetItem*) { OnSelectionChanged(now); });
}

CZelBookmarkTreeCtrl::~CZelBookmarkTreeCtrl() {
  rebuilding_ = true;
  DeleteAll();
}

// A dummy carries no address, so it yields null just as a null node does.
ZelBkItem* CZelBookmarkTreeCtrl::ItemOf(const QTreeWidgetItem* node) {
  return node ? reinterpret_cast<ZelBkItem*>(node->data(0, kItemRole).toULongLong()) : nullptr;
}
bool CZelBookmarkTreeCtrl::IsDummy(const QTreeWidgetItem* node) { return node && node->data(0, kDummyRole).toBool(); }
int CZelBookmarkTreeCtrl::ImageOf(const QTreeWidgetItem* node) { return node ? node->data(0, kImageRole).toInt() : -1; }
bool CZelBookmarkTreeCtrl::ExpandedOnce(const QTreeWidgetItem* node) {
  return node && node->data(0, kOnceRole).toBool();
}

// The parent widget is the surrounding CZelBookmarkTree, whose OnMessage passes these notices on
// to its own parent. Without a window handle the notice is dropped.
void CZelBookmarkTreeCtrl::Notify(uint32_t message, int64_t lParam) {
  if (const plat::message::HWND to = plat::ui::handleOf(parentWidget()))
    plat::message::sendMessage(to, message, 0, lParam);
}

void CZelBookmarkTreeCtrl::SetImage(QTreeWidgetItem* node, int image) {
  node->setData(0, kImageRole, image);
  node->setIcon(0, nodeIcon(image));
}

// dummies_ counts the dummies now in the tree, so each path that removes one has to lower it:
// DeleteDummies, DropSubtree and DeleteAll.
void CZelBookmarkTreeCtrl::AddDummy(QTreeWidgetItem* node) {
  auto* d = new QTreeWidgetItem;
  d->setData(0, kDummyRole, true);
  node->addChild(d);
  ++dummies_;
}

void CZelBookmarkTreeCtrl::DeleteDummies(QTreeWidgetItem* node) {
  if (!node) return;
  // Runs backwards because takeChild() shifts the later children down; it only detaches the child,
  // hence the delete.
  for (int i = node->childCount() - 1; i >= 0; --i)
    if (IsDummy(node->child(i))) {
      delete node->takeChild(i);
      --dummies_;
    }
}

bool CZelBookmarkTreeCtrl::HasRealChild(const QTreeWidgetItem* node) const {
  for (int i = 0; i < node->childCount(); ++i)
    if (!IsDummy(node->child(i))) return true;
  return false;
}

// Makes the node for an item directly behind the sibling `after`, or in first place when that is
// null: behind a sibling at index 2 it gets index 3. `after` has to be a child of the same parent.
// A title that can't be read leaves the text empty but still gives a node.
QTreeWidgetItem* CZelBookmarkTreeCtrl::InsertNode(QTreeWidgetItem* parent, QTreeWidgetItem* after, ZelBkItem* item) {
  const BookmarkLibrary& lib = bookmarkLibrary();
  if (!item) return nullptr;
  std::string title(kTitleBuffer, '\0');
  if (!lib.title || lib.title(item, title.data())) title.clear();
  title.resize(std::strlen(title.c_str()));
  ZelBkInfo* children = nullptr;
  const bool hasChildren = lib.childInfo && lib.childInfo(item, &children) == 0 && children;
  auto* node = new QTreeWidgetItem;
  node->setText(0, QString::fromUtf8(title.c_str()));
  node->setData(0, kItemRole, qulonglong(reinterpret_cast<uintptr_t>(item)));
  SetImage(node, hasChildren ? 0 : 2);
  // Set explicitly because even a leaf receives a dummy child below, and Qt's default policy would
  // draw an expand button for it.
  node->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicator);
  if (parent) {
    parent->insertChild(after ? parent->indexOfChild(after) + 1 : 0, node);
  } else {
    insertTopLevelItem(after ? indexOfTopLevelItem(after) + 1 : 0, node);
  }
  // The parent now has a real child, so its placeholder goes; this accepts the null parent of a
  // top-level node.
  DeleteDummies(parent);
  AddDummy(node);
  return node;
}

void CZelBookmarkTreeCtrl::DropSubtree(QTreeWidgetItem* node) {
  // The dummies below it go with it.
  std::vector<QTreeWidgetItem*> below{node};
  // The vector grows while it is walked, so it is indexed rather than iterated. Counting comes
  // before the delete, which frees the whole subtree at once.
  for (size_t i = 0; i < below.size(); ++i)
    for (int k = 0; k < below[i]->childCount(); ++k) below.push_back(below[i]->child(k));
  for (QTreeWidgetItem* n : below)
    if (IsDummy(n)) --dummies_;
  delete node;
}

void CZelBookmarkTreeCtrl::DeleteNode(QTreeWidgetItem* node) {
  QTreeWidgetItem* parent = node->parent();
  DropSubtree(node);
  // A parent that lost its last child gets a dummy back and is closed, so a childless node again
  // holds exactly one placeholder. Callers follow with UpdateParent to correct its picture and
  // button.
  if (parent && parent->childCount() == 0) {
    AddDummy(parent);
    parent->setExpanded(false);
  }
}

void CZelBookmarkTreeCtrl::DeleteAll() {
  clear();
  dummies_ = 0;
}

void CZelBookmarkTreeCtrl::UpdateParent(QTreeWidgetItem* parent) {
  if (!parent) return;
  if (HasRealChild(parent)) {
    parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    SetImage(parent, parent->isExpanded() ? 1 : 0);
  } else {
    parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    SetImage(parent, 2);
  }
}

// Builds only the top level; deeper levels wait for their first expansion. A null image or a
// failing library call leaves the tree empty and still returns 0. rebuilding_ keeps selection
// changes during the exchange from reaching the owner.
int CZelBookmarkTreeCtrl::SetImage(ZelImgHandle* image) {
  const BookmarkLibrary& lib = bookmarkLibrary();
  rebuilding_ = true;
  DeleteAll();
  image_ = image;
  ZelBkInfo* root = nullptr;
  int32_t count = 0;
  if (image && lib.root && lib.root(image, &root) == 0 && root && lib.count && lib.count(root, &count) == 0) {
    QTreeWidgetItem* last = nullptr;
    // Library positions start at 1. `last` moves only when a node was made, so a skipped item does
    // not disturb the order of the rest.
    for (int32_t n = 1; n <= count; ++n) {
      ZelBkItem* item = nullptr;
      if (lib.child(root, n, &item) == 0 && item)
        if (QTreeWidgetItem* node = InsertNode(nullptr, last, item)) last = node;
    }
  }
  rebuilding_ = false;
  return 0;
}

void CZelBookmarkTreeCtrl::BuildChildren(QTreeWidgetItem* node) {
  const BookmarkLibrary& lib = bookmarkLibrary();
  ZelBkInfo* children = nullptr;
  int32_t count = 0;
  ZelBkItem* item = ItemOf(node);
  if (!item || !lib.childInfo || lib.childInfo(item, &children) || !children || lib.count(children, &count)) return;
  QTreeWidgetItem* last = nullptr;
  for (int i = 0; i < node->childCount(); ++i)
    if (!IsDummy(node->child(i))) last = node->child(i);
  for (int32_t n = 1; n <= count; ++n) {
    ZelBkItem* child = nullptr;
    if (lib.child(children, n, &child) || !child) continue;
    // Outside a rebuild the replay does nothing. During one it expands the new node, which comes
    // back here through OnExpanded, so the open branches are restored level by level.
    if (QTreeWidgetItem* made = InsertNode(node, last, child)) {
      last = made;
      ReplayExpansion(made);
    }
  }
}

// During a rebuild a node that had been opened is opened again (which
// builds its children) and closed unless it was open.
void CZelBookmarkTreeCtrl::ReplayExpansion(QTreeWidgetItem* node) {
  if (!states_) return;
  auto at = states_->find(ItemOf(node));
  // The pair is {open now, opened at some time}. With {false, true} the node is opened to build
  // its children and closed again; with no entry it stays unbuilt.
  if (at == states_->end() || !at->second.second) return;
  node->setExpanded(true);
  if (!at->second.first) node->setExpanded(false);
}

void CZelBookmarkTreeCtrl::OnExpanded(QTreeWidgetItem* node) {
  if (IsDummy(node)) return;
  SetImage(node, 1);
  // The children are read from the library on the first expansion only; later ones show the nodes
  // already there.
  if (!ExpandedOnce(node)) {
    node->setData(0, kOnceRole, true);
    BuildChildren(node);
  }
  if (HasRealChild(node)) {
    DeleteDummies(node);
    return;
  }
  // Nothing below it: the expansion is refused.
  if (node->childCount() == 0) AddDummy(node);
  // Closing emits itemCollapsed, but OnCollapsed ignores a node without real children, so the page
  // picture set below stays.
  node->setExpanded(false);
  node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  SetImage(node, 2);
}

void CZelBookmarkTreeCtrl::OnCollapsed(QTreeWidgetItem* node) {
  if (!IsDummy(node) && HasRealChild(node)) SetImage(node, 0);
}

void CZelBookmarkTreeCtrl::OnSelectionChanged(QTreeWidgetItem* now) {
  // Programmatic changes during a rebuild or move, a cleared selection and placeholders are not
  // choices the owner should act on.
  if (rebuilding_ || !now || IsDummy(now)) return;
  Notify(zelmsg::BookmarkChosen, int64_t(reinterpret_cast<intptr_t>(ItemOf(now))));
}

QTreeWidgetItem* CZelBookmarkTreeCtrl::FindWalking(ZelBkItem* item, const QTreeWidgetItem* except) {
  // From the root: a walk started lower would also cover the later siblings.
  CZelTreeItemIter walk(this);
  for (walk.Start(); !walk.IsEnd(); walk.Next()) {
    QTreeWidgetItem* n = walk.GetItem();
    // `except` matters during a move, when the old and the new node carry the same item for a
    // while.
    if (n != except && !IsDummy(n) && ItemOf(n) == item) return n;
  }
  return nullptr;
}

QTreeWidgetItem* CZelBookmarkTreeCtrl::FindNode(ZelBkItem* item, const QTreeWidgetItem* except) {
  if (!item) return nullptr;
  // Nodes already built are found without opening anything. Otherwise the parent is looked up the
  // same way, recursively up to the nearest ancestor with a node, and each level is expanded on
  // the way back. For an item on level 3 with only level 1 built, level 1 is opened, then level 2.
  // A top-level item has no parent, which ends the recursion with null.
  if (QTreeWidgetItem* n = FindWalking(item, except)) return n;
  const BookmarkLibrary& lib = bookmarkLibrary();
  ZelBkInfo* holder = nullptr;
  ZelBkItem* parent = nullptr;
  if (!lib.parentInfo || lib.parentInfo(item, &holder) || !holder || lib.parentItem(holder, &parent) || !parent)
    return nullptr;
  QTreeWidgetItem* parentNode = FindNode(parent);
  if (!parentNode) return nullptr;
  // Expanding builds the children synchronously, so the loop below can already see them.
  parentNode->setExpanded(true);
  for (int i = 0; i < parentNode->childCount(); ++i)
    if (parentNode->child(i) != except && ItemOf(parentNode->child(i)) == item) return parentNode->child(i);
  return nullptr;
}

void CZelBookmarkTreeCtrl::SelectAndShow(QTreeWidgetItem* node) {
  if (!node) {
    setCurrentItem(nullptr);
    clearSelection();
    return;
  }
  const QRect view = viewport()->rect();
  if (!view.contains(visualItemRect(node))) {
    // As many ancestors as fit are shown above it.
    for (QTreeWidgetItem* a = node->parent(); a; a = a->parent()) {
      // The position is remembered so that the step which pushes the node out of view can be taken
      // back.
      const int before = verticalScrollBar()->value();
      scrollToItem(a, QAbstractItemView::PositionAtTop);
      if (!view.contains(visualItemRect(node))) {
        verticalScrollBar()->setValue(before);
        break;
      }
    }
  }
  // Making the node current sends BookmarkChosen through OnSelectionChanged unless rebuilding_ is
  // set: Operate's move clears the flag first and so announces the node, while Rebuild sets it and
  // stays silent.
  setCurrentItem(node);
  scrollToItem(node);
}

// A node for a new item in its place: under its parent's node after the
// node of the item before it.  A parent node never opened is only opened,
// which builds all its children, the new one among them.
QTreeWidgetItem* CZelBookmarkTreeCtrl::InsertInPlace(ZelBkItem* item) {
  const BookmarkLibrary& lib = bookmarkLibrary();
  ZelBkInfo* holder = nullptr;
  ZelBkItem* parent = nullptr;
  if (!lib.parentInfo || lib.parentInfo(item, &holder) || !holder) return nullptr;
  lib.parentItem(holder, &parent);
  ZelBkItem* previous = nullptr;
  int32_t count = 0;
  lib.count(holder, &count);
  // Leaves `previous` at the item just before the new one: for A, B, C and item C it is B, for
  // item A it stays null and the node goes first.
  for (int32_t n = 1; n <= count; ++n) {
    ZelBkItem* at = nullptr;
    if (lib.child(holder, n, &at) == 0 && at == item) break;
    previous = at;
  }
  QTreeWidgetItem* parentNode = nullptr;
  if (parent) {
    parentNode = FindWalking(parent, nullptr);
    if (!parentNode) return nullptr;
    // Null here does not mean failure: the expansion has created the node along with its siblings,
    // and inserting another would double it. A caller that needs the node looks it up afterwards,
    // as the move in Operate does.
    if (!ExpandedOnce(parentNode)) {
      parentNode->setExpanded(true);
      return nullptr;
    }
  }
  QTreeWidgetItem* after = nullptr;
  if (previous) {
    const int n = parentNode ? parentNode->childCount() : topLevelItemCount();
    for (int i = 0; i < n && !after; ++i) {
      QTreeWidgetItem* c = parentNode ? parentNode->child(i) : topLevelItem(i);
      if (ItemOf(c) == previous) after = c;
    }
  }
  QTreeWidgetItem* node = InsertNode(parentNode, after, item);
  UpdateParent(parentNode);
  return node;
}

// Applies one change already made in the bookmark data to the nodes. An item without a node is no
// error and gives 0; only an unknown operation gives -1.
int64_t CZelBookmarkTreeCtrl::Operate(uint64_t operation, ZelBkItem* item) {
  const BookmarkLibrary& lib = bookmarkLibrary();
  switch (operation) {
    case zelbmtree::Retitle: {
      QTreeWidgetItem* node = FindWalking(item, nullptr);
      std::string title(kTitleBuffer, '\0');
      if (node && lib.title && lib.title(item, title.data()) == 0) node->setText(0, QString::fromUtf8(title.c_str()));
      return 0;
    }
    case zelbmtree::Insert: InsertInPlace(item); return 0;
    case zelbmtree::Delete: {
      QTreeWidgetItem* node = FindWalking(item, nullptr);
      if (!node) return 0;
      // Read before DeleteNode, which frees the node.
      QTreeWidgetItem* parent = node->parent();
      DeleteNode(node);
      UpdateParent(parent);
      return 0;
    }
    // The new node is made while the old one still exists, because the old one is the only record
    // of which branches were open. Only after CopyExpansion may it be deleted.
    case zelbmtree::Move: {
      rebuilding_ = true;
      QTreeWidgetItem* old = FindWalking(item, nullptr);
      QTreeWidgetItem* oldParent = old ? old->parent() : nullptr;
      QTreeWidgetItem* made = InsertInPlace(item);
      // InsertInPlace gives null when it merely opened the new parent; `old` is excluded since it
      // carries the same item and would be found first.
      if (!made) made = FindNode(item, old);
      // With no current node, deleting the old one can't make Qt pick a neighbour as current.
      setCurrentItem(nullptr);
      if (old && made) CopyExpansion(old, made);
      QTreeWidgetItem* newParent = made ? made->parent() : nullptr;
      if (old) DeleteNode(old);
      UpdateParent(oldParent);
      UpdateParent(newParent);
      rebuilding_ = false;
      SelectAndShow(made);
      return 0;
    }
    case zelbmtree::Expand:
      if (QTreeWidgetItem* node = FindNode(item)) node->setExpanded(true);
      return 0;
    default: return -1;
  }
}

void CZelBookmarkTreeCtrl::CopyExpansion(QTreeWidgetItem* from, QTreeWidgetItem* to) {
  // A closed node ends the copy for its branch. Below an open one, expanding `to` builds its
  // children first, and then the two child lists are paired by position, not by item.
  if (!from->isExpanded()) return;
  to->setExpanded(true);
  int j = 0;
  for (int i = 0; i < from->childCount() && j < to->childCount(); ++i, ++j) {
    if (IsDummy(from->child(i))) continue;
    CopyExpansion(from->child(i), to->child(j));
  }
}

// Opens ancestors as needed. If this changes the current node the owner also receives
// BookmarkChosen; selecting the node that is already current sends nothing.
int64_t CZelBookmarkTreeCtrl::SelectItem(ZelBkItem* item) {
  QTreeWidgetItem* node = FindNode(item);
  if (!node) return -1;
  SelectAndShow(node);
  return 0;
}

int64_t CZelBookmarkTreeCtrl::Rebuild(ZelBkInfo* record) {
  const BookmarkLibrary& lib = bookmarkLibrary();
  if (!record) return -1;
  rebuilding_ = true;
  // Selection, open branches and scroll position are kept by item address, because the nodes
  // themselves are deleted below.
  ZelBkItem* selected = ItemOf(currentItem());
  std::map<ZelBkItem*, std::pair<bool, bool>> states;
  CZelTreeItemIter walk(this);
  for (walk.Start(); !walk.IsEnd(); walk.Next()) {
    QTreeWidgetItem* n = walk.GetItem();
    if (!IsDummy(n) && (n->isExpanded() || ExpandedOnce(n))) states[ItemOf(n)] = {n->isExpanded(), ExpandedOnce(n)};
  }
  ZelBkItem* firstVisible = ItemOf(itemAt(0, 0));
  setCurrentItem(nullptr);
  ZelBkItem* owner = nullptr;
  lib.parentItem(record, &owner);
  QTreeWidgetItem* ownerNode = owner ? FindWalking(owner, nullptr) : nullptr;
  // An owner without a node has no built children to replace; they are read when it is first
  // expanded.
  if (owner && !ownerNode) {
    rebuilding_ = false;
    return 0;
  }
  if (ownerNode) {
    DeleteDummies(ownerNode);
    // takeChildren() detaches the nodes without freeing them; DropSubtree frees each one and
    // corrects the dummy count.
    for (QTreeWidgetItem* c : ownerNode->takeChildren()) DropSubtree(c);
  } else {
    DeleteAll();
  }
  // Points at a local map, so it has to be null again before this method returns.
  states_ = &states;
  int32_t count = 0;
  lib.count(record, &count);
  QTreeWidgetItem* last = nullptr;
  for (int32_t n = 1; n <= count; ++n) {
    ZelBkItem* item = nullptr;
    if (lib.child(record, n, &item) || !item) continue;
    if (QTreeWidgetItem* made = InsertNode(ownerNode, last, item)) {
      last = made;
      ReplayExpansion(made);
    }
  }
  if (ownerNode) {
    if (ownerNode->childCount() == 0) AddDummy(ownerNode);
    UpdateParent(ownerNode);
  }
  states_ = nullptr;
  // The scroll position comes back first, so that SelectAndShow scrolls further only if the
  // selected node is out of view. FindWalking opens nothing, while FindNode may open ancestors to
  // reach the selection.
  if (QTreeWidgetItem* top = FindWalking(firstVisible, nullptr)) scrollToItem(top, QAbstractItemView::PositionAtTop);
  QTreeWidgetItem* again = FindNode(selected);
  rebuilding_ = false;
  if (again) {
    rebuilding_ = true;
    SelectAndShow(again);
    rebuilding_ = false;
  }
  return 0;
}

bool CZelBookmarkTreeCtrl::CurrentItem(ZelBkItem*& item) const {
  item = nullptr;
  if (topLevelItemCount() == 0) return false;
  QTreeWidgetItem* c = currentItem();
  // Qt can keep a current node that is not selected, and that one does not count.
  item = c && c->isSelected() && !IsDummy(c) ? ItemOf(c) : nullptr;
  return true;
}

QFont CZelBookmarkTreeCtrl::FontOf(const plat::gfx::fonts::LogFontA& font) {
  QFont f(QString::fromLatin1(font.lfFaceName));
  // A LOGFONT height may be negative, and both signs are taken as pixels: -13 with weight 700
  // gives a bold 13-pixel font. Height 0 keeps Qt's default size.
  if (font.lfHeight) f.setPixelSize(std::abs(font.lfHeight));
  f.setBold(font.lfWeight >= 700);
  f.setItalic(font.lfItalic != 0);
  return f;
}

bool CZelBookmarkTreeCtrl::SetLogFont(const plat::gfx::fonts::LogFontA& font) {
  if (font.lfFaceName[0] == '\0' && font.lfHeight == 0) return false;
  if (isVisible()) {
    // Drops a font still waiting from a hidden phase, which would otherwise replace this one at
    // the next show.
    pendingFont_.reset();
    setFont(FontOf(font));
  } else {
    pendingFont_ = FontOf(font);
  }
  return true;
}

void CZelBookmarkTreeCtrl::showEvent(QShowEvent* e) {
  if (pendingFont_) {
    setFont(*pendingFont_);
    pendingFont_.reset();
  }
  QTreeWidget::showEvent(e);
}

void CZelBookmarkTreeCtrl::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  QTreeWidgetItem* hit = itemAt(e->position().toPoint());
  QTreeWidgetItem* selected = currentItem() && currentItem()->isSelected() ? currentItem() : nullptr;
  const int64_t item = int64_t(reinterpret_cast<intptr_t>(ItemOf(selected)));
  if (e->button() == Qt::LeftButton) {
    // Clicking the selected node again shows its bookmark again.
    const bool onLabel = hit && visualItemRect(hit).contains(e->position().toPoint()) &&
                         e->position().x() >= visualItemRect(hit).left();
    // Qt reports no change when the current node is clicked again, so the notice is sent by hand.
    // The label test leaves clicks on the expand button, which lies left of the item's rectangle,
    // to the base class.
    if (hit && hit == selected && onLabel && !IsDummy(hit)) {
      Notify(zelmsg::BookmarkChosen, item);
      return;
    }
    QTreeWidget::mousePressEvent(e);
    return;
  }
  if (e->button() == Qt::RightButton) {
    if (hit && hit == selected) {
      Notify(zelmsg::BookmarkChosen, item);
      Notify(zelmsg::ContextMenu, zelmsg::BookmarkTreeMenu);
      return;
    }
    // Selecting the node sends BookmarkChosen through the signal, so the owner knows the bookmark
    // before it is asked for the menu, as in the branch above. A click on empty space asks for the
    // menu alone.
    if (hit) setCurrentItem(hit);
    Notify(zelmsg::ContextMenu, zelmsg::BookmarkTreeMenu);
  }
  QTreeWidget::mousePressEvent(e);
}

// ---- the window

CZelBookmarkTree* bmTreeOf(QWidget* w) { return dynamic_cast<CZelBookmarkTree*>(w); }

CZelBookmarkTree::CZelBookmarkTree(QWidget* parent) : QWidget(parent) {
  if (const QCursor* c = CZelMainApp::GetCursorHandle(0)) setCursor(*c);
  // Attached before the control exists, since the control's notices are sent to this window's
  // handle.
  plat::ui::attachWindowHandle(this, "ZelBookmarkTree",
                               [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t l) { return OnMessage(m, w, l); });
  ctrl_ = new CZelBookmarkTreeCtrl(this);
  ctrl_->setGeometry(rect());
  ctrl_->show();
}

CZelBookmarkTree::~CZelBookmarkTree() {
  // Detached first so that no message can reach OnMessage once ctrl_ is gone.
  plat::ui::detachWindowHandle(this);
  delete ctrl_;
}

void CZelBookmarkTree::resizeEvent(QResizeEvent*) { ctrl_->setGeometry(rect()); }

// Bookmark pointers travel in lParam. Requests from the owner go down to the control and return
// its result; unknown messages return 0.
int64_t CZelBookmarkTree::OnMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
  const plat::message::HWND parent = plat::ui::handleOf(parentWidget());
  switch (message) {
    case zelmsg::BookmarkRebuild: return ctrl_->Rebuild(reinterpret_cast<ZelBkInfo*>(intptr_t(lParam)));
    case zelmsg::BookmarkOperation: return ctrl_->Operate(wParam, reinterpret_cast<ZelBkItem*>(intptr_t(lParam)));
    case zelmsg::BookmarkSelect: return ctrl_->SelectItem(reinterpret_cast<ZelBkItem*>(intptr_t(lParam)));
    // The control's notices go on to the owner.
    case zelmsg::BookmarkChosen:
    case zelmsg::ContextMenu: {
      // Stays the answer when there is no parent window to ask.
      int64_t result = -1;
      if (!parent) return result;
      plat::message::sendMessage(parent, message, message == zelmsg::ContextMenu ? 0 : wParam, lParam, &result);
      return result;
    }
    default: return 0;
  }
}

}  // namespace zelmain
