#pragma once
// A folder dragged inside the tree: the rule of what a drop does, the
// cursor and drop highlight while the pointer moves, and the move, copy or
// new shared top folder at the drop.
#include <paperdesk/types.h>

#include <QPoint>

#include <optional>

class QTreeWidgetItem;

namespace paperdesk {

class CPaperdeskFdrView;

// What a drop of a folder on another would do: none, a move, a copy or a
// new shared top folder for the source's directory.
enum class FolderDrop { None, Move, Copy, Link };

class FolderDrag {
 public:
  explicit FolderDrag(CPaperdeskFdrView& view);

  FolderDrop DropAction(FolderNo source, FolderNo target, bool copy);
  // The folder being dragged, while a drag runs.
  std::optional<FolderNo> draggedFolder() const;
  // What the drag would do at the pointer now.
  FolderDrop dragDrop() const { return dragDrop_; }
  void beginDrag(QTreeWidgetItem* item);
  void dragMove(const QPoint& screen, bool copy);
  void dragEnd(const QPoint& screen, bool copy);
  // Control pressed or let go while a drag runs: a copy, or a move again.
  void controlKey(bool down);
  // An item that goes is dragged no longer; none: the drag ends.
  void forget(const QTreeWidgetItem* item);

 private:
  CPaperdeskFdrView& view_;
  QTreeWidgetItem* dragItem_ = nullptr;
  bool dragCopy_ = false;
  QPoint dragPoint_;
  FolderDrop dragDrop_ = FolderDrop::None;
};

}  // namespace paperdesk
