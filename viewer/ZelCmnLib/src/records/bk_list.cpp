// The bookmark list: the ordered items of one tree level or of one page,
// with a cursor.  The ends link to themselves; an empty list has no nodes.
#include <plat/export.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include "records/ant_block.h"
#include "records/ant_common.h"
#include "base/node_links.h"

namespace {

using BkNode = ZelBkNode;
using zel::clear;

// The item takes the list's owner as its tree level or its page.
void claim(const ZelBkList* list, ZelBkItem* item) {
  if (!item) return;
  if (list->kind == ZEL_BK_PAGE_LIST) item->pageInfo = list->ownerPageInfo;
  else item->parentInfo = list->ownerInfo;
}

void renumberBk(BkNode* node, uint32_t position) {
  for (;; node = node->next) {
    node->position = position++;
    if (node->next == node) return;
  }
}

BkNode* newBkNode(ZelBkItem* item) {
  BkNode* node = zel::block::make<BkNode>();
  if (node) node->item = item, node->previous = node->next = node;
  return node;
}

void linkLast(ZelBkList* list, BkNode* node) {
  node->previous = list->last;
  node->next = node;
  list->last->next = node;
  node->position = list->last->position + 1;
  list->last = node;
}

void linkOnly(ZelBkList* list, BkNode* node) {
  node->previous = node->next = node;
  node->position = 1;
  list->first = list->cursor = list->last = node;
}

}  // namespace

NV_ENTRY int32_t BkListCreate(void* owner, ZelBkList** out, int32_t kind) {
  if (!out) return ZEL_BK_NO_LIST;
  *out = zel::block::make<ZelBkList>();
  if (!*out) return ZEL_BK_LIST_NO_MEMORY;
  (*out)->kind = kind;
  if (kind == ZEL_BK_PAGE_LIST) (*out)->ownerPageInfo = static_cast<ZelPageBkInfo*>(owner);
  else (*out)->ownerInfo = static_cast<ZelBkInfo*>(owner);
  return 0;
}

NV_ENTRY void BkListDestroy(ZelBkList* list) {
  if (!list) return;
  for (BkNode* node = list->first; node;) {
    BkNode* next = node->next == node ? nullptr : node->next;
    BkItemDestroy(node->item);
    zel::block::release(node);
    node = next;
  }
  zel::block::release(list);
}

NV_ENTRY int32_t BkListSeek(ZelBkList* list, int32_t position) {
  if (!list) return ZEL_BK_NO_LIST;
  if (!list->cursor || list->cursor->position == 0) return ZEL_BK_LIST_EMPTY;
  if (position == -1) {
    list->cursor = list->last;
    return 0;
  }
  uint32_t wanted = uint32_t(position);
  BkNode* node = list->cursor;
  while (node->position != wanted) {
    BkNode* step = wanted > node->position ? node->next : node->previous;
    if (step == node) return ZEL_BK_NO_POSITION;
    node = step;
  }
  list->cursor = node;
  return 0;
}

NV_ENTRY int32_t BkListGetCount(ZelBkList* list, int32_t* count) {
  clear(count);
  if (!list) return ZEL_BK_NO_LIST;
  if (!list->last) return ZEL_BK_LIST_EMPTY;
  if (count) *count = int32_t(list->last->position);
  return 0;
}

NV_ENTRY int32_t BkListGetItem(ZelBkList* list, int32_t position, ZelBkItem** item) {
  clear(item);
  if (int32_t r = BkListSeek(list, position); r != 0) return r;
  if (item) *item = list->cursor->item;
  return 0;
}

NV_ENTRY int32_t BkListFindItem(ZelBkList* list, const ZelBkItem* item, int32_t* position) {
  clear(position);
  if (!list) return ZEL_BK_NO_LIST;
  for (BkNode* node = list->first; node; node = node->next == node ? nullptr : node->next) {
    if (node->item == item) {
      if (position) *position = int32_t(node->position);
      return 0;
    }
  }
  return 0;
}

NV_ENTRY int32_t BkListAppend(ZelBkList* list, ZelBkItem* item) {
  if (!list) return ZEL_BK_NO_LIST;
  BkNode* node = newBkNode(item);
  if (!node) return ZEL_BK_LIST_NO_MEMORY;
  if (!list->last) linkOnly(list, node);
  else linkLast(list, node);
  claim(list, item);
  return 0;
}

