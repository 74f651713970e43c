// The tree item walker over a small tree, and the bookmark tree over
// stand-in bookmark records (every record call counted): lazy nodes behind
// dummy children, real clicks and keys, the owner's operations, selects and
// rebuilds, and bad input.
#include <plat/ui/window_handle.h>
#include <zelmain/bm_tree.h>
#include <zelmain/messages.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>

#include <cstring>
#include <deque>
#include <string>

#include "bm_tree_ctrl.h"
#include "companion_library.h"
#include "tree_item_iter.h"
#include "zelmain_test_support.h"

namespace bm_tree_test {

using zelmaintest::Host;
using zelmaintest::Notice;
using zelmaintest::press;
using zelmaintest::QtAppFirst;
using zelmaintest::release;
using zelmain::CZelBookmarkTreeCtrl;

TEST(TreeWalker, VisitsInPreOrderAndPastTheStartsSiblings) {
  QtAppFirst app;
  QTreeWidget tree;
  zelmain::CZelTreeItemIter empty(&tree);
  empty.Start();
  EXPECT_EQ(empty.IsEnd(), 1);
  auto* a = new QTreeWidgetItem(&tree, QStringList("A"));
  new QTreeWidgetItem(a, QStringList("A1"));
  new QTreeWidgetItem(a, QStringList("A2"));
  auto walk = [&](QTreeWidgetItem* from) {
    std::vector<std::string> out;
    zelmain::CZelTreeItemIter it(&tree);
    for (it.Start(from); !it.IsEnd(); it.Next()) out.push_back(it.GetItem()->text(0).toStdString());
    return out;
  };
  EXPECT_EQ(walk(nullptr), std::vector<std::string>({"A", "A1", "A2"}));
  new QTreeWidgetItem(&tree, QStringList("B"));
  struct Case {
    QTreeWidgetItem* from;
    std::vector<std::string> visited;
  };
  for (const Case& k : {Case{nullptr, {"A", "A1", "A2", "B"}},
                        // From A1 the walk goes on past A's subtree to B.
                        Case{a->child(0), {"A1", "A2", "B"}}, Case{a->child(1), {"A2"}},
                        Case{tree.topLevelItem(1), {"B"}}}) {
    EXPECT_EQ(walk(k.from), k.visited);
  }
}

// ---- stand-in bookmark records

struct Level;
struct Bk {
  std::string title;
  std::unique_ptr<Level> children;
  Level* in = nullptr;
};
struct Level {
  Bk* owner = nullptr;
  std::vector<Bk*> items;
};

class FakeBookmarks {
 public:
  FakeBookmarks() {
    current = this;
    saved_ = zelmain::exchangeBookmarkLibrary(zelmain::BookmarkLibrary{
        [](ZelImgHandle* image, ZelBkInfo** out) -> int32_t {
          ++current->calls["root"];
          *out = image == current->image() ? info(&current->root) : nullptr;
          return *out ? 0 : 901;
        },
        [](void* record, int32_t* count) -> int32_t {
          Level* l = static_cast<Level*>(record);
          ++current->calls[l == &current->root ? "rootCount" : "count"];
          *count = int32_t(l->items.size());
          return 0;
        },
        [](void* record, int32_t position, ZelBkItem** out) -> int32_t {
          Level* l = static_cast<Level*>(record);
          *out = position >= 1 && position <= int32_t(l->items.size()) ? item(l->items[size_t(position - 1)]) : nullptr;
          return *out ? 0 : 906;
        },
        [](ZelBkInfo* record, ZelBkItem** out) -> int32_t {
          Bk* owner = reinterpret_cast<Level*>(record)->owner;
          *out = item(owner);
          return owner ? 0 : 905;
        },
        [](ZelBkItem* i, ZelBkInfo** out) -> int32_t {
          Bk* b = bk(i);
          *out = b->children && !b->children->items.empty() ? info(b->children.get()) : nullptr;
          return *out ? 0 : 905;
        },
        [](ZelBkItem* i, ZelBkInfo** out) -> int32_t {
          *out = info(bk(i)->in);
          return 0;
        },
        [](ZelBkItem* i, char* out) -> int32_t {
          std::strcpy(out, bk(i)->title.c_str());
          return 0;
        }});
  }
  ~FakeBookmarks() {
    zelmain::exchangeBookmarkLibrary(saved_);
    current = nullptr;
  }
  ZelImgHandle* image() { return reinterpret_cast<ZelImgHandle*>(this); }
  static ZelBkItem* item(Bk* b) { return reinterpret_cast<ZelBkItem*>(b); }
  static Bk* bk(ZelBkItem* i) { return reinterpret_cast<Bk*>(i); }
  static ZelBkInfo* info(Level* l) { return reinterpret_cast<ZelBkInfo*>(l); }
  // A new item at the position (from 0) of the level of `parent` (the root for null).
  Bk* add(Bk* parent, const std::string& title, int at = -1) {
    Level* l = &root;
    if (parent) {
      if (!parent->children) parent->children = std::make_unique<Level>(Level{parent, {}});
      l = parent->children.get();
    }
    store_.push_back(std::make_unique<Bk>());
    Bk* b = store_.back().get();
    b->title = title;
    b->in = l;
    l->items.insert(at < 0 ? l->items.end() : l->items.begin() + at, b);
    return b;
  }
  void remove(Bk* b) { std::erase(b->in->items, b); }
  int count(const std::string& entry) { return calls[entry]; }

