// The item list: the z-order of a page's annotations.  Its ends link to
// themselves, and an empty list is one node with position 0 and no item,
// so no link is ever null.
#include <plat/export.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>

#include "records/ant_block.h"
#include "records/ant_list.h"

namespace {

using Node = ZelAntItemNode;

// Keeps items in a doubly linked list numbered from 1 at the top, with a cursor that remembers the
// last place used. Lookups walk from the cursor, and most changes go through a seek followed by
// linking or unlinking there. Each change must leave the positions without gaps and equal to the
// listPosition of the items, because searching, counting and the empty test all read them. The
// list owns its items; detaching hands one back in its node, and inserting takes a node over.
bool isEmpty(const ZelAntItemList* list) { return list->head->position == 0; }

// Linked to itself, a node is a complete list of one. The position is not set here: AntListCreate
// relies on it being 0 from block::make, and other callers number the node when they link it.
Node* newNode(ZelAntItem* item) {
  Node* node = zel::block::make<Node>();
  if (node) node->item = item, node->previous = node->next = node;
  return node;
}

// Keeps the item's own copy of the position in step; number nodes through this and not by setting
// the field.
void place(Node* node, uint32_t position) {
  node->position = position;
  if (node->item) node->item->listPosition = int32_t(position);
}

// Stops at the node whose next is itself, so the tail must be linked that way before this runs.
void renumberFrom(Node* node, uint32_t position) {
  for (;; node = node->next) {
    place(node, position++);
    if (node->next == node) return;
  }
}

// Unlinks the cursor's node from a list of two or more; the list's ends
// and cursor follow the rule of deletion.
void unlinkCursor(ZelAntItemList* list) {
  Node* node = list->cursor;
  bool wasTail = node == list->tail;
  if (node == list->head) {
    // The cursor goes to the node after the removed one, or to the one before when the tail goes.
    // Deleting 2 from 1 to 4 leaves the cursor on the old 3, now numbered 2.
    list->head = list->cursor = node->next;
    list->head->previous = list->head;
  } else if (wasTail) {
    list->tail = list->cursor = node->previous;
    list->tail->next = list->tail;
  } else {
    node->previous->next = node->next;
    node->next->previous = node->previous;
    list->cursor = node->next;
  }
  // Cut loose so that the node can be handed out or released without pointing into the list.
  // Removing the tail changes no other number, so only the other cases renumber.
  node->previous = node->next = node;
  if (!wasTail) renumberFrom(list->head, 1);
}

}  // namespace

NV_ENTRY int32_t AntListCreate(ZelAntItemList** out) {
  if (!out) return ZEL_LIST_NONE;
  *out = nullptr;
  auto* list = zel::block::make<ZelAntItemList>();
  Node* empty = list ? newNode(nullptr) : nullptr;
  if (!empty) {
    zel::block::release(list);
    return ZEL_LIST_NO_MEMORY;
  }
  list->head = list->cursor = list->tail = empty;
  *out = list;
  return 0;
}

NV_ENTRY void AntListDestroy(ZelAntItemList* list) {
  if (!list) return;
  for (Node* node = list->head; node;) {
    // Read before the node is released. The tail points to itself, so it has to be turned into
    // null to end the loop.
    Node* next = node->next == node ? nullptr : node->next;
    AntFreeItem(node->item);
    zel::block::release(node);
    node = next;
  }
  zel::block::release(list);
}

// Moves the cursor, and leaves it where it was when the position is not found. Position -1 means
// the tail.
NV_ENTRY int32_t AntListSeek(ZelAntItemList* list, int32_t position) {
  if (!list) return ZEL_LIST_NONE;
  if (isEmpty(list)) return ZEL_LIST_EMPTY;
  if (position == -1) {
    list->cursor = list->tail;
    return 0;
  }
  // Other negative positions become very large numbers: the walk runs to the tail and fails there.
  // Position 0 walks to the head and fails in the same way.
  uint32_t wanted = uint32_t(position);
  Node* node = list->cursor;
  while (node->position != wanted) {
    Node* step = wanted > node->position ? node->next : node->previous;
    // A step that stays on the same node means an end was reached. With five items and the cursor
    // at 3, looking for 7 goes to 4, then 5, and stops.
    if (step == node) return ZEL_LIST_NO_POSITION;
    node = step;
  }
  list->cursor = node;
  return 0;
}

