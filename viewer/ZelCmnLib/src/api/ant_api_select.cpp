// The annotation API's selections: hit tests that make index lists of
// items, z-order moves of single items and of selections, the annotation
// clipboard and deletion by list.
#include <plat/export.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <vector>

#include "api/ant_select.h"
#include "document/idx_list.h"
#include "records/ant_list.h"

namespace zel::antsel {

// The list refers to the items and does not copy them. `out` is written only on success, and no
// items give an empty list, not a null one.
int32_t listOf(const std::vector<ZelAntItem*>& items, ZelIdxInfo** out) {
  ZelIdxInfo* list = nullptr;
  if (int32_t r = idx::create(&list)) return r;
  for (ZelAntItem* item : items) {
    if (int32_t r = idx::append(list, item)) {
      idx::destroy(list);
      return r;
    }
  }
  *out = list;
  return 0;
}

// The caller supplies how to count the hits and how to fetch the n-th, so this function needs no
// knowledge of where the items come from. A null rectangle or no hits is a success with a null
// list, which callers must expect.
int32_t listInRect(POINT origin, const RECT* rect, const std::function<int32_t(int32_t, int32_t, int32_t, int32_t)>& count,
                   const std::function<int32_t(int32_t, int32_t, int32_t, int32_t, int32_t, ZelAntItem**)>& nth,
                   ZelIdxInfo** out) {
  if (!out) return ZEL_IDX_NONE;
  *out = nullptr;
  if (!rect) return 0;
  // The rectangle moves from view to page coordinates: left 130 with origin 100 gives x 30.
  const int32_t x = rect->left - origin.x, y = rect->top - origin.y;
  const int32_t w = rect->right - rect->left, h = rect->bottom - rect->top;
  const int32_t k = count(x, y, w, h);
  if (k <= 0) return 0;
  std::vector<ZelAntItem*> items;
  // Hits are numbered from 1, and the last one asked for is `k` itself.
  for (int32_t n = 1; n <= k; ++n) {
    ZelAntItem* item = nullptr;
    if (int32_t r = nth(x, y, w, h, n, &item)) return r;
    items.push_back(item);
  }
  return listOf(items, out);
}

// Gives a plain copy of the list's pointers in list order, which lets callers delete or move items
// while they loop. Positions count from 1. After a failure `out` may hold the items read so far.
int32_t itemsOf(ZelIdxInfo* list, std::vector<ZelAntItem*>& out) {
  out.clear();
  uint32_t n = 0;
  if (int32_t r = idx::count(list, n)) return r;
  for (uint32_t i = 1; i <= n; ++i) {
    void* item = nullptr;
    if (int32_t r = idx::get(list, int32_t(i), item)) return r;
    out.push_back(static_cast<ZelAntItem*>(item));
  }
  return 0;
}

// A recorded change to a bookmark label marks the bookmark's own record and that of its page.
// Every other case, an unrecorded bookmark change included, marks the record that owns the item,
// if there is one. `item` must not be null.
void markChanged(ZelAntItem* item, bool recorded) {
  if (item->kind == ZEL_ANT_BOOKMARK && recorded && item->bookmarkItem) {
    BkInfoSetChanged(item->bookmarkItem->parentInfo, 1);
    PageBkInfoSetChanged(item->bookmarkItem->pageInfo, 1);
  } else if (item->owner) {
    AntSetInfoChanged(item->owner, 1);
  }
}

// Positions count from 1 at the top; the result is 0 when the lookup sets none.
int32_t position(ZelAntItem* item) {
  int32_t p = 0;
  AntGetItemListPosition(item, &p);
  return p;
}

// Gives 0 for a null item or one that no record owns.
int32_t countOf(ZelAntItem* item) {
  int32_t n = 0;
  if (item && item->owner) AntGetItemCount(item->owner, &n);
  return n;
}

}  // namespace zel::antsel

namespace {

namespace idx = zel::idx;
namespace sel = zel::antsel;

// Adds to `out` without clearing it, unlike itemsOf, so callers start with an empty vector.
int32_t allItems(ZelAntInfo* info, std::vector<ZelAntItem*>& out) {
  int32_t n = 0;
  if (int32_t r = AntGetItemCount(info, &n)) return r;
  for (int32_t i = 1; i <= n; ++i) {
    ZelAntItem* item = nullptr;
    if (int32_t r = AntGetItemAt(info, i, &item)) return r;
    out.push_back(item);
  }
  return 0;
}

}  // namespace

