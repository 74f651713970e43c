// Walks over the bookmark tree: numbering keys, tree order, reading order,
// searches by page, subtree tests, change flags, hit tests on a page and
// the copy of a page's bookmarks.
#include <plat/export.h>
#include <plat/text.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include <cstdio>
#include <string>

#include "records/ant_common.h"

namespace {

using zel::clear;
constexpr char kKeySeparator = 0x16;
constexpr size_t kPathSize = 512;

// The count of an info's items; an empty list counts 0.
int32_t countOf(ZelBkInfo* info, int32_t* count) {
  int32_t r = BkInfoGetCount(info, count);
  return r == ZEL_BK_LIST_EMPTY ? 0 : r;
}

// The item's ancestor `up` levels above it (0: the item).
ZelBkItem* ancestor(ZelBkItem* item, int32_t up) {
  for (; item && up > 0; --up) {
    ZelBkItem* parent = nullptr;
    if (BkItemGetParentItem(item, &parent) != 0) return nullptr;
    item = parent;
  }
  return item;
}

// The item after `item` among its siblings, or null when it is the last.
int32_t nextSibling(ZelBkItem* item, ZelBkItem** next) {
  *next = nullptr;
  int32_t position = 0, count = 0;
  if (int32_t r = BkItemGetTreePos(item, &position); r != 0) return r;
  if (int32_t r = countOf(item->parentInfo, &count); r != 0) return r;
  return position > 0 && position < count ? BkInfoGetItem(item->parentInfo, position + 1, next) : 0;
}

}  // namespace

NV_ENTRY int32_t BkItemGetNumberKey(ZelBkItem* item, char* out) {
  if (out) *out = '\0';
  if (!item) return ZEL_BK_NO_ITEM;
  return plat::guardedEntry(ZEL_BK_ITEM_NO_MEMORY, [&]() -> int32_t {
    int32_t level = 0;
    if (int32_t r = BkItemGetLevel(item, &level); r != 0) return r;
    std::string path;
    ZelBkItem* current = item;
    char group[16];
    for (int32_t i = 0; i < level; ++i) {
      int32_t position = 0;
      if (int32_t r = BkItemGetTreePos(current, &position); r != 0) return r;
      std::snprintf(group, sizeof group, "%03ld", long(position));
      path = i == 0 ? std::string(group) : std::string(group) + '-' + path;
      ZelBkItem* parent = nullptr;
      if (int32_t r = BkItemGetParentItem(current, &parent); r != 0) return r;
      current = parent;
    }
    if (path.size() >= kPathSize) path.resize(kPathSize - 1);  // the path's buffer
    int32_t pageNo = 0;
    if (int32_t r = BkItemGetPageNo(item, &pageNo); r != 0) return r;
    char title[ZEL_BK_KEY_SIZE];
    if (int32_t r = BkItemGetTitle(item, title, int32_t(sizeof title)); r != 0) return r;
    std::snprintf(group, sizeof group, "%04ld", long(pageNo));
    std::string key = path + kKeySeparator + group + kKeySeparator;
    // An over-long title is cut at a character boundary to fit the key.
    size_t room = key.size() < ZEL_BK_KEY_SIZE - 1 ? ZEL_BK_KEY_SIZE - 1 - key.size() : 0;
    key += plat::text::cutAtBoundary(title, room);
    if (out) plat::text::copyToBuffer(out, ZEL_BK_KEY_SIZE, key);
    return 0;
  });
}

NV_ENTRY int32_t BkItemCompare(ZelBkItem* a, ZelBkItem* b) {
  if (!a || !b) return 0;
  int32_t la = 0, lb = 0;
  if (BkItemGetLevel(a, &la) != 0 || BkItemGetLevel(b, &lb) != 0) return 0;
  for (int32_t level = 1; level <= la && level <= lb; ++level) {
    int32_t pa = 0, pb = 0;
    if (BkItemGetTreePos(ancestor(a, la - level), &pa) != 0 || BkItemGetTreePos(ancestor(b, lb - level), &pb) != 0)
      return 0;
    if (pa != pb) return pa < pb ? 1 : 2;
  }
  return 0;
}