NV_ENTRY int32_t BkListInsert(ZelBkList* list, int32_t position, ZelBkItem* item) {
  if (!list) return ZEL_BK_NO_LIST;
  BkNode* cursor = list->cursor;
  int32_t found = BkListSeek(list, position);
  if (found == ZEL_BK_LIST_EMPTY || found == ZEL_BK_NO_POSITION) return BkListAppend(list, item);
  if (found != 0) return found;
  BkNode* node = newBkNode(item);
  if (!node) {
    list->cursor = cursor;
    return ZEL_BK_LIST_NO_MEMORY;
  }
  BkNode* at = list->cursor;
  uint32_t place = at->position;
  zel::linkBefore(list, at, node);
  list->cursor = node;
  renumberBk(node, place);
  claim(list, item);
  return 0;
}

NV_ENTRY int32_t BkListDetach(ZelBkList* list, int32_t position, ZelBkNode** out) {
  clear(out);
  if (int32_t r = BkListSeek(list, position); r != 0) return r;
  BkNode* node = list->cursor;
  BkNode* p = node->previous;
  BkNode* x = node->next;
  if (list->first == list->last) {
    list->first = list->cursor = list->last = nullptr;
  } else if (node == list->first) {
    x->previous = x;
    list->first = list->cursor = x;
    renumberBk(x, 1);
  } else if (node == list->last) {
    p->next = p;
    list->last = list->cursor = p;
  } else {
    p->next = x;
    x->previous = p;
    list->cursor = x;
    renumberBk(list->first, 1);
  }
  node->previous = node->next = node;
  if (out) *out = node;
  return 0;
}

NV_ENTRY int32_t BkListInsertNode(ZelBkList* list, int32_t position, ZelBkNode* node) {
  if (!list) return ZEL_BK_NO_LIST;
  if (!node) return ZEL_BK_NO_ITEM;
  int32_t found = BkListSeek(list, position);
  if (found == ZEL_BK_LIST_EMPTY) {
    linkOnly(list, node);
  } else if (found == ZEL_BK_NO_POSITION) {
    linkLast(list, node);
  } else if (found != 0) {
    return found;
  } else {
    zel::linkBefore(list, list->cursor, node);
    renumberBk(list->first, 1);
  }
  claim(list, node->item);
  return 0;
}

NV_ENTRY int32_t BkListRemove(ZelBkList* list, int32_t position, ZelBkItem** item) {
  clear(item);
  ZelBkNode* node = nullptr;
  if (int32_t r = BkListDetach(list, position, &node); r != 0) return r;
  if (item) *item = node->item;
  zel::block::release(node);
  return 0;
}

NV_ENTRY int32_t BkListGetOwner(ZelBkList* list, ZelBkInfo** owner) {
  clear(owner);
  if (!list) return ZEL_BK_NO_LIST;
  if (owner) *owner = list->ownerInfo;
  return 0;
}

NV_ENTRY int32_t BkListSetOwner(ZelBkList* list, ZelBkInfo* owner, ZelBkInfo** previous) {
  clear(previous);
  if (!list) return ZEL_BK_NO_LIST;
  if (previous && list->ownerInfo != owner) *previous = list->ownerInfo;
  list->ownerInfo = owner;
  uint32_t position = 1;
  for (BkNode* node = list->first; node; node = node->next == node ? nullptr : node->next) {
    if (node->item) node->item->parentInfo = owner;
    node->position = position++;
  }
  return 0;
}

NV_ENTRY int32_t BkListGetPageOwner(ZelBkList* list, ZelPageBkInfo** owner) {
  clear(owner);
  if (!list) return ZEL_BK_NO_LIST;
  if (owner) *owner = list->ownerPageInfo;
  return 0;
}

NV_ENTRY int32_t BkListSetPageOwner(ZelBkList* list, ZelPageBkInfo* owner, ZelPageBkInfo** previous) {
  clear(previous);
  if (!list) return ZEL_BK_NO_LIST;
  if (previous && list->ownerPageInfo != owner) *previous = list->ownerPageInfo;
  list->ownerPageInfo = owner;
  uint32_t position = 1;
  for (BkNode* node = list->first; node; node = node->next == node ? nullptr : node->next) {
    if (node->item) node->item->pageInfo = owner;
    node->position = position++;
  }
  return 0;
}

NV_ENTRY int32_t BkListGetChanged(ZelBkList* list, int32_t* changed) {
  clear(changed);
  if (!list) return ZEL_BK_NO_LIST;
  if (changed) *changed = list->changed;
  return 0;
}

NV_ENTRY int32_t BkListSetChanged(ZelBkList* list, int32_t changed) {
  if (!list) return ZEL_BK_NO_LIST;
  list->changed = changed;
  return 0;
}

NV_ENTRY int32_t BkListSetKind(ZelBkList* list, int32_t kind) {
  if (!list) return ZEL_BK_NO_LIST;
  list->kind = kind;
  return 0;
}