// --- Hit tests and index lists -----------------------------------------------

NV_ENTRY int32_t ZelILGetAntItemByPos(ZelAntInfo* info, POINT origin, int32_t x, int32_t y, uint32_t xres,
                                      uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                      ZelAntItem** out) {
  // The point is made relative to the origin, as the items' own geometry is.
  return AntFindItemAtPoint(info, x - origin.x, y - origin.y, out, xres, yres, pageWidth, pageHeight, zoom);
}

NV_ENTRY int32_t ZelILGetAntItemIdxByPos(ZelAntInfo* info, POINT origin, int32_t x, int32_t y, uint32_t xres,
                                         uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                         ZelIdxInfo** out) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out) return ZEL_IDX_NONE;
    ZelAntItem* item = nullptr;
    if (int32_t r = ZelILGetAntItemByPos(info, origin, x, y, xres, yres, pageWidth, pageHeight, zoom, &item)) return r;
    return sel::listOf({item}, out);
  });
}

NV_ENTRY int32_t ZelILGetAntItemIdxByRect(ZelAntInfo* info, POINT origin, const RECT* rect, uint32_t xres,
                                          uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                          ZelIdxInfo** out) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!info) return ZEL_INFO_NONE;
    // Both lambdas ask with the same view values, so the numbers 1 to the count match the items
    // found. They hold references to this call's arguments and must not outlive it.
    return sel::listInRect(
        origin, rect,
        [&](int32_t x, int32_t y, int32_t w, int32_t h) {
          return AntCountItemsInRect(info, x, y, w, h, xres, yres, pageWidth, pageHeight, zoom);
        },
        [&](int32_t x, int32_t y, int32_t w, int32_t h, int32_t n, ZelAntItem** item) {
          return AntFindItemInRectEx(info, x, y, w, h, n, item, xres, yres, pageWidth, pageHeight, zoom);
        },
        out);
  });
}

namespace {

// Every item of the record, top first; without items a list only when
// `empty` asks for one.
int32_t allItemsList(ZelAntInfo* info, ZelIdxInfo** out, bool empty) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!out) return ZEL_IDX_NONE;
    std::vector<ZelAntItem*> items;
    if (int32_t r = allItems(info, items)) return r;
    return items.empty() && !empty ? 0 : sel::listOf(items, out);
  });
}

}  // namespace

NV_ENTRY int32_t ZelILCreateAntItemIdx(ZelAntInfo* info, ZelIdxInfo** out) { return allItemsList(info, out, true); }

NV_ENTRY int32_t ZelILGetAllAntItemIdx(ZelAntInfo* info, ZelIdxInfo** out) { return allItemsList(info, out, false); }

NV_ENTRY int32_t ZelILGetAntItemCountFromIdx(ZelIdxInfo* list, uint32_t* count) {
  return ZelILGetIdxItemCount(list, count);
}

NV_ENTRY int32_t ZelILGetAntItemFromIdx(ZelIdxInfo* list, int32_t position, ZelAntItem** out) {
  // The list stores untyped pointers; the caller has to know that this one was filled with
  // annotation items.
  return ZelILGetIdxItem(list, position, reinterpret_cast<void**>(out));
}

NV_ENTRY int32_t ZelILGetAntItemRectByIdx(ZelIdxInfo* list, POINT origin, RECT* out, uint32_t xres, uint32_t yres,
                                          int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&]() -> int32_t {
    if (out) *out = RECT{};
    std::vector<ZelAntItem*> items;
    if (int32_t r = sel::itemsOf(list, items)) return r;
    RECT box{};
    // The first rectangle is taken whole. Joining it to the zero box would pull the result to the
    // corner: for {100, 100, 150, 150} and {200, 120, 260, 180} the box is {100, 100, 260, 180},
    // not one starting at 0.
    bool first = true;
    for (ZelAntItem* item : items) {
      RECT r{};
      if (int32_t e = ZelILGetAntItemRect(item, origin, &r, xres, yres, pageWidth, pageHeight, zoom)) return e;
      // A line's rectangle may run backwards.
      const RECT n{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
      box = first ? n
                  : RECT{std::min(box.left, n.left), std::min(box.top, n.top), std::max(box.right, n.right),
                         std::max(box.bottom, n.bottom)};
      first = false;
    }
    // Written only when every item gave a rectangle; an empty list gives the empty one with result
    // 0.
    if (out) *out = box;
    return 0;
  });
}

