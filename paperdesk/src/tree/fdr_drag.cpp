// A folder dragged inside the tree: a move, with Control a copy, onto the
// Shared root a new shared top folder for the folder's directory.
#include <paperdesk/app.h>
#include <paperdesk/drag_cursors.h>
#include <plat/ui/cursors.h>

#include <QTreeWidgetItem>
#include <QWidget>

#include "fdr_drag.h"
#include "fdr_items.h"
#include "fdr_view.h"
#include "folder_widget.h"

namespace paperdesk {

namespace {

// The three cursors of a folder drag, the program's own.
QCursor dragCursor(FolderDrop d) {
  // The qualified name calls the program's function, which takes a DragCursor, not this helper.
  // None would fall through to the Move cursor, but dragMove shows the No cursor for it and does
  // not come here.
  return paperdesk::dragCursor(d == FolderDrop::Copy   ? DragCursor::Copy
                               : d == FolderDrop::Link ? DragCursor::Link
                                                       : DragCursor::Move);
}

}  // namespace

FolderDrag::FolderDrag(CPaperdeskFdrView& view) : view_(view) {}

// --- the drop rule -------------------------------------------------------------------------

FolderDrop FolderDrag::DropAction(FolderNo s, FolderNo d, bool copy) {
  uint8_t sKind = 0, dKind = 0;
  // Both start as read-only, so a folder counts as writable only once GetFolderKind has said so.
  int sReadOnly = 1, dReadOnly = 1;
  uint32_t sLevel = 0, dLevel = 0;
  if (!view_.GetFolderKind(s, &sKind, &sReadOnly, nullptr) || !view_.GetFolderKind(d, &dKind, &dReadOnly, nullptr) ||
      !view_.GetFolderLevel(s, &sLevel) || !view_.GetFolderLevel(d, &dLevel) || !CPaperdeskFdrView::IsUserFolder(s))
    return FolderDrop::None;
  const FolderDrop allowed = copy ? FolderDrop::Copy : FolderDrop::Move;
  if (d == kDesktopRoot)
    return copy ? FolderDrop::Copy : (!sReadOnly && sLevel > 1 ? FolderDrop::Move : FolderDrop::None);
  // Dropping on the Shared root links with or without Control, and only for a folder that is
  // already shared.
  if (d == kSharedRoot) return sKind == 1 ? FolderDrop::Link : FolderDrop::None;
  if (d == s) return FolderDrop::None;
  // A move to the present parent would change nothing, while a copy puts a second folder beside
  // the first.
  if (d == view_.GetParentFolderNo(s)) return copy ? FolderDrop::Copy : FolderDrop::None;
  // A folder cannot go into one of its own sub-folders.
  const uint32_t n = view_.GetNumberOfSubFolders(s);
  for (uint32_t i = 0; i < n; ++i)
    if (view_.GetSubFolderNo(s, i) == d) return FolderDrop::None;
  if (sKind == 1 && dKind == 1) {
    std::string sDir, dDir, parentDir;
    if (!view_.GetFolderPath(s, &sDir) || !view_.GetFolderPath(d, &dDir)) return FolderDrop::None;
    // Two shared folders with different numbers can name one directory, as a link makes them do,
    // so the directories are compared too. "/srv/Docs/" and "/srv/docs" count as the same.
    const auto same = [](const std::string& a, const std::string& b) {
      return QString::fromStdString(tree::withoutSlash(a))
                 .compare(QString::fromStdString(tree::withoutSlash(b)), Qt::CaseInsensitive) == 0;
    };
    if (same(sDir, dDir)) return FolderDrop::None;
    if (sLevel > 1 && (!view_.GetFolderPath(view_.GetParentFolderNo(s), &parentDir) || same(parentDir, dDir)))
      return FolderDrop::None;
    // Refuses a target whose parent has the source's directory: the folder would land inside
    // itself by another route.
    if (dLevel > 1 && (!view_.GetFolderPath(view_.GetParentFolderNo(d), &parentDir) || same(parentDir, sDir)))
      return FolderDrop::None;
  }
  // The target must be writable in both cases, the source only for a move, which takes it away
  // from its place.
  return !dReadOnly && (copy || !sReadOnly) ? allowed : FolderDrop::None;
}

// --- the drag --------------------------------------------------------------------------------

std::optional<FolderNo> FolderDrag::draggedFolder() const {
  if (!dragItem_) return std::nullopt;
  return view_.folderOf(dragItem_);
}

void FolderDrag::beginDrag(QTreeWidgetItem* item) {
  // The item belongs to the tree. It must be passed to forget() before it is deleted, or the drag
  // keeps a dangling pointer.
  dragItem_ = item;
  dragCopy_ = false;
}

void FolderDrag::dragMove(const QPoint& screen, bool copy) {
  if (!dragItem_) return;
  // Kept so that controlKey can repeat the move at the same point when only the key changes.
  dragPoint_ = screen;
  dragCopy_ = copy;
  tree::FolderTreeWidget* widget = view_.treeWidget();
  QWidget* client = widget->viewport();
  const QPoint at = client->mapFromGlobal(screen);
  QTreeWidgetItem* item = client->rect().contains(at) ? widget->itemAt(at) : nullptr;
  const FolderDrop d = item ? DropAction(view_.folderOf(dragItem_), view_.folderOf(item), copy) : FolderDrop::None;
  dragDrop_ = d;
  if (d == FolderDrop::None) {
    widget->setCursor(plat::ui::systemCursor(plat::ui::idc::No));
    // Over an item that refuses the drop the highlight goes back to the dragged folder; away from
    // the items it stays as it was.
    if (item) view_.Items().setDropHighlight(dragItem_);
  } else {
    widget->setCursor(dragCursor(d));
    view_.Items().setDropHighlight(item);
  }
}

void FolderDrag::dragEnd(const QPoint& screen, bool copy) {
  if (!dragItem_) return;
  const FolderNo s = view_.folderOf(dragItem_);
  // Cleared once the number is read and before the drop is carried out, so a key or mouse event
  // that arrives during a move or copy finds no drag to continue.
  dragItem_ = nullptr;
  tree::FolderTreeWidget* widget = view_.treeWidget();
  QWidget* client = widget->viewport();
  const QPoint at = client->mapFromGlobal(screen);
  QTreeWidgetItem* item = client->rect().contains(at) ? widget->itemAt(at) : nullptr;
  widget->setCursor(plat::ui::systemCursor(plat::ui::idc::Arrow));
  view_.Items().setDropHighlight(nullptr);
  dragDrop_ = FolderDrop::None;
  if (!item || view_.folderOf(item) == s) return;
  const FolderNo d = view_.folderOf(item);
  // Decided anew from the release point and the key, not from what the last dragMove found.
  switch (DropAction(s, d, copy)) {
    case FolderDrop::Link:
      if (const auto rec = view_.FindFolderInformation(s)) {
        // The source folder stays; the new top folder names the same directory.
        const FolderNo made = view_.AddShareTopFolder(rec->name(), rec->directory());
        if (made != kSharedRoot) view_.SelectFolder(made);
      }
      break;
    case FolderDrop::Move: view_.MoveFolder(s, d, 1); break;
    case FolderDrop::Copy: view_.CopyFolder(s, d); break;
    case FolderDrop::None: break;
  }
}

void FolderDrag::controlKey(bool down) {
  if (dragItem_) dragMove(dragPoint_, down);
}

void FolderDrag::forget(const QTreeWidgetItem* item) {
  // A null item ends whatever drag is under way; another item's removal leaves it running.
  if (!item || item == dragItem_) dragItem_ = nullptr;
}

}  // namespace paperdesk