  Level root;
  std::map<std::string, int> calls;
  static FakeBookmarks* current;

 private:
  std::deque<std::unique_ptr<Bk>> store_;
  zelmain::BookmarkLibrary saved_;
};
FakeBookmarks* FakeBookmarks::current = nullptr;

class BmTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ch1 = bks.add(nullptr, "Chapter 1");
    s1 = bks.add(ch1, "Section 1.1");
    s2 = bks.add(ch1, "Section 1.2");
    t1 = bks.add(s2, "Topic 1.2.1");
    ch2 = bks.add(nullptr, "Chapter 2");
    ch3 = bks.add(nullptr, "Chapter 3");
    u1 = bks.add(ch3, "Section 3.1");
    const RECT r{0, 0, 300, 400};
    made = ZelBmTreeCreateWnd(host.handle(), &r, 0);
    ASSERT_NE(made, nullptr);
    tree = zelmain::bmTreeOf(made)->Ctrl();
    ASSERT_EQ(ZelBmTreeSetImageHandle(made, bks.image()), 0);
    host.clear();
  }
  void TearDown() override { delete made; }
  QTreeWidgetItem* node(Bk* b) const {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if (CZelBookmarkTreeCtrl::ItemOf(*it) == FakeBookmarks::item(b)) return *it;
    return nullptr;
  }
  std::vector<std::string> texts(QTreeWidgetItem* parent) const {
    std::vector<std::string> out;
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
      QTreeWidgetItem* c = parent ? parent->child(i) : tree->topLevelItem(i);
      out.push_back(CZelBookmarkTreeCtrl::IsDummy(c) ? "(dummy)" : c->text(0).toStdString());
    }
    return out;
  }
  void clickNode(Bk* b, Qt::MouseButton button = Qt::LeftButton) {
    const QRect r = tree->visualItemRect(node(b));
    press(tree->viewport(), QPoint(r.left() + 10, r.center().y()), {}, button);
    release(tree->viewport(), QPoint(r.left() + 10, r.center().y()), {}, button);
  }
  void key(int k) {
    QKeyEvent p(QEvent::KeyPress, k, Qt::NoModifier), r(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(tree, &p);
    QApplication::sendEvent(tree, &r);
  }
  int64_t send(uint32_t message, uint64_t w, const void* l) {
    int64_t result = 0;
    plat::message::sendMessage(ZelBmTreeGetHwnd(made), message, w, int64_t(reinterpret_cast<intptr_t>(l)), &result);
    return result;
  }
  std::vector<int64_t> chosen() const {
    std::vector<int64_t> out;
    for (const Notice& n : host.of(zelmsg::BookmarkChosen)) out.push_back(n.lParam);
    return out;
  }
  static int64_t id(Bk* b) { return int64_t(reinterpret_cast<intptr_t>(b)); }
  Host host{320, 420};
  FakeBookmarks bks;
  Bk *ch1, *s1, *s2, *t1, *ch2, *ch3, *u1;
  QWidget* made = nullptr;
  CZelBookmarkTreeCtrl* tree = nullptr;
};