// Turns a selection in the view into one on the unzoomed image, in place. Zoom counts in
// ten-thousandths, so 10000 is full size. With image {100, 100, 500, 500}, selection {50, 150,
// 300, 600} and zoom 5000 the clipped part is {0, 50, 200, 400} and the result {0, 100, 400, 800}.
NV_ENTRY int32_t ZelILConvertClippingAreaRect(const RECT* image, RECT* selection, uint32_t zoom) {
  if (!image || !selection) return 0;
  RECT& s = *selection;
  // The comparisons are strict, so a selection that only touches the image's edge counts as
  // outside and is emptied.
  if (!(s.left < image->right && s.right > image->left && s.top < image->bottom && s.bottom > image->top)) {
    s = RECT{};
    return 0;
  }
  const int32_t w = image->right - image->left, h = image->bottom - image->top;
  RECT r{s.left - image->left, s.top - image->top, s.right - image->left, s.bottom - image->top};
  // The edges are already relative to the image, so the clip runs from 0 to its width and height.
  r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
  r.right = std::min(r.right, w), r.bottom = std::min(r.bottom, h);
  // Zoom 0 counts as 1 to keep the division below valid.
  const int64_t z = std::max<int64_t>(zoom, 1);
  auto unzoom = [&](int32_t v) { return int32_t(int64_t(v) * 10000 / z); };
  s = RECT{unzoom(r.left), unzoom(r.top), unzoom(r.right), unzoom(r.bottom)};
  return 0;
}

// --- Z-order ------------------------------------------------------------------

NV_ENTRY int32_t ZelILMoveAntItemToForward(ZelAntItem* item) { return AntMoveItemForward(item); }
NV_ENTRY int32_t ZelILMoveAntItemToBackward(ZelAntItem* item) { return AntMoveItemBackward(item); }
NV_ENTRY int32_t ZelILMoveAntItemToTop(ZelAntItem* item) { return AntMoveItemToTop(item); }
NV_ENTRY int32_t ZelILMoveAntItemToLast(ZelAntItem* item) { return AntMoveItemToLast(item); }