// The item stays the list's property. The cursor moves even when `item` is null.
NV_ENTRY int32_t AntListGet(ZelAntItemList* list, int32_t position, ZelAntItem** item) {
  if (item) *item = nullptr;
  if (int32_t r = AntListSeek(list, position); r != 0) return r;
  if (item) *item = list->cursor->item;
  return 0;
}

NV_ENTRY int32_t AntListCount(const ZelAntItemList* list, int32_t* count) {
  if (count) *count = 0;
  if (!list) return ZEL_LIST_NONE;
  // Numbering runs from 1 without gaps, so the tail's position is the count; the empty node's 0
  // gives a count of 0.
  if (count) *count = int32_t(list->tail->position);
  return 0;
}

// The list owns the item only after a return of 0; on an error it is still the caller's.
NV_ENTRY int32_t AntListAppend(ZelAntItemList* list, ZelAntItem* item) {
  if (!list) return ZEL_LIST_NONE;
  if (isEmpty(list)) {
    // The empty node is filled instead of a second one being linked, so this path needs no memory.
    list->head->item = item;
    place(list->head, 1);
    list->cursor = list->head;
    return 0;
  }
  Node* node = newNode(item);
  if (!node) return ZEL_LIST_NO_MEMORY;
  node->previous = list->tail;
  list->tail->next = node;
  place(node, list->tail->position + 1);
  list->tail = list->cursor = node;
  return 0;
}

NV_ENTRY int32_t AntListPrepend(ZelAntItemList* list, ZelAntItem* item) {
  if (!list) return ZEL_LIST_NONE;
  if (isEmpty(list)) return AntListAppend(list, item);
  Node* node = newNode(item);
  if (!node) return ZEL_LIST_NO_MEMORY;
  node->next = list->head;
  list->head->previous = node;
  list->head = list->cursor = node;
  // Every item below moves down by one, so the whole list is renumbered; prependAll does this once
  // for many items.
  renumberFrom(node, 1);
  return 0;
}

namespace zel::antlist {

int32_t prependAll(ZelAntItemList* list, const std::vector<ZelAntItem*>& topFirst) {
  if (!list) return ZEL_LIST_NONE;
  if (topFirst.empty()) return 0;
  // An empty list's own node takes the bottom item, as a first prepend does.
  const bool empty = isEmpty(list);
  // For three items and an empty list, two nodes are made and the third item goes into the list's
  // own node.
  const size_t made = empty ? topFirst.size() - 1 : topFirst.size();
  std::vector<Node*> nodes;
  // Reserved before the first node exists, so the push_back calls below do not allocate while
  // nodes are held only here.
  nodes.reserve(made);
  for (size_t i = 0; i < made; ++i) {
    Node* node = newNode(topFirst[i]);
    if (!node) {
      // Only the nodes are released; the items stay with the caller.
      for (Node* n : nodes) zel::block::release(n);
      return ZEL_LIST_NO_MEMORY;
    }
    nodes.push_back(node);
  }
  if (empty) list->head->item = topFirst.back();
  Node* below = list->head;
  // Links from the bottom up. For {a, b} above head h, b goes on h first, then a on b, and a
  // becomes the head. The tail does not change.
  for (size_t i = nodes.size(); i-- > 0;) {
    nodes[i]->next = below;
    below->previous = nodes[i];
    below = nodes[i];
  }
  below->previous = below;
  list->head = list->cursor = below;
  renumberFrom(below, 1);
  return 0;
}

}  // namespace zel::antlist

NV_ENTRY int32_t AntListDelete(ZelAntItemList* list, int32_t position) {
  if (int32_t r = AntListSeek(list, position); r != 0) return r;
  Node* node = list->cursor;
  // The item is freed with its node; use AntListTakeOut to keep it.
  AntFreeItem(node->item);
  node->item = nullptr;
  if (list->head == list->tail) {
    // Head, cursor and tail already point at this node, so position 0 alone turns it into the
    // empty list.
    node->position = 0;  // the empty node
    return 0;
  }
  unlinkCursor(list);
  zel::block::release(node);
  return 0;
}

