// Bookmark infos (a level of the tree) and page bookmark infos (the
// bookmarks of one page); both make their list on first use.
#include <plat/export.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include "records/ant_block.h"
#include "records/ant_common.h"

namespace {

using zel::clear;

template <class T>
void handBack(T** previous, T* old, T* now) {
  if (previous && old != now) *previous = old;
}

// Runs a list operation on an info's list, made on first use.
template <class Info, class Operation>
int32_t onList(Info* info, int32_t (*listOf)(Info*, ZelBkList**), Operation operation) {
  ZelBkList* list = nullptr;
  if (int32_t r = listOf(info, &list); r != 0) return r;
  return operation(list);
}

// Takes an item out of a list without destroying it.
int32_t takeOut(ZelBkList* list, ZelBkItem* item) {
  int32_t position = 0;
  BkListFindItem(list, item, &position);
  return BkListRemove(list, position, nullptr);
}

}  // namespace

NV_ENTRY int32_t BkInfoCreate(ZelBkInfo** out, ZelImgHandle* owner, ZelBkItem* parentItem) {
  if (!out) return ZEL_BK_NO_INFO;
  *out = zel::block::make<ZelBkInfo>();
  if (!*out) return ZEL_BK_INFO_NO_MEMORY;
  (*out)->parentItem = parentItem;
  if (!parentItem) (*out)->owner = owner;
  return 0;
}

NV_ENTRY void BkInfoDestroy(ZelBkInfo* info) {
  if (!info) return;
  BkListDestroy(info->list);
  zel::block::release(info);
}

namespace {

// The root above an info: up through the parent items until an info has
// none (or its parent item is in no tree).
ZelBkInfo* rootOf(ZelBkInfo* info) {
  while (info->parentItem && info->parentItem->parentInfo) info = info->parentItem->parentInfo;
  return info;
}

}  // namespace

NV_ENTRY int32_t BkInfoGetOwner(ZelBkInfo* info, ZelImgHandle** owner) {
  clear(owner);
  if (!info) return ZEL_BK_NO_INFO;
  if (owner) *owner = rootOf(info)->owner;
  return 0;
}

NV_ENTRY int32_t BkInfoSetOwner(ZelBkInfo* info, ZelImgHandle* owner, ZelImgHandle** previous) {
  clear(previous);
  if (!info) return ZEL_BK_NO_INFO;
  ZelBkInfo* root = rootOf(info);
  handBack(previous, root->owner, owner);
  root->owner = owner;
  return 0;
}

NV_ENTRY int32_t BkInfoGetList(ZelBkInfo* info, ZelBkList** list) {
  clear(list);
  if (!info) return ZEL_BK_NO_INFO;
  if (!info->list) {
    if (int32_t r = BkListCreate(info, &info->list, ZEL_BK_TREE_LIST); r != 0) return r;
  }
  if (list) *list = info->list;
  return 0;
}

NV_ENTRY int32_t BkInfoSetList(ZelBkInfo* info, ZelBkList* list, ZelBkList** previous) {
  clear(previous);
  if (!info) return ZEL_BK_NO_INFO;
  handBack(previous, info->list, list);
  info->list = list;
  if (list) BkListSetOwner(list, info, nullptr);
  return 0;
}

NV_ENTRY int32_t BkInfoGetParentItem(ZelBkInfo* info, ZelBkItem** item) {
  clear(item);
  if (!info) return ZEL_BK_NO_INFO;
  if (item) *item = info->parentItem;
  return 0;
}

NV_ENTRY int32_t BkInfoSetParentItem(ZelBkInfo* info, ZelBkItem* item, ZelBkItem** previous) {
  clear(previous);
  if (!info) return ZEL_BK_NO_INFO;
  handBack(previous, info->parentItem, item);
  info->parentItem = item;
  return 0;
}

NV_ENTRY int32_t BkInfoGetUpper(ZelBkInfo* info, ZelBkInfo** upper) {
  clear(upper);
  if (!info) return ZEL_BK_NO_INFO;
  if (upper) *upper = info->parentItem ? info->parentItem->parentInfo : info;
  return 0;
}

NV_ENTRY int32_t BkInfoGetLevel(ZelBkInfo* info, int32_t* level) {
  clear(level);
  if (!info) return ZEL_BK_NO_INFO;
  int32_t n = 1;
  while (info->parentItem && info->parentItem->parentInfo) info = info->parentItem->parentInfo, ++n;
  if (info->parentItem) ++n;  // a level whose parent item is in no tree yet
  if (level) *level = n;
  return 0;
}

NV_ENTRY int32_t BkInfoGetChanged(ZelBkInfo* info, int32_t* changed) {
  clear(changed);
  return onList(info, BkInfoGetList, [&](ZelBkList* l) { return BkListGetChanged(l, changed); });
}

NV_ENTRY int32_t BkInfoSetChanged(ZelBkInfo* info, int32_t changed) {
  if (!info) return ZEL_BK_NO_INFO;
  return info->list ? BkListSetChanged(info->list, changed) : 0;
}

NV_ENTRY int32_t BkInfoAppend(ZelBkInfo* info, ZelBkItem* item) {
  return onList(info, BkInfoGetList, [&](ZelBkList* l) { return BkListAppend(l, item); });
}