NV_ENTRY int32_t PageBkInfoSort(ZelPageBkInfo* info) {
  ZelBkList* list = nullptr;
  if (int32_t r = PageBkInfoGetList(info, &list); r != 0) return r;
  int32_t n = 0;
  if (int32_t r = BkListGetCount(list, &n); r != 0) return r == ZEL_BK_LIST_EMPTY ? 0 : r;
  for (int32_t round = 0; round < n; ++round) {
    for (int32_t j = 1; j < n - round; ++j) {
      ZelBkItem *left = nullptr, *right = nullptr;
      if (BkListGetItem(list, j, &left) != 0 || BkListGetItem(list, j + 1, &right) != 0) continue;
      if (BkItemCompare(left, right) != 2) continue;
      ZelBkNode* node = nullptr;
      if (BkListDetach(list, j, &node) == 0) BkListInsertNode(list, j + 1, node);
    }
  }
  return 0;
}

NV_ENTRY int32_t BkItemGetNext(ZelBkItem* item, ZelBkItem** next) {
  clear(next);
  if (!item || !next) return ZEL_BK_NO_ITEM;
  ZelBkInfo* children = nullptr;
  int32_t count = 0;
  if (int32_t r = BkItemGetChildInfo(item, &children); r != 0) return r;
  if (int32_t r = countOf(children, &count); r != 0) return r;
  if (count > 0) return BkInfoGetItem(children, 1, next);
  for (ZelBkItem* at = item; at;) {
    if (int32_t r = nextSibling(at, next); r != 0 || *next) return r;
    ZelBkItem* parent = nullptr;
    if (int32_t r = BkItemGetParentItem(at, &parent); r != 0) return r;
    at = parent;
  }
  return 0;
}

NV_ENTRY int32_t BkItemFindOnPage(ZelBkItem* item, int32_t pageNo, ZelBkItem** found) {
  clear(found);
  if (!item || !found) return ZEL_BK_NO_ITEM;
  int32_t own = 0;
  if (int32_t r = BkItemGetPageNo(item, &own); r != 0) return r;
  if (own == pageNo) {
    *found = item;
    return 0;
  }
  ZelBkInfo* children = nullptr;
  if (int32_t r = BkItemGetChildInfo(item, &children); r != 0) return r;
  return BkInfoFindOnPage(children, pageNo, found);
}

NV_ENTRY int32_t BkInfoFindOnPage(ZelBkInfo* info, int32_t pageNo, ZelBkItem** found) {
  clear(found);
  if (!found) return ZEL_BK_NO_ITEM;
  int32_t count = 0;
  if (int32_t r = countOf(info, &count); r != 0) return r;
  for (int32_t p = 1; p <= count && !*found; ++p) {
    ZelBkItem* child = nullptr;
    if (int32_t r = BkInfoGetItem(info, p, &child); r != 0) return r;
    if (int32_t r = BkItemFindOnPage(child, pageNo, found); r != 0) return r;
  }
  return 0;
}

NV_ENTRY int32_t BkItemIsInSubtree(ZelBkItem* a, ZelBkItem* b) {
  if (!a || !b) return 0;
  if (a == b) return 1;
  ZelBkInfo* children = nullptr;
  int32_t count = 0;
  if (BkItemGetChildInfo(a, &children) != 0 || countOf(children, &count) != 0) return 0;
  for (int32_t p = 1; p <= count; ++p) {
    ZelBkItem* child = nullptr;
    if (BkInfoGetItem(children, p, &child) != 0) return 0;
    if (BkItemIsInSubtree(child, b)) return 1;
  }
  return 0;
}

NV_ENTRY int32_t BkInfoIsTreeChanged(ZelBkInfo* info, int32_t* changed) {
  clear(changed);
  if (!changed) return ZEL_BK_NO_INFO;
  int32_t own = 0, count = 0;
  if (int32_t r = BkInfoGetChanged(info, &own); r != 0) return r;
  if (own) {
    *changed = 1;
    return 0;
  }
  if (int32_t r = countOf(info, &count); r != 0) return r;
  for (int32_t p = 1; p <= count && !*changed; ++p) {
    ZelBkItem* item = nullptr;
    ZelBkInfo* children = nullptr;
    if (int32_t r = BkInfoGetItem(info, p, &item); r != 0) return r;
    if (int32_t r = BkItemGetChildInfo(item, &children); r != 0) return r;
    if (int32_t r = BkInfoIsTreeChanged(children, changed); r != 0) return r;
  }
  return 0;
}

NV_ENTRY int32_t BkInfoClearTreeChanged(ZelBkInfo* info) {
  if (int32_t r = BkInfoSetChanged(info, 0); r != 0) return r;
  int32_t count = 0;
  if (int32_t r = countOf(info, &count); r != 0) return r;
  for (int32_t p = 1; p <= count; ++p) {
    ZelBkItem* item = nullptr;
    ZelBkInfo* children = nullptr;
    if (int32_t r = BkInfoGetItem(info, p, &item); r != 0) return r;
    if (int32_t r = BkItemGetChildInfo(item, &children); r != 0) return r;
    if (int32_t r = BkInfoClearTreeChanged(children); r != 0) return r;
  }
  return 0;
}