NV_ENTRY int32_t AntListDetach(ZelAntItemList* list, int32_t position, ZelAntItemNode** out) {
  if (out) *out = nullptr;
  if (!list) return ZEL_LIST_NONE;
  if (!out) return ZEL_LIST_NO_POSITION;
  if (int32_t r = AntListSeek(list, position); r != 0) return r;
  Node* node = list->cursor;
  if (list->head == list->tail) {
    // The list keeps its only node as the empty node; the item leaves in
    // a node of its own.
    Node* handed = newNode(node->item);
    if (!handed) return ZEL_LIST_NO_MEMORY;
    handed->position = node->position;
    node->item = nullptr;
    node->position = 0;
    *out = handed;
    return 0;
  }
  // The node goes out with its item and its old number; the caller now owns both.
  unlinkCursor(list);
  *out = node;
  return 0;
}

NV_ENTRY int32_t AntListInsert(ZelAntItemList* list, int32_t position, ZelAntItemNode* node) {
  if (!list) return ZEL_LIST_NONE;
  if (!node) return ZEL_ITEM_NONE;
  // The node may still carry links from elsewhere, and the branches below rely on it being linked
  // to itself where they set no neighbour.
  node->previous = node->next = node;
  int32_t found = AntListSeek(list, position);
  // The requested position does not matter here: the node becomes number 1 and replaces the empty
  // node.
  if (found == ZEL_LIST_EMPTY) {
    zel::block::release(list->head);
    list->head = list->cursor = list->tail = node;
    // A position past the end, or 0, appends the node instead of failing.
    place(node, 1);
  } else if (found == ZEL_LIST_NO_POSITION) {
    node->previous = list->tail;
    list->tail->next = node;
    place(node, list->tail->position + 1);
    list->tail = list->cursor = node;
  } else if (found != 0) {
    return found;
  } else {
    // The node goes before the one found and takes its number. With -1 the tail is found, so in a
    // list of three the new node becomes 3 and the old tail 4.
    Node* at = list->cursor;
    node->next = at;
    if (at == list->head) {
      list->head = node;
    } else {
      // The old neighbour must be read before at->previous is overwritten below.
      node->previous = at->previous;
      at->previous->next = node;
    }
    at->previous = node;
    list->cursor = node;
    renumberFrom(node, at->position);
  }
  return 0;
}

// `to` is counted after the item has been taken out, which makes it the final position: moving 1
// to 3 in A B C D gives B C A D, and moving 1 to 4 finds no such place in the remaining three and
// appends.
NV_ENTRY int32_t AntListMove(ZelAntItemList* list, int32_t from, int32_t to) {
  ZelAntItemNode* node = nullptr;
  if (int32_t r = AntListDetach(list, from, &node); r != 0) return r;
  if (int32_t r = AntListInsert(list, to, node); r != 0) {
    AntListInsert(list, from, node);
    return r;
  }
  return 0;
}

NV_ENTRY int32_t AntListTakeOut(ZelAntItemList* list, int32_t position, ZelAntItem** item) {
  if (item) *item = nullptr;
  ZelAntItemNode* node = nullptr;
  if (int32_t r = AntListDetach(list, position, &node); r != 0) return r;
  if (item) *item = node->item;
  // Only the node goes; the item passes to the caller, still with its old listPosition.
  zel::block::release(node);
  return 0;
}

NV_ENTRY int32_t AntListPutIn(ZelAntItemList* list, int32_t position, ZelAntItem* item) {
  if (!list) return ZEL_LIST_NONE;
  Node* node = newNode(item);
  if (!node) return ZEL_LIST_NO_MEMORY;
  if (int32_t r = AntListInsert(list, position, node); r != 0) {
    // The item is not freed, so on an error it still belongs to the caller.
    zel::block::release(node);
    return r;
  }
  return 0;
}

NV_ENTRY int32_t AntListReplicate(ZelAntItemList* list, ZelAntItemList** out) {
  if (out) *out = nullptr;
  if (!list || !out) return ZEL_LIST_NONE;
  ZelAntItemList* copy = nullptr;
  if (int32_t r = AntListCreate(&copy); r != 0) return r;
  for (Node* node = isEmpty(list) ? nullptr : list->head; node; node = node->next == node ? nullptr : node->next) {
    ZelAntItem* item = nullptr;
    int32_t r = AntReplicateItem(node->item, &item);
    // A copy that did not get into the list is not reached by AntListDestroy and must be freed
    // here.
    if (r == 0 && (r = AntListAppend(copy, item)) != 0) AntFreeItem(item);
    if (r != 0) {
      AntListDestroy(copy);
      return r;
    }
  }
  *out = copy;
  return 0;
}
