// The bookmark item: its links into the tree and its page, its bookmark
// annotation item, and its copies.
#include <plat/export.h>
#include <plat/text.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include <atomic>

#include "records/ant_block.h"
#include "records/ant_common.h"
#include "records/bk_page.h"

namespace zel::bk {
namespace {
std::atomic<PageNumberOf> source{nullptr};
}

PageNumberOf setPageNumberSource(PageNumberOf s) { return source.exchange(s); }

int32_t pageNumberOf(ZelPageImg* page, int32_t* pageNo) {
  if (pageNo) *pageNo = 0;
  PageNumberOf s = source.load();
  if (!page || !s) return ZEL_PAGE_NONE;
  return s(page, pageNo);
}

}  // namespace zel::bk

namespace {

using zel::clear;

template <class T>
int32_t setLink(ZelBkItem* item, T* ZelBkItem::*field, T* value, T** previous) {
  clear(previous);
  if (!item) return ZEL_BK_NO_ITEM;
  if (previous && item->*field != value) *previous = item->*field;
  item->*field = value;
  return 0;
}

template <class T>
int32_t getLink(ZelBkItem* item, T* ZelBkItem::*field, T** out) {
  clear(out);
  if (!item) return ZEL_BK_NO_ITEM;
  if (out) *out = item->*field;
  return 0;
}

}  // namespace

NV_ENTRY int32_t BkItemCreate(ZelBkItem** out, ZelAntItem* antItem) {
  if (!out) return ZEL_BK_NO_ITEM;
  *out = nullptr;
  if (!antItem) return ZEL_ITEM_NONE;  // a bookmark is its label
  auto* item = zel::block::make<ZelBkItem>();
  if (!item) return ZEL_BK_ITEM_NO_MEMORY;
  if (int32_t r = BkItemSetAntItem(item, antItem, nullptr); r != 0) {
    zel::block::release(item);
    return r;
  }
  *out = item;
  return 0;
}

NV_ENTRY void BkItemDestroy(ZelBkItem* item) {
  if (!item) return;
  AntFreeItem(item->antItem);
  zel::block::release(item);
}

NV_ENTRY int32_t BkItemGetParentInfo(ZelBkItem* item, ZelBkInfo** info) {
  return getLink(item, &ZelBkItem::parentInfo, info);
}
NV_ENTRY int32_t BkItemSetParentInfo(ZelBkItem* item, ZelBkInfo* info, ZelBkInfo** previous) {
  return setLink(item, &ZelBkItem::parentInfo, info, previous);
}

NV_ENTRY int32_t BkItemGetChildInfo(ZelBkItem* item, ZelBkInfo** info) {
  clear(info);
  if (!item) return ZEL_BK_NO_ITEM;
  if (!item->childInfo) {
    if (int32_t r = BkInfoCreate(&item->childInfo, nullptr, item); r != 0) return r;
  }
  if (info) *info = item->childInfo;
  return 0;
}
NV_ENTRY int32_t BkItemSetChildInfo(ZelBkItem* item, ZelBkInfo* info, ZelBkInfo** previous) {
  return setLink(item, &ZelBkItem::childInfo, info, previous);
}

NV_ENTRY int32_t BkItemGetPageBkInfo(ZelBkItem* item, ZelPageBkInfo** info) {
  return getLink(item, &ZelBkItem::pageInfo, info);
}
NV_ENTRY int32_t BkItemSetPageBkInfo(ZelBkItem* item, ZelPageBkInfo* info, ZelPageBkInfo** previous) {
  return setLink(item, &ZelBkItem::pageInfo, info, previous);
}

NV_ENTRY int32_t BkItemGetAntItem(ZelBkItem* item, ZelAntItem** antItem) {
  return getLink(item, &ZelBkItem::antItem, antItem);
}