NV_ENTRY int32_t BkInfoInsert(ZelBkInfo* info, int32_t position, ZelBkItem* item) {
  return onList(info, BkInfoGetList, [&](ZelBkList* l) { return BkListInsert(l, position, item); });
}

NV_ENTRY int32_t BkInfoGetCount(ZelBkInfo* info, int32_t* count) {
  clear(count);
  return onList(info, BkInfoGetList, [&](ZelBkList* l) { return BkListGetCount(l, count); });
}

NV_ENTRY int32_t BkInfoGetItem(ZelBkInfo* info, int32_t position, ZelBkItem** item) {
  clear(item);
  return onList(info, BkInfoGetList, [&](ZelBkList* l) { return BkListGetItem(l, position, item); });
}

NV_ENTRY int32_t BkInfoGetPos(ZelBkInfo* info, const ZelBkItem* item, int32_t* position) {
  clear(position);
  return onList(info, BkInfoGetList, [&](ZelBkList* l) { return BkListFindItem(l, item, position); });
}

NV_ENTRY int32_t BkInfoRemove(ZelBkInfo* info, ZelBkItem* item) {
  return onList(info, BkInfoGetList, [&](ZelBkList* l) { return takeOut(l, item); });
}

NV_ENTRY int32_t PageBkInfoCreate(ZelPageBkInfo** out, ZelPageImg* page) {
  if (!out) return ZEL_BK_NO_PAGE_INFO;
  *out = zel::block::make<ZelPageBkInfo>();
  if (!*out) return ZEL_BK_PAGE_NO_MEMORY;
  (*out)->tag = ZEL_PAGE_BK_TAG;
  (*out)->page = page;
  return 0;
}

NV_ENTRY int32_t PageBkInfoIsValid(const void* record) {
  // Both kinds of info are at least 24 bytes; a bookmark info begins with
  // a pointer, whose low word is never the tag (blocks are 16-byte aligned).
  return record && *static_cast<const uint32_t*>(record) == ZEL_PAGE_BK_TAG ? 1 : 0;
}

NV_ENTRY void PageBkInfoDestroy(ZelPageBkInfo* info) {
  if (!info) return;
  BkListDestroy(info->list);
  zel::block::release(info);
}

NV_ENTRY int32_t PageBkInfoGetList(ZelPageBkInfo* info, ZelBkList** list) {
  clear(list);
  if (!info) return ZEL_BK_NO_PAGE_INFO;
  if (!info->list) {
    if (int32_t r = BkListCreate(info, &info->list, ZEL_BK_PAGE_LIST); r != 0) return r;
  }
  if (list) *list = info->list;
  return 0;
}

NV_ENTRY int32_t PageBkInfoSetList(ZelPageBkInfo* info, ZelBkList* list, ZelBkList** previous) {
  clear(previous);
  if (!info) return ZEL_BK_NO_PAGE_INFO;
  handBack(previous, info->list, list);
  info->list = list;
  if (list) BkListSetPageOwner(list, info, nullptr);
  return 0;
}

NV_ENTRY int32_t PageBkInfoGetPage(ZelPageBkInfo* info, ZelPageImg** page) {
  clear(page);
  if (int32_t r = PageBkInfoGetList(info, nullptr); r != 0) return r;
  if (page) *page = info->page;
  return 0;
}

NV_ENTRY int32_t PageBkInfoSetPage(ZelPageBkInfo* info, ZelPageImg* page, ZelPageImg** previous) {
  clear(previous);
  if (!info) return ZEL_BK_NO_PAGE_INFO;
  handBack(previous, info->page, page);
  info->page = page;
  return 0;
}

NV_ENTRY int32_t PageBkInfoGetChanged(ZelPageBkInfo* info, int32_t* changed) {
  clear(changed);
  return onList(info, PageBkInfoGetList, [&](ZelBkList* l) { return BkListGetChanged(l, changed); });
}

NV_ENTRY int32_t PageBkInfoSetChanged(ZelPageBkInfo* info, int32_t changed) {
  if (!info) return ZEL_BK_NO_PAGE_INFO;
  return info->list ? BkListSetChanged(info->list, changed) : 0;
}

NV_ENTRY int32_t PageBkInfoAppend(ZelPageBkInfo* info, ZelBkItem* item) {
  return onList(info, PageBkInfoGetList, [&](ZelBkList* l) { return BkListAppend(l, item); });
}

NV_ENTRY int32_t PageBkInfoGetCount(ZelPageBkInfo* info, int32_t* count) {
  clear(count);
  return onList(info, PageBkInfoGetList, [&](ZelBkList* l) { return BkListGetCount(l, count); });
}

NV_ENTRY int32_t PageBkInfoGetItem(ZelPageBkInfo* info, int32_t position, ZelBkItem** item) {
  clear(item);
  return onList(info, PageBkInfoGetList, [&](ZelBkList* l) { return BkListGetItem(l, position, item); });
}

NV_ENTRY int32_t PageBkInfoGetPos(ZelPageBkInfo* info, const ZelBkItem* item, int32_t* position) {
  clear(position);
  return onList(info, PageBkInfoGetList, [&](ZelBkList* l) { return BkListFindItem(l, item, position); });
}

NV_ENTRY int32_t PageBkInfoRemove(ZelPageBkInfo* info, ZelBkItem* item) {
  return onList(info, PageBkInfoGetList, [&](ZelBkList* l) { return takeOut(l, item); });
}
