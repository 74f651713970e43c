/*
 * Keeps an ordered list as a doubly linked chain whose end nodes link to themselves, so walks stop
 * at a self-link and not at null. The list head holds the ends and a cursor. Reads, writes,
 * removals and inserts find their node through one search that starts at the cursor and leaves it
 * on the node found, so even a read changes the list. Each node stores its own position, which is
 * renewed after changes in the middle or at the top. The exported functions at the end pass their
 * calls on to the functions in the namespace.
 */
#include "document/idx_list.h"

#include <plat/export.h>
#include <zelcmn/errors.h>

#include "records/ant_block.h"
#include "base/node_links.h"

struct ZelIdxEntry {
  void* item;
};

struct ZelIdxNode {
  uint32_t position;
  ZelIdxEntry* entry;
  ZelIdxNode* previous;  // the first node's is itself
  ZelIdxNode* next;      // the last node's is itself
};

// The three pointers are null together while the list is empty: the first append sets them all and
// removing the only entry clears them all.
struct ZelIdxInfo {
  ZelIdxNode* first;
  ZelIdxNode* cursor;
  ZelIdxNode* last;
};

namespace zel::idx {
namespace {

// A node with its entry; null when either allocation fails (`code` says which).
ZelIdxNode* newNode(void* item, int32_t& code) {
  // The entry is made first, so when the node fails there is one block to give back.
  auto* entry = block::make<ZelIdxEntry>();
  if (!entry) {
    code = ZEL_IDX_ENTRY_NO_MEMORY;
    return nullptr;
  }
  auto* node = block::make<ZelIdxNode>();
  if (!node) {
    block::release(entry);
    code = ZEL_IDX_NO_MEMORY;
    return nullptr;
  }
  entry->item = item;
  node->entry = entry;
  return node;
}

void renumberFrom(ZelIdxNode* node, uint32_t position) {
  // The self-link of the last node ends the loop, so the links must be complete before the
  // positions are renewed.
  for (;;) {
    node->position = position++;
    if (node->next == node) return;
    node = node->next;
  }
}

// The node at `position` (-1 the last), walked from the cursor, which
// moves there.
int32_t seek(ZelIdxInfo* list, int32_t position, ZelIdxNode*& out) {
  out = nullptr;
  if (!list) return ZEL_IDX_NONE;
  if (!list->first) return ZEL_IDX_EMPTY;
  // With the cursor at 5, position 7 costs two steps forward and position 3 two steps back; -1
  // goes straight to the last node.
  ZelIdxNode* node = position == -1 ? list->last : list->cursor ? list->cursor : list->first;
  if (position != -1) {
    if (position < 1) return ZEL_IDX_NO_POSITION;
    uint32_t want = uint32_t(position);
    while (node->position < want) {
      // Running off either end returns before the cursor is moved, so a failed search leaves it
      // where it was.
      if (node->next == node) return ZEL_IDX_NO_POSITION;
      node = node->next;
    }
    while (node->position > want) {
      if (node->previous == node) return ZEL_IDX_NO_POSITION;
      node = node->previous;
    }
  }
  list->cursor = node;
  out = node;
  return 0;
}

}  // namespace

int32_t create(ZelIdxInfo** out) {
  if (!out) return ZEL_IDX_NONE;
  *out = block::make<ZelIdxInfo>();
  return *out ? 0 : ZEL_IDX_NO_MEMORY;
}

void destroy(ZelIdxInfo* list) {
  if (!list) return;
  for (ZelIdxNode* node = list->first; node;) {
    // The link is read before the node is released. The items themselves are left alone.
    ZelIdxNode* next = node->next == node ? nullptr : node->next;
    block::release(node->entry);
    block::release(node);
    node = next;
  }
  block::release(list);
}

int32_t count(ZelIdxInfo* list, uint32_t& out) {
  out = 0;
  if (!list) return ZEL_IDX_NONE;
  if (!list->last) return ZEL_IDX_EMPTY;
  // The last node's position serves as the count, which saves a walk and relies on the numbering
  // having no gaps.
  out = list->last->position;
  return 0;
}

int32_t get(ZelIdxInfo* list, int32_t position, void*& item) {
  item = nullptr;
  ZelIdxNode* node;
  if (int32_t r = seek(list, position, node)) return r;
  if (!node->entry) return ZEL_IDX_NO_ENTRY;
  item = node->entry->item;
  return 0;
}

int32_t set(ZelIdxInfo* list, int32_t position, void* item) {
  ZelIdxNode* node;
  if (int32_t r = seek(list, position, node)) return r;
  if (!node->entry) return ZEL_IDX_NO_ENTRY;
  node->entry->item = item;
  return 0;
}

int32_t remove(ZelIdxInfo* list, int32_t position) {
  ZelIdxNode* node;
  if (int32_t r = seek(list, position, node)) return r;
  // Each case moves the cursor to a neighbour, or clears it, before the node is released;
  // otherwise the next search would start in freed memory.
  bool isFirst = node == list->first, isLast = node == list->last;
  if (isFirst && isLast) {
    list->first = list->cursor = list->last = nullptr;
  } else if (isFirst) {
    list->first = list->cursor = node->next;
    list->first->previous = list->first;
    renumberFrom(list->first, 1);
  } else if (isLast) {
    list->last = list->cursor = node->previous;
    list->last->next = list->last;
  } else {
    node->previous->next = node->next;
    node->next->previous = node->previous;
    list->cursor = node->next;
    // Closes the gap in the numbers: 1, 2, 4, 5 becomes 1, 2, 3, 4. Removing the last entry needs
    // no such pass.
    renumberFrom(list->first, 1);
  }
  block::release(node->entry);
  block::release(node);
  return 0;
}

int32_t append(ZelIdxInfo* list, void* item) {
  if (!list) return ZEL_IDX_NONE;
  int32_t code = 0;
  ZelIdxNode* node = newNode(item, code);
  if (!node) return code;
  node->next = node;
  if (!list->last) {
    node->previous = node;
    node->position = 1;
    list->first = list->cursor = node;
  } else {
    node->previous = list->last;
    node->position = list->last->position + 1;
    list->last->next = node;
  }
  list->last = node;
  return 0;
}

int32_t addToTop(ZelIdxInfo* list, void* item) {
  if (!list) return ZEL_IDX_NONE;
  if (!list->first) return append(list, item);
  int32_t code = 0;
  ZelIdxNode* node = newNode(item, code);
  if (!node) return code;
  node->previous = node;
  node->next = list->first;
  list->first->previous = node;
  list->first = node;
  // The former first entry becomes 2 and so on. The cursor stays on its node, whose position grows
  // by one.
  renumberFrom(node, 1);
  return 0;
}

int32_t insert(ZelIdxInfo* list, int32_t position, void* item) {
  if (!list) return ZEL_IDX_NONE;
  ZelIdxNode* at;
  int32_t r = seek(list, position, at);
  // In a list of three, position 0 or 4 therefore appends, while -1 finds the last entry and the
  // new one goes in before it.
  if (r == ZEL_IDX_EMPTY || r == ZEL_IDX_NO_POSITION) return append(list, item);
  if (r) return r;
  int32_t code = 0;
  ZelIdxNode* node = newNode(item, code);
  if (!node) return code;
  zel::linkBefore(list, at, node);
  list->cursor = node;
  // The new node takes the position `at` still holds: inserting at 2 makes the new node 2 and the
  // old second entry 3.
  renumberFrom(node, at->position);
  return 0;
}

int32_t replicate(ZelIdxInfo** copy, ZelIdxInfo* list) {
  if (!copy) return ZEL_IDX_NONE;
  *copy = nullptr;
  if (!list) return ZEL_IDX_NONE;
  if (!list->first) return ZEL_IDX_EMPTY;
  ZelIdxInfo* made;
  if (int32_t r = create(&made)) return r;
  for (ZelIdxNode* node = list->first;; node = node->next) {
    // Just the pointers are copied, so both lists refer to the same items. A failed append drops
    // the partial copy and leaves *copy null.
    if (int32_t r = append(made, node->entry ? node->entry->item : nullptr)) {
      destroy(made);
      return r;
    }
    if (node->next == node) break;
  }
  *copy = made;
  return 0;
}

}  // namespace zel::idx