NV_ENTRY int32_t PageBkInfoCountHits(ZelPageBkInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                     uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                     uint32_t zoom) {
  int32_t count = 0, hits = 0;
  if (PageBkInfoGetCount(info, &count) != 0) return 0;
  for (int32_t p = 1; p <= count; ++p) {
    ZelBkItem* item = nullptr;
    if (PageBkInfoGetItem(info, p, &item) != 0 || !item) return 0;
    hits += AntItemInRect(item->antItem, x, y, width, height, xres, yres, pageWidth, pageHeight, zoom) ? 1 : 0;
  }
  return hits;
}

NV_ENTRY int32_t PageBkInfoFindHit(ZelPageBkInfo* info, int32_t x, int32_t y, int32_t width, int32_t height, int32_t n,
                                   int32_t* position, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                   int32_t pageHeight, uint32_t zoom) {
  clear(position);
  int32_t count = 0;
  if (int32_t r = PageBkInfoGetCount(info, &count); r != 0) return r;
  int32_t wanted = n <= 0 ? 1 : n, hits = 0;
  for (int32_t p = 1; p <= count; ++p) {
    ZelBkItem* item = nullptr;
    if (PageBkInfoGetItem(info, p, &item) != 0 || !item || !item->antItem) return 0;
    if (AntItemInRect(item->antItem, x, y, width, height, xres, yres, pageWidth, pageHeight, zoom) &&
        ++hits == wanted) {
      if (position) *position = p;
      return 0;
    }
  }
  return ZEL_BK_NO_HIT;
}

NV_ENTRY int32_t PageBkInfoGetHitAntItem(ZelPageBkInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t n, ZelAntItem** antItem, uint32_t xres, uint32_t yres,
                                         int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  clear(antItem);
  int32_t position = 0;
  if (int32_t r = PageBkInfoFindHit(info, x, y, width, height, n, &position, xres, yres, pageWidth, pageHeight, zoom);
      r != 0 || position == 0)
    return r;
  ZelBkItem* item = nullptr;
  if (PageBkInfoGetItem(info, position, &item) == 0 && item && antItem) *antItem = item->antItem;
  return 0;
}

NV_ENTRY int32_t PageBkInfoGetAntItemAt(ZelPageBkInfo* info, int32_t x, int32_t y, ZelAntItem** antItem, uint32_t xres,
                                        uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  clear(antItem);
  int32_t count = 0;
  if (int32_t r = PageBkInfoGetCount(info, &count); r != 0) return r;
  for (int32_t p = 1; p <= count; ++p) {
    ZelBkItem* item = nullptr;
    if (int32_t r = PageBkInfoGetItem(info, p, &item); r != 0) return r;
    if (!item || !item->antItem) return ZEL_ITEM_NONE;
    if (AntItemAtPoint(item->antItem, x, y, xres, yres, pageWidth, pageHeight, zoom)) {
      if (antItem) *antItem = item->antItem;
      return 0;
    }
  }
  return ZEL_BK_NO_HIT;
}

NV_ENTRY int32_t PageBkInfoDuplicate(ZelPageBkInfo* info, ZelPageBkInfo** copy) {
  clear(copy);
  if (!info) return ZEL_BK_NO_PAGE_INFO;
  if (!copy) return ZEL_BK_NO_PAGE_INFO;
  ZelPageBkInfo* made = nullptr;
  if (int32_t r = PageBkInfoCreate(&made, info->page); r != 0) return r;
  int32_t count = 0;
  int32_t r = PageBkInfoGetCount(info, &count);
  if (r == ZEL_BK_LIST_EMPTY) r = 0;
  for (int32_t p = 1; r == 0 && p <= count; ++p) {
    ZelBkItem *item = nullptr, *duplicate = nullptr;
    if ((r = PageBkInfoGetItem(info, p, &item)) != 0) break;
    if ((r = BkItemDuplicate(item, &duplicate)) != 0) break;
    if ((r = PageBkInfoAppend(made, duplicate)) != 0) BkItemDestroy(duplicate);
  }
  if (r != 0) {
    PageBkInfoDestroy(made);
    return r;
  }
  *copy = made;
  return 0;
}
