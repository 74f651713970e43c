#pragma once
// Links of the viewer's doubly linked lists of numbered nodes: the first
// node's `previous` points at itself.

namespace zel {

// Links `node` before `at`, which is in `list`.
template <class List, class Node>
void linkBefore(List* list, Node* at, Node* node) {
  node->next = at;
  if (at == list->first) {
    node->previous = node;
    list->first = node;
  } else {
    node->previous = at->previous;
    at->previous->next = node;
  }
  at->previous = node;
}

}  // namespace zel
