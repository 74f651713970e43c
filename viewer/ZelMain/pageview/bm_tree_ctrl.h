#pragma once
// The bookmark tree: the window (CZelBookmarkTree) that the exports hand
// out and the owner's messages reach, and the tree widget inside it
// (CZelBookmarkTreeCtrl) whose nodes carry bookmark items.  A node's
// children are built on its first expansion; until then a dummy child
// gives it an expand button.
#include <plat/gfx/fonts.h>
#include <plat/message.h>

#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

struct ZelBkInfo;
struct ZelBkItem;
struct ZelImgHandle;

namespace zelmain {

class CZelBookmarkTreeCtrl : public QTreeWidget {
 public:
  explicit CZelBookmarkTreeCtrl(QWidget* parent);
  ~CZelBookmarkTreeCtrl() override;

  int SetImage(ZelImgHandle* image);
  int64_t Rebuild(ZelBkInfo* record);
  int64_t Operate(uint64_t operation, ZelBkItem* item);
  int64_t SelectItem(ZelBkItem* item);
  // The selected node's item (null when none is selected); false when the tree has no nodes.
  bool CurrentItem(ZelBkItem*& item) const;
  // A hidden tree takes the font when it is next shown (a font's first
  // measure is a good part of a millisecond, and the tree starts hidden).
  bool SetLogFont(const plat::gfx::fonts::LogFontA& font);
  // The tree's font of a LOGFONT (its face, pixel height, bold and italic).
  static QFont FontOf(const plat::gfx::fonts::LogFontA& font);

  // What tests read: a node's item and its image (0 collapsed, 1 expanded, 2 no children).
  static ZelBkItem* ItemOf(const QTreeWidgetItem* node);
  static bool IsDummy(const QTreeWidgetItem* node);
  static int ImageOf(const QTreeWidgetItem* node);
  static bool ExpandedOnce(const QTreeWidgetItem* node);
  int DummyCount() const { return dummies_; }
  // The node of a bookmark item, building and expanding its ancestors as needed.
  QTreeWidgetItem* FindNode(ZelBkItem* item, const QTreeWidgetItem* except = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  QTreeWidgetItem* InsertNode(QTreeWidgetItem* parent, QTreeWidgetItem* after, ZelBkItem* item);
  void AddDummy(QTreeWidgetItem* node);
  void DeleteDummies(QTreeWidgetItem* node);
  void DeleteNode(QTreeWidgetItem* node);
  void DropSubtree(QTreeWidgetItem* node);
  void DeleteAll();
  void SetImage(QTreeWidgetItem* node, int image);
  void UpdateParent(QTreeWidgetItem* parent);
  bool HasRealChild(const QTreeWidgetItem* node) const;
  void OnExpanded(QTreeWidgetItem* node);
  void OnCollapsed(QTreeWidgetItem* node);
  void BuildChildren(QTreeWidgetItem* node);
  void ReplayExpansion(QTreeWidgetItem* node);
  void CopyExpansion(QTreeWidgetItem* from, QTreeWidgetItem* to);
  QTreeWidgetItem* FindWalking(ZelBkItem* item, const QTreeWidgetItem* except);
  QTreeWidgetItem* InsertInPlace(ZelBkItem* item);
  void SelectAndShow(QTreeWidgetItem* node);
  void Notify(uint32_t message, int64_t lParam);
  void OnSelectionChanged(QTreeWidgetItem* now);

  ZelImgHandle* image_ = nullptr;
  int dummies_ = 0;
  bool rebuilding_ = false;
  // Only while a rebuild runs: the expansion states of the nodes by item.
  std::map<ZelBkItem*, std::pair<bool, bool>>* states_ = nullptr;
  std::optional<QFont> pendingFont_;
};

class CZelBookmarkTree : public QWidget {
 public:
  explicit CZelBookmarkTree(QWidget* parent);
  ~CZelBookmarkTree() override;
  CZelBookmarkTreeCtrl* Ctrl() const { return ctrl_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  int64_t OnMessage(uint32_t message, uint64_t wParam, int64_t lParam);
  CZelBookmarkTreeCtrl* ctrl_ = nullptr;
};

CZelBookmarkTree* bmTreeOf(QWidget* w);

}  // namespace zelmain