NV_ENTRY int32_t BkItemSetAntItem(ZelBkItem* item, ZelAntItem* antItem, ZelAntItem** previous) {
  clear(previous);
  if (!item) return ZEL_BK_NO_ITEM;
  if (antItem == item->antItem) return 0;
  if (int32_t r = AntExchangeItemBookmark(antItem, item, nullptr); r != 0) return r;
  ZelAntItem* old = item->antItem;
  item->antItem = antItem;
  if (previous) *previous = old;
  else AntFreeItem(old);
  return 0;
}

NV_ENTRY int32_t BkItemGetTreePos(ZelBkItem* item, int32_t* position) {
  clear(position);
  if (!item) return ZEL_BK_NO_ITEM;
  return BkInfoGetPos(item->parentInfo, item, position);
}

NV_ENTRY int32_t BkItemGetPagePos(ZelBkItem* item, int32_t* position) {
  clear(position);
  if (!item) return ZEL_BK_NO_ITEM;
  return PageBkInfoGetPos(item->pageInfo, item, position);
}

NV_ENTRY int32_t BkItemGetParentItem(ZelBkItem* item, ZelBkItem** parent) {
  clear(parent);
  if (!item) return ZEL_BK_NO_ITEM;
  return BkInfoGetParentItem(item->parentInfo, parent);
}

NV_ENTRY int32_t BkItemGetLevel(ZelBkItem* item, int32_t* level) {
  clear(level);
  if (!item) return ZEL_BK_NO_ITEM;
  return BkInfoGetLevel(item->parentInfo, level);
}

NV_ENTRY int32_t BkItemGetTitle(ZelBkItem* item, char* out, int32_t size) {
  if (out && size > 0) *out = '\0';
  if (!item) return ZEL_BK_NO_ITEM;
  if (!item->antItem) return ZEL_ITEM_NONE;
  const ZelAntText* text = item->antItem->text;
  if (!text) return ZEL_ITEM_NO_TEXT;
  if (out && size > 0 && text->text) plat::text::copyToBuffer(out, size_t(size), text->text);
  return 0;
}

NV_ENTRY int32_t BkItemGetPageNo(ZelBkItem* item, int32_t* pageNo) {
  clear(pageNo);
  if (!item) return ZEL_BK_NO_ITEM;
  ZelPageImg* page = nullptr;
  if (int32_t r = PageBkInfoGetPage(item->pageInfo, &page); r != 0) return r;
  return zel::bk::pageNumberOf(page, pageNo);
}

NV_ENTRY int32_t BkItemDuplicate(ZelBkItem* item, ZelBkItem** copy) {
  clear(copy);
  if (!item) return ZEL_BK_NO_ITEM;
  ZelAntItem* replica = nullptr;
  if (int32_t r = AntReplicateItem(item->antItem, &replica); r != 0) return r;
  if (int32_t r = BkItemCreate(copy, replica); r != 0) {
    AntFreeItem(replica);
    return r;
  }
  return 0;
}

NV_ENTRY int32_t BkItemSnapshot(ZelBkItem* item, ZelBkItem** snapshot) {
  clear(snapshot);
  if (!item || !snapshot) return ZEL_BK_NO_ITEM;
  auto* copy = zel::block::make<ZelBkItem>();
  if (!copy) return ZEL_BK_ITEM_NO_MEMORY;
  *copy = *item;
  copy->antItem = nullptr;
  if (item->antItem) {
    if (int32_t r = AntSnapshotItem(item->antItem, &copy->antItem); r != 0) {
      zel::block::release(copy);
      return r;
    }
  }
  *snapshot = copy;
  return 0;
}

NV_ENTRY int32_t BkItemRestore(ZelBkItem* item, ZelBkItem* snapshot) {
  if (!item || !snapshot) return ZEL_BK_NO_ITEM;
  int32_t r = 0;
  if (item->antItem && snapshot->antItem) r = AntRestoreItem(item->antItem, snapshot->antItem);
  else AntFreeItemSnapshot(snapshot->antItem);
  zel::block::release(snapshot);
  return r;
}

NV_ENTRY void BkItemFreeSnapshot(ZelBkItem* snapshot) {
  if (!snapshot) return;
  AntFreeItemSnapshot(snapshot->antItem);
  zel::block::release(snapshot);
}