namespace idx = zel::idx;

NV_ENTRY int32_t ZelILCreateIdxInfo(ZelIdxInfo** out) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&] {
    if (out) *out = nullptr;
    return idx::create(out);
  });
}

NV_ENTRY int32_t ZelILGetIdxItemCount(ZelIdxInfo* list, uint32_t* count) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] {
    uint32_t n = 0;
    int32_t r = idx::count(list, n);
    if (count) *count = n;
    return r;
  });
}

NV_ENTRY int32_t ZelILGetIdxItem(ZelIdxInfo* list, int32_t position, void** item) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] {
    void* found = nullptr;
    int32_t r = idx::get(list, position, found);
    if (item) *item = found;
    return r;
  });
}

NV_ENTRY int32_t ZelILDeleteIdxItem(ZelIdxInfo* list, int32_t position) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] { return idx::remove(list, position); });
}

NV_ENTRY int32_t ZelILAddIdxItemToTop(ZelIdxInfo* list, void* item) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] { return idx::addToTop(list, item); });
}

NV_ENTRY int32_t ZelILInsertIdxItem(ZelIdxInfo* list, int32_t position, void* item) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] { return idx::insert(list, position, item); });
}

NV_ENTRY int32_t ZelILDeleteIdxInfo(ZelIdxInfo* list) {
  return plat::guardedEntry(0, [&] {
    idx::destroy(list);
    return 0;
  });
}

NV_ENTRY int32_t ZelILReplicateIdxInfo(ZelIdxInfo** copy, ZelIdxInfo* list) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&] { return idx::replicate(copy, list); });
}