TEST_F(BmTree, TopLevelFirstChildrenOnExpansion) {
  EXPECT_EQ(texts(nullptr), std::vector<std::string>({"Chapter 1", "Chapter 2", "Chapter 3"}));
  EXPECT_EQ(texts(node(ch1)), std::vector<std::string>{"(dummy)"});
  EXPECT_EQ(tree->DummyCount(), 3);
  EXPECT_EQ(bks.count("count"), 0);  // no child record read yet
  EXPECT_EQ(CZelBookmarkTreeCtrl::ImageOf(node(ch1)), 0);
  EXPECT_EQ(CZelBookmarkTreeCtrl::ImageOf(node(ch2)), 2);
  ZelBkItem* current = reinterpret_cast<ZelBkItem*>(1);
  EXPECT_EQ(ZelBmTreeGetCurrentBkItem(made, &current), 0);
  EXPECT_EQ(current, nullptr);
  // A click selects and asks for the bookmark; Right expands and builds the children.
  clickNode(ch1);
  EXPECT_EQ(chosen(), std::vector<int64_t>{id(ch1)});
  key(Qt::Key_Right);
  EXPECT_TRUE(node(ch1)->isExpanded());
  EXPECT_EQ(texts(node(ch1)), std::vector<std::string>({"Section 1.1", "Section 1.2"}));
  EXPECT_EQ(CZelBookmarkTreeCtrl::ImageOf(node(ch1)), 1);
  EXPECT_EQ(bks.count("count"), 1);
  EXPECT_EQ(node(t1), nullptr);  // a level further down waits for its own expansion
  // The selected node clicked again asks again; a right click asks and opens the menu.
  clickNode(ch1);
  EXPECT_EQ(chosen(), std::vector<int64_t>({id(ch1), id(ch1)}));
  clickNode(ch1, Qt::RightButton);
  EXPECT_EQ(chosen().size(), 3u);
  ASSERT_EQ(host.of(zelmsg::ContextMenu).size(), 1u);
  EXPECT_EQ(host.of(zelmsg::ContextMenu)[0].lParam, zelmsg::BookmarkTreeMenu);
  ASSERT_EQ(ZelBmTreeGetCurrentBkItem(made, &current), 0);
  EXPECT_EQ(current, FakeBookmarks::item(ch1));
  // A node without children cannot be expanded and shows image 2.
  node(s1)->setExpanded(true);
  EXPECT_FALSE(node(s1)->isExpanded());
  EXPECT_EQ(CZelBookmarkTreeCtrl::ImageOf(node(s1)), 2);
  // Collapsing shows image 0.
  node(ch1)->setExpanded(false);
  EXPECT_EQ(CZelBookmarkTreeCtrl::ImageOf(node(ch1)), 0);
}

TEST_F(BmTree, OwnerOperations) {
  // Retitle.
  ch2->title = "Second chapter";
  EXPECT_EQ(send(zelmsg::BookmarkOperation, zelbmtree::Retitle, ch2), 0);
  EXPECT_EQ(node(ch2)->text(0).toStdString(), "Second chapter");
  // Insert under a parent never expanded: no node until the parent opens, then in its place.
  Bk* u0 = bks.add(ch3, "Section 3.0", 0);
  EXPECT_EQ(send(zelmsg::BookmarkOperation, zelbmtree::Insert, u0), 0);
  EXPECT_TRUE(node(ch3)->isExpanded());
  EXPECT_EQ(texts(node(ch3)), std::vector<std::string>({"Section 3.0", "Section 3.1"}));
  // Insert under an opened parent: a node after the previous item's.
  node(ch1)->setExpanded(true);
  Bk* s15 = bks.add(ch1, "Section 1.5", 1);
  send(zelmsg::BookmarkOperation, zelbmtree::Insert, s15);
  EXPECT_EQ(texts(node(ch1)), std::vector<std::string>({"Section 1.1", "Section 1.5", "Section 1.2"}));
  // Deleting the last children leaves the parent collapsed with a dummy and image 2.
  bks.remove(u0);
  send(zelmsg::BookmarkOperation, zelbmtree::Delete, u0);
  bks.remove(u1);
  send(zelmsg::BookmarkOperation, zelbmtree::Delete, u1);
  EXPECT_EQ(texts(node(ch3)), std::vector<std::string>{"(dummy)"});
  EXPECT_FALSE(node(ch3)->isExpanded());
  EXPECT_EQ(CZelBookmarkTreeCtrl::ImageOf(node(ch3)), 2);
  // Move: Section 1.1 to the top level after Chapter 2, selected and its old node gone.
  bks.remove(s1);
  s1->in = &bks.root;
  bks.root.items.insert(bks.root.items.begin() + 2, s1);
  host.clear();
  EXPECT_EQ(send(zelmsg::BookmarkOperation, zelbmtree::Move, s1), 0);
  EXPECT_EQ(texts(nullptr), std::vector<std::string>({"Chapter 1", "Second chapter", "Section 1.1", "Chapter 3"}));
  EXPECT_EQ(texts(node(ch1)), std::vector<std::string>({"Section 1.5", "Section 1.2"}));
  EXPECT_EQ(tree->currentItem(), node(s1));
  // Expand builds ancestors as needed; an unknown operation is refused.
  EXPECT_EQ(send(zelmsg::BookmarkOperation, zelbmtree::Expand, s2), 0);
  EXPECT_TRUE(node(s2)->isExpanded());
  EXPECT_EQ(send(zelmsg::BookmarkOperation, 6, s2), -1);
}

