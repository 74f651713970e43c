// Bookmark moves recorded for undo, and the bookmarks of a page kept
// together when the page moves or leaves the document.
#include "page_edits/bk_moves.h"

#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include <algorithm>

#include "page_edits/bk_store.h"
#include "document/idx_list.h"
#include "document/undo.h"

namespace zel::bkmove {
namespace {

int32_t pageOf(ZelBkItem* item) {
  int32_t pageNo = 0;
  BkItemGetPageNo(item, &pageNo);
  return pageNo;
}

int32_t childCount(ZelBkItem* item) {
  int32_t count = 0;
  return item->childInfo && BkInfoGetCount(item->childInfo, &count) == 0 ? count : 0;
}

// A move whose record goes to the head of the list.
int32_t moveRecorded(ZelImgHandle* image, ZelBkInfo* target, ZelBkItem* item, ZelBkItem* follow, ZelIdxInfo* list) {
  ZelUndoItem* record = nullptr;
  if (int32_t r = moveItem(target, item, follow, &record)) return r;
  if (!record) return 0;
  if (int32_t r = idx::addToTop(list, record)) {
    undo::undo(image, record);
    return r;
  }
  return 0;
}

int32_t detachPageItems(ZelImgHandle* image, int32_t a, ZelBkItem* item, ZelBkInfo* target, ZelBkItem*& follow,
                        ZelIdxInfo* list);

// The children of page-a bookmark `item` that belong to other pages move
// into `target` after `follow`; page-a children are handled alike.
int32_t detachOtherPageItems(ZelImgHandle* image, int32_t a, ZelBkItem* item, ZelBkInfo* target, ZelBkItem*& follow,
                             ZelIdxInfo* list) {
  for (int32_t p = 1; p <= childCount(item);) {
    ZelBkItem* child = nullptr;
    if (int32_t r = BkInfoGetItem(item->childInfo, p, &child)) return r;
    if (pageOf(child) == a) {
      if (int32_t r = detachOtherPageItems(image, a, child, target, follow, list)) return r;
      ++p;
      continue;
    }
    ZelBkItem* after = child;
    if (int32_t r = detachPageItems(image, a, child, item->childInfo, after, list)) return r;
    if (int32_t r = moveRecorded(image, target, child, follow, list)) return r;
    follow = child;
  }
  return 0;
}

// The children of other-page bookmark `item` that belong to page a move
// into `target` after `follow`, cleared of other pages first.
int32_t detachPageItems(ZelImgHandle* image, int32_t a, ZelBkItem* item, ZelBkInfo* target, ZelBkItem*& follow,
                        ZelIdxInfo* list) {
  for (int32_t p = 1; p <= childCount(item);) {
    ZelBkItem* child = nullptr;
    if (int32_t r = BkInfoGetItem(item->childInfo, p, &child)) return r;
    if (pageOf(child) != a) {
      if (int32_t r = detachPageItems(image, a, child, target, follow, list)) return r;
      ++p;
      continue;
    }
    ZelBkItem* after = child;
    if (int32_t r = detachOtherPageItems(image, a, child, item->childInfo, after, list)) return r;
    if (int32_t r = moveRecorded(image, target, child, follow, list)) return r;
    follow = child;
  }
  return 0;
}

// The sibling positions from the top of the tree down to the item.
std::vector<int32_t> pathOf(ZelBkItem* item) {
  std::vector<int32_t> path;
  for (ZelBkItem* at = item; at && at->parentInfo;) {
    int32_t position = 0;
    if (BkItemGetTreePos(at, &position) != 0) break;
    path.insert(path.begin(), position);
    ZelBkItem* parent = nullptr;
    if (BkItemGetParentItem(at, &parent) != 0) break;
    at = parent;
  }
  return path;
}

ZelBkItem* previousSibling(ZelBkItem* item) {
  int32_t position = 0;
  ZelBkItem* previous = nullptr;
  if (BkItemGetTreePos(item, &position) == 0 && position > 1) BkInfoGetItem(item->parentInfo, position - 1, &previous);
  return previous;
}

}  // namespace

int32_t moveItem(ZelBkInfo* target, ZelBkItem* item, ZelBkItem* follow, ZelUndoItem** undo) {
  if (undo) *undo = nullptr;
  if (!target) return ZEL_BK_NO_INFO;
  if (!item || !item->parentInfo) return ZEL_BK_NO_ITEM;
  ZelUndoItem* record = nullptr;
  if (int32_t r = undo::create(&record, 3, 4, item)) return r;
  ZelBkInfo* from = item->parentInfo;
  int32_t was = 0;
  BkItemGetTreePos(item, &was);
  int32_t r = BkInfoRemove(from, item);
  int32_t position = 1;
  if (r == 0 && follow == item) {
    position = was;  // after itself: it stays where it was
  } else if (r == 0 && follow) {
    r = BkInfoGetPos(target, follow, &position);
    ++position;
  }
  if (r == 0 && (r = BkInfoInsert(target, position, item)) != 0) BkInfoInsert(from, was, item);
  if (r) {
    // The item is back in its place: the record has nothing to undo.
    undo::release(record);
    return r;
  }
  undo::completeMove(record, item);
  BkInfoSetChanged(from, 1);
  BkInfoSetChanged(target, 1);
  if (undo) *undo = record;
  else undo::release(record);
  return 0;
}

int32_t deleteTree(ZelImgHandle* image, ZelBkItem* item, ZelIdxInfo* list) {
  if (!item) return ZEL_BK_NO_ITEM;
  int32_t count = 0;
  while (item->childInfo && BkInfoGetCount(item->childInfo, &count) == 0 && count > 0) {
    ZelBkItem* child = nullptr;
    if (int32_t r = BkInfoGetItem(item->childInfo, count, &child)) return r;
    if (int32_t r = deleteTree(image, child, list)) return r;
  }
  ZelUndoItem* record = nullptr;
  if (int32_t r = undo::create(&record, 3, 3, item)) return r;
  if (int32_t r = bktree::unlink(image, item)) {
    undo::release(record);
    return r;
  }
  // The emptied level goes; putting the item back makes a new one.
  BkInfoDestroy(item->childInfo);
  item->childInfo = nullptr;
  if (!record) {
    BkItemDestroy(item);
    return 0;
  }
  if (int32_t r = idx::addToTop(list, record)) {
    undo::undo(image, record);
    return r;
  }
  return 0;
}

int32_t pageItems(ZelImgHandle* image, int32_t a, std::vector<ZelBkItem*>& out) {
  out.clear();
  ZelPageBkInfo* info = nullptr;
  if (int32_t r = bktree::pageBkInfo(image, a, &info)) return r;
  int32_t count = 0;
  if (PageBkInfoGetCount(info, &count) != 0) return 0;
  std::vector<std::pair<std::vector<int32_t>, ZelBkItem*>> placed;
  for (int32_t p = 1; p <= count; ++p) {
    ZelBkItem* item = nullptr;
    if (int32_t r = PageBkInfoGetItem(info, p, &item)) return r;
    placed.emplace_back(pathOf(item), item);
  }
  // Tree order: a bookmark comes before everything below it, which the
  // list's own sort leaves as it finds it.
  std::stable_sort(placed.begin(), placed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& entry : placed) out.push_back(entry.second);
  return 0;
}

int32_t separatePage(ZelImgHandle* image, int32_t a, ZelIdxInfo* list) {
  ZelBkInfo* root = nullptr;
  if (int32_t r = bktree::get(image, &root)) return r;
  std::vector<ZelBkItem*> items;
  if (int32_t r = pageItems(image, a, items)) return r;
  ZelBkItem* handled = nullptr;
  for (ZelBkItem* item : items) {
    if (handled && BkItemIsInSubtree(handled, item)) continue;
    ZelBkItem* follow = previousSibling(item);
    if (int32_t r = detachOtherPageItems(image, a, item, item->parentInfo, follow, list)) return r;
    handled = item;
  }
  return 0;
}

int32_t movePageItems(ZelImgHandle* image, int32_t a, int32_t n, ZelIdxInfo* list) {
  std::vector<ZelBkItem*> items;
  if (int32_t r = pageItems(image, a, items)) return r;
  if (items.empty()) return 0;
  if (int32_t r = separatePage(image, a, list)) return r;
  ZelBkInfo* target = nullptr;
  if (int32_t r = bktree::get(image, &target)) return r;
  ZelBkItem* follow = nullptr;
  const int32_t page = a >= n ? n - 1 : n;
  ZelBkItem* found = nullptr;
  if (page >= 1) {
    if (int32_t r = bktree::findOfPageBefore(image, page, &found)) return r;
  }
  if (found && childCount(found) == 0) {
    target = found->parentInfo;
    follow = found;
  } else if (found) {
    if (int32_t r = BkItemGetChildInfo(found, &target)) return r;
  }
  if (int32_t r = pageItems(image, a, items)) return r;
  ZelBkItem* moved = nullptr;
  for (ZelBkItem* item : items) {
    if (moved && BkItemIsInSubtree(moved, item)) continue;
    if (int32_t r = moveRecorded(image, target, item, follow, list)) return r;
    moved = follow = item;
  }
  return 0;
}

}  // namespace zel::bkmove