namespace zel::antsel {

// Moves a whole selection without changing the order inside it. `step` does the single move, plain
// or recorded. The limits for Forward and Backward count on the list naming the items from the top
// down.
int32_t moveSelection(ZelIdxInfo* list, Move move, const std::function<int32_t(ZelAntItem*, Move)>& step) {
  std::vector<ZelAntItem*> items;
  if (int32_t r = itemsOf(list, items)) return r;
  const int32_t n = int32_t(items.size());
  switch (move) {
    case Move::Forward:
      // Item i may rise no higher than place i, so items packed at the top do not jump over each
      // other. With items at places 1 and 3, the first stays and the second goes to 2; the next
      // call moves nothing.
      for (int32_t i = 1; i <= n; ++i)
        if (position(items[size_t(i - 1)]) > i)
          if (int32_t r = step(items[size_t(i - 1)], move)) return r;
      return 0;
    case Move::Backward:
      // The mirror case, from the lowest item up, with place i + count - n as the limit. With 5
      // items and places 3 and 5 selected, the second is at its limit of 5 and stays; the first is
      // above its limit of 4 and goes down to it.
      for (int32_t i = n; i >= 1; --i) {
        ZelAntItem* item = items[size_t(i - 1)];
        if (position(item) < i + countOf(item) - n)
          if (int32_t r = step(item, move)) return r;
      }
      return 0;
    case Move::Top:
      // The last item goes first, so the first one of the selection ends on top of the others.
      for (int32_t i = n; i >= 1; --i)
        if (int32_t r = step(items[size_t(i - 1)], move)) return r;
      return 0;
    case Move::Last:
      // Here the first item goes first, and each later one lands beneath it.
      for (int32_t i = 1; i <= n; ++i)
        if (int32_t r = step(items[size_t(i - 1)], move)) return r;
      return 0;
  }
  return 0;
}

// The step without a record; the recorded forms run the same function inside theirs.
int32_t plainMove(ZelAntItem* item, Move move) {
  switch (move) {
    case Move::Forward: return AntMoveItemForward(item);
    case Move::Backward: return AntMoveItemBackward(item);
    case Move::Top: return AntMoveItemToTop(item);
    case Move::Last: return AntMoveItemToLast(item);
  }
  return 0;
}

// `clipboard` stays null until every copy is made and inserted, so a failure never hands out half
// a clipboard.
int32_t copyToClipboard(ZelIdxInfo* list, ZelAntInfo** clipboard) {
  *clipboard = nullptr;
  std::vector<ZelAntItem*> items;
  if (int32_t r = itemsOf(list, items)) return r;
  ZelAntInfo* made = nullptr;
  if (AntCreateInfo(&made) != 0) return ZEL_INFO_NO_MEMORY;
  // The copies in the sources' order, put in together (one at a time on
  // top, from the last, would renumber the list for each).
  std::vector<ZelAntItem*> copies;
  // With the room set aside, push_back needs no new memory and cannot throw while a fresh copy is
  // not yet held by the vector.
  copies.reserve(items.size());
  int32_t r = 0;
  for (size_t i = 0; r == 0 && i < items.size(); ++i) {
    ZelAntItem* copy = nullptr;
    if ((r = AntReplicateItem(items[i], &copy)) == 0) copies.push_back(copy);
  }
  // A failed insert leaves the list as it was: the copies are still ours.
  if (r == 0) r = antlist::insertAllAtTop(made, copies);
  if (r) {
    // Reached as well when a copy could not be made: the insert is then skipped and the copies
    // made so far are freed here.
    for (ZelAntItem* copy : copies) AntFreeItem(copy);
    AntFreeInfo(made);
    return r;
  }
  *clipboard = made;
  return 0;
}

namespace {

// The copies made first, from the last source up as one at a time would
// make them, then put on top together and listed in the same order: the
// z-order and the list that each copy put on top in turn would give.  A
// copy that cannot be made leaves those made before it pasted.
int32_t pasteAllAtTop(ZelAntInfo* target, const std::vector<ZelAntItem*>& sources, ZelIdxInfo** pasted) {
  // The list is made before any copy, so failing to make it leaves nothing to clean up.
  ZelIdxInfo* list = nullptr;
  if (int32_t r = idx::create(&list)) return r;
  std::vector<ZelAntItem*> copies;
  copies.reserve(sources.size());
  int32_t r = 0;
  for (size_t i = sources.size(); i-- > 0;) {
    ZelAntItem* copy = nullptr;
    if ((r = AntReplicateItem(sources[i], &copy)) != 0) break;
    copies.push_back(copy);
  }
  // Back to the order of the sources: from A, B, C the copies were made as C, B, A and now stand
  // as A, B, C.
  std::reverse(copies.begin(), copies.end());
  // Runs even when a copy failed, to put in those that exist. That earlier error stays in `r` and
  // is returned, unless the insert fails too and replaces it.
  if (int32_t e = antlist::insertAllAtTop(target, copies)) {
    for (ZelAntItem* copy : copies) AntFreeItem(copy);
    r = e;
  }
  // Skipped after any error, which matters because the copies may have been freed just above.
  for (size_t i = 0; r == 0 && i < copies.size(); ++i) r = idx::append(list, copies[i]);
  // The list goes out only after full success. After an error the caller gets none, even if some
  // copies are in the target.
  if (r == 0 && pasted) *pasted = list;
  else idx::destroy(list);
  return r;
}

}  // namespace

// `made` runs once for each copy after it stands in the target and in the list, and an error from
// it stops the paste. Copies inserted before an error remain in the target; only the list is
// destroyed.
int32_t pasteCopies(ZelAntInfo* target, const std::vector<ZelAntItem*>& sources,
                    const std::function<int32_t(ZelAntItem*)>& made, ZelIdxInfo** pasted) {
  if (pasted) *pasted = nullptr;
  if (!target) return ZEL_INFO_NONE;
  // Without a step for each copy, all go on top at once.
  if (!made) return pasteAllAtTop(target, sources, pasted);
  ZelIdxInfo* list = nullptr;
  if (int32_t r = idx::create(&list)) return r;
  // From the last source up, each copy on top of the one before, so the first source's copy ends
  // topmost.
  for (size_t i = sources.size(); i-- > 0;) {
    ZelAntItem* copy = nullptr;
    int32_t r = AntReplicateItem(sources[i], &copy);
    // A copy that was not inserted has no owner yet and is freed here; once inserted it belongs to
    // the target.
    if (r == 0 && (r = AntInsertItemAtTop(target, copy)) != 0) AntFreeItem(copy);
    // Added at the top of the list for the same reason, so the list reads in the order of the
    // sources.
    if (r == 0 && (r = idx::addToTop(list, copy)) == 0) r = made ? made(copy) : 0;
    if (r) {
      idx::destroy(list);
      return r;
    }
  }
  if (pasted) *pasted = list;
  else idx::destroy(list);
  return 0;
}

}  // namespace zel::antsel