TEST_F(BmTree, SelectAndRebuildKeepWhatWasOpen) {
  // Selecting a deep item builds and opens its ancestors.
  host.clear();
  EXPECT_EQ(send(zelmsg::BookmarkSelect, 0, t1), 0);
  EXPECT_EQ(tree->currentItem(), node(t1));
  EXPECT_TRUE(node(s2)->isExpanded());
  EXPECT_EQ(chosen(), std::vector<int64_t>{id(t1)});
  Bk stranger;
  EXPECT_EQ(send(zelmsg::BookmarkSelect, 0, &stranger), -1);
  // Chapter 1 open, Section 1.2 opened and closed again, Chapter 3 never opened.
  send(zelmsg::BookmarkSelect, 0, s1);
  node(s2)->setExpanded(false);
  bks.calls.clear();
  host.clear();
  bks.add(nullptr, "Chapter 4");
  EXPECT_EQ(send(zelmsg::BookmarkRebuild, 0, &bks.root), 0);
  EXPECT_EQ(texts(nullptr), std::vector<std::string>({"Chapter 1", "Chapter 2", "Chapter 3", "Chapter 4"}));
  EXPECT_TRUE(node(ch1)->isExpanded());
  EXPECT_FALSE(node(s2)->isExpanded());
  EXPECT_TRUE(CZelBookmarkTreeCtrl::ExpandedOnce(node(s2)));
  EXPECT_FALSE(CZelBookmarkTreeCtrl::ExpandedOnce(node(ch3)));
  // Only the two opened levels were read again; the selection is back and nothing was sent.
  EXPECT_EQ(bks.count("count"), 2);
  EXPECT_EQ(tree->currentItem(), node(s1));
  EXPECT_TRUE(chosen().empty());
  // A rebuild of one record replaces only its nodes.
  s2->children->items.push_back(bks.add(nullptr, "Topic 1.2.2"));
  bks.root.items.pop_back();
  s2->children->items.back()->in = s2->children.get();
  EXPECT_EQ(send(zelmsg::BookmarkRebuild, 0, s2->children.get()), 0);
  EXPECT_EQ(texts(node(s2)), std::vector<std::string>({"Topic 1.2.1", "Topic 1.2.2"}));
  EXPECT_EQ(texts(nullptr).size(), 4u);
}

TEST_F(BmTree, EmptyImagesAndNullTrees) {
  // An image without bookmarks, or none at all: an empty tree, -2 and no item.
  Level saved = bks.root;
  bks.root.items.clear();
  ASSERT_EQ(ZelBmTreeSetImageHandle(made, bks.image()), 0);
  ZelBkItem* current = reinterpret_cast<ZelBkItem*>(1);
  EXPECT_EQ(ZelBmTreeGetCurrentBkItem(made, &current), -2);
  EXPECT_EQ(current, nullptr);
  ASSERT_EQ(ZelBmTreeSetImageHandle(made, nullptr), 0);
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  bks.root = saved;
  // A missing tree gives the failure values.
  current = reinterpret_cast<ZelBkItem*>(1);
  EXPECT_EQ(ZelBmTreeGetCurrentBkItem(nullptr, &current), -1);
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(ZelBmTreeSetImageHandle(nullptr, bks.image()), -1);
  EXPECT_EQ(ZelBmTreeGetHwnd(nullptr), 0u);
  EXPECT_EQ(ZelBmTreeSetFont(nullptr, nullptr), 0);
  EXPECT_EQ(ZelBmTreeIsVisible(nullptr), 0);
  RECT r{10, 10, 0, 0};
  EXPECT_EQ(ZelBmTreeChangeWndSize(nullptr, &r), 0);
  ZelBmTreeWndRedraw(nullptr);
  ZelBmTreeWndShow(nullptr, 1);
  EXPECT_EQ(ZelBmTreeCreateWnd(0, &r, 0), nullptr);
  // A reversed rectangle is normalised; the tree fills the window.
  EXPECT_EQ(ZelBmTreeChangeWndSize(made, &r), 0);
  EXPECT_EQ(made->geometry(), QRect(0, 0, 10, 10));
  EXPECT_EQ(tree->geometry(), QRect(0, 0, 10, 10));
  LOGFONTA f = plat::gfx::fonts::defaultGuiFont();
  EXPECT_EQ(ZelBmTreeSetFont(made, &f), 1);
  ZelBmTreeWndShow(made, 0);
  EXPECT_EQ(ZelBmTreeIsVisible(made), 0);
  // A hidden tree shows in the font it was given, a shown one takes it at once.
  f.lfHeight = -17;
  EXPECT_EQ(ZelBmTreeSetFont(made, &f), 1);
  ZelBmTreeWndShow(made, 1);
  EXPECT_EQ(tree->font(), CZelBookmarkTreeCtrl::FontOf(f));
  f.lfHeight = -19;
  EXPECT_EQ(ZelBmTreeSetFont(made, &f), 1);
  EXPECT_EQ(tree->font(), CZelBookmarkTreeCtrl::FontOf(f));
}

}  // namespace bm_tree_test
