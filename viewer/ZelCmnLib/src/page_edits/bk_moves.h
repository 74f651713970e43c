#pragma once
// Bookmark moves recorded for undo: one item into another level, and the
// bookmarks of one page separated from those of other pages and moved
// along with their page.
#include <zelcmn/document.h>

#include <cstdint>
#include <vector>

struct ZelBkInfo;
struct ZelBkItem;

namespace zel::bkmove {

// Moves the item into `target` right after `follow` (first when null); its
// page link stays.  Both levels are marked changed.  With `undo` the move
// record (kind 3 operation 4) is handed back.
int32_t moveItem(ZelBkInfo* target, ZelBkItem* item, ZelBkItem* follow, ZelUndoItem** undo);
// Deletes the item with its subtree, the last child first and children
// before their parent, each with a record (kind 3 operation 3, owning the
// item) at the head of `list`.  On failure the caller undoes the list.
int32_t deleteTree(ZelImgHandle* image, ZelBkItem* item, ZelIdxInfo* list);
// The bookmarks of page `a` in tree order (a snapshot of its sorted list).
int32_t pageItems(ZelImgHandle* image, int32_t a, std::vector<ZelBkItem*>& out);
// Separates the bookmarks of page `a` from those of other pages: the
// other pages' bookmarks below each of them move, in tree order, in front
// of it at its own level, so that every subtree of a page-a bookmark holds
// page-a bookmarks only.  Each move record goes to the head of `list`.
int32_t separatePage(ZelImgHandle* image, int32_t a, ZelIdxInfo* list);
// The bookmarks of page `a` follow the page to position `n`; `list` gets
// the move records at its head.  On failure the caller undoes the list.
int32_t movePageItems(ZelImgHandle* image, int32_t a, int32_t n, ZelIdxInfo* list);

}  // namespace zel::bkmove
