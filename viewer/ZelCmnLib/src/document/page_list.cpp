// The page list: a doubly linked list of page-image objects in which every
// page carries its own position and its owner list.
#include <zelcmn/errors.h>

#include <cstring>

#include "records/ant_block.h"
#include "bridges/fleacs.h"
#include "base/gen.h"
#include "document/image.h"
#include "base/node_links.h"
#include "document/page_store.h"

namespace zel::pagelist {
namespace {

// Writes positions from `node` on, into the nodes and their pages.
void renumberFrom(ZelPageList* list, ZelPageNode* node, uint32_t position) {
  for (;;) {
    node->position = position++;
    if (node->page) {
      node->page->position = node->position;
      node->page->ownerList = list;
    }
    if (node->next == node) return;
    node = node->next;
  }
}

void detach(ZelPageList* list, ZelPageNode* node) {
  if (node->page) node->page->ownerList = nullptr;
  bool isFirst = node == list->first, isLast = node == list->last;
  if (isFirst && isLast) {
    list->first = list->current = list->last = nullptr;
  } else if (isFirst) {
    list->first = list->current = node->next;
    list->first->previous = list->first;
    renumberFrom(list, list->first, 1);
  } else if (isLast) {
    list->last = list->current = node->previous;
    list->last->next = list->last;
  } else {
    node->previous->next = node->next;
    node->next->previous = node->previous;
    list->current = node->next;
    renumberFrom(list, list->first, 1);
  }
  node->previous = node->next = node;
}

// Links a node before position n; past the end (or into an empty list) it
// becomes the last.
void attach(ZelPageList* list, int32_t position, ZelPageNode* node) {
  ZelPageNode* at = nullptr;
  if (!list->first || seek(list, position, at) != 0) {
    node->next = node;
    if (!list->last) {
      node->previous = node;
      list->first = list->current = node;
      node->position = 1;
    } else {
      node->previous = list->last;
      list->last->next = node;
      node->position = list->last->position + 1;
    }
    list->last = node;
    renumberFrom(list, node, node->position);
    return;
  }
  zel::linkBefore(list, at, node);
  list->current = node;
  renumberFrom(list, node, at->position);
}

}  // namespace

int32_t create(ZelPageList** out, ZelImgHandle* owner) {
  *out = block::make<ZelPageList>();
  if (!*out) return ZEL_PLIST_NO_MEMORY;
  (*out)->owner = owner;
  return 0;
}

void destroy(ZelPageList* list) {
  if (!list) return;
  for (ZelPageNode* node = list->first; node;) {
    ZelPageNode* next = node->next == node ? nullptr : node->next;
    page::destroy(node->page);
    block::release(node);
    node = next;
  }
  block::release(list);
}

int32_t seek(ZelPageList* list, int32_t position, ZelPageNode*& node) {
  node = nullptr;
  if (!list) return ZEL_PLIST_NONE;
  if (!list->first) return ZEL_PLIST_EMPTY;
  ZelPageNode* at = position == -1 ? list->last : list->current ? list->current : list->first;
  if (position != -1) {
    if (position < 1) return ZEL_PLIST_NO_POSITION;
    while (at->position < uint32_t(position)) {
      if (at->next == at) return ZEL_PLIST_NO_POSITION;
      at = at->next;
    }
    while (at->position > uint32_t(position)) {
      if (at->previous == at) return ZEL_PLIST_NO_POSITION;
      at = at->previous;
    }
  }
  list->current = node = at;
  return 0;
}

int32_t get(ZelPageList* list, int32_t position, ZelPageImg** page) {
  *page = nullptr;
  ZelPageNode* node;
  if (int32_t r = seek(list, position, node)) return r;
  *page = node->page;
  return 0;
}

int32_t positionOf(ZelPageList* list, const ZelPageImg* page, uint32_t& position) {
  position = 0;
  if (!list) return ZEL_PLIST_NONE;
  if (!list->first) return ZEL_PLIST_EMPTY;
  for (ZelPageNode* at = list->first;; at = at->next) {
    if (at->page == page) {
      position = at->position;
      return 0;
    }
    if (at->next == at) return ZEL_PLIST_NO_POSITION;
  }
}

int32_t count(ZelPageList* list, uint32_t& out) {
  out = 0;
  if (!list) return ZEL_PLIST_NONE;
  if (!list->last) return ZEL_PLIST_EMPTY;
  out = list->last->position;
  return 0;
}

int32_t append(ZelPageList* list, ZelPageImg* page) { return insert(list, -2, page); }

int32_t insert(ZelPageList* list, int32_t position, ZelPageImg* page) {
  if (!list) return ZEL_PLIST_NONE;
  auto* node = block::make<ZelPageNode>();
  if (!node) return ZEL_PLIST_NO_MEMORY;
  node->page = page;
  attach(list, position, node);
  return 0;
}

int32_t remove(ZelPageList* list, int32_t position, ZelPageImg** page) {
  if (page) *page = nullptr;
  ZelPageNode* node;
  if (int32_t r = seek(list, position, node)) return r;
  detach(list, node);
  if (page) *page = node->page;
  block::release(node);
  return 0;
}

int32_t move(ZelPageList* list, int32_t from, int32_t to) {
  ZelPageNode* node;
  if (int32_t r = seek(list, from, node)) return r;
  detach(list, node);
  attach(list, from < to ? to - 1 : to, node);
  return 0;
}

int32_t build(ZelImgHandle* image, ZelPageList** out, uint32_t pages, const std::string& sourcePath) {
  *out = nullptr;
  ZelPageList* list;
  if (int32_t r = create(&list, image)) return r;
  for (uint32_t i = 1; i <= pages; ++i) {
    ZelPageImg* page;
    int32_t r = page::make(list, &page, i, sourcePath, image::nextBaseName(image), "");
    if (r == 0 && (r = insert(list, int32_t(i), page)) != 0) page::destroy(page);
    if (r) {
      destroy(list);
      return r;
    }
  }
  *out = list;
  return 0;
}

int32_t buildFromVpf(ZelImgHandle* image, void* document, ZelPageList** out, uint32_t pages,
                     const std::string& folder) {
  *out = nullptr;
  const fleacs::Entries* acs = fleacs::bound();
  if (!acs) return ZEL_FLEACS_NOT_BOUND;
  ZelPageList* list;
  if (int32_t r = create(&list, image)) return r;
  uint32_t highest = 0;
  bool found = false;
  char text[fleacs::kTextSize];
  for (uint32_t i = 0; i < pages; ++i) {
    std::memset(text, 0, sizeof text);
    int32_t r = acs->vpfGetFleCommandStr(document, i == 0 ? 1 : 0, text);
    std::string command(text, strnlen(text, sizeof text));
    char source[64];
    std::snprintf(source, sizeof source, "/~QMORG%05u.tmp", i + 1);
    ZelPageImg* page = nullptr;
    if (r == 0) r = page::make(list, &page, i + 1, folder + source, image::nextBaseName(image), command);
    if (r == 0 && (r = insert(list, int32_t(i + 1), page)) != 0) page::destroy(page);
    if (r) {
      destroy(list);
      return r;
    }
    // Names of files the document already refers to are never drawn again.
    if (command.size() > 2 && (command[0] == 'L' || command[0] == 'l') && command[1] == ',') {
      std::string name = command.substr(2, command.find(',', 2) - 2);
      std::string title = gen::fileTitle(name);
      if (title.rfind("~QM", 0) == 0 && title.size() > 3 && title[3] >= '0' && title[3] <= '9') {
        uint32_t n = uint32_t(std::strtoul(title.c_str() + 3, nullptr, 10));
        if (!found || n > highest) highest = n;
        found = true;
      }
    }
  }
  if (found && highest + 1 > image->pageSerial) image->pageSerial = highest + 1;
  *out = list;
  return 0;
}

}  // namespace zel::pagelist