NV_ENTRY int32_t ZelILAntItemToForwardByIdx(ZelIdxInfo* list) {
  // The plain forms by list differ from the recorded ones only in the step they pass to
  // moveSelection.
  return plat::guardedEntry(ZEL_IDX_NONE, [&] { return sel::moveSelection(list, sel::Move::Forward, sel::plainMove); });
}
NV_ENTRY int32_t ZelILAntItemToBackwardByIdx(ZelIdxInfo* list) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] { return sel::moveSelection(list, sel::Move::Backward, sel::plainMove); });
}
NV_ENTRY int32_t ZelILAntItemToTopByIdx(ZelIdxInfo* list) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] { return sel::moveSelection(list, sel::Move::Top, sel::plainMove); });
}
NV_ENTRY int32_t ZelILAntItemToLastByIdx(ZelIdxInfo* list) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] { return sel::moveSelection(list, sel::Move::Last, sel::plainMove); });
}

// --- Clipboard and deletion ------------------------------------------------------

NV_ENTRY int32_t ZelILCopyAntItemByIdx(ZelIdxInfo* list, ZelAntInfo** clipboard) {
  return plat::guardedEntry(ZEL_INFO_NO_MEMORY, [&]() -> int32_t {
    if (!clipboard) return ZEL_INFO_NONE;
    return sel::copyToClipboard(list, clipboard);
  });
}

NV_ENTRY int32_t ZelILDeleteAntItemByIdx(ZelIdxInfo* list) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&]() -> int32_t {
    std::vector<ZelAntItem*> items;
    if (int32_t r = sel::itemsOf(list, items)) return r;
    // Stops at the first failure, with the items before it already deleted.
    for (ZelAntItem* item : items)
      if (int32_t r = AntDeleteItem(item)) return r;
    return 0;
  });
}

NV_ENTRY int32_t ZelILCutAntItemByIdx(ZelIdxInfo* list, ZelAntInfo** clipboard) {
  return plat::guardedEntry(ZEL_INFO_NO_MEMORY, [&]() -> int32_t {
    if (!clipboard) return ZEL_INFO_NONE;
    // Copying comes first, since after the deletion there would be nothing left to copy.
    if (int32_t r = sel::copyToClipboard(list, clipboard)) return r;
    if (int32_t r = ZelILDeleteAntItemByIdx(list)) {
      AntFreeInfo(*clipboard);
      *clipboard = nullptr;
      return r;
    }
    return 0;
  });
}

NV_ENTRY int32_t ZelILPasteAntItemByIdx(ZelAntInfo* target, ZelIdxInfo* list, ZelIdxInfo** pasted) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&]() -> int32_t {
    if (pasted) *pasted = nullptr;
    std::vector<ZelAntItem*> items;
    if (int32_t r = sel::itemsOf(list, items)) return r;
    // Each further paste of the same sources lands 20 units further on.
    for (size_t i = items.size(); i-- > 0;) {
      ZelAntItem* s = items[i];
      // The shift is made on the sources and stays there: from x 100 the first paste lands at 120
      // and the second at 140. Items in the list that stand on a page would therefore move
      // themselves.
      if (s) AntSetItemRawPos(s, s->x + 20, s->y + 20);
    }
    // No step is given, so the copies go in together.
    return sel::pasteCopies(target, items, nullptr, pasted);
  });
}
