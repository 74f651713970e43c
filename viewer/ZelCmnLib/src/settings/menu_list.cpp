// Menu lists: a chain of nodes with positions, a cursor, and accelerators
// read from the captions.
#include "settings/menu_list.h"

#include <plat/export.h>
#include <plat/profile.h>
#include <plat/text.h>
#include <zelcmn/errors.h>

#include <cctype>
#include <new>
#include <string>
#include <vector>

namespace zel::menu {
namespace {

// The last node's position doubles as the entry count, so 0 there means that the one node is just
// the placeholder.
bool isEmpty(const ZelMenuLst* l) { return l->last->position == 0; }

std::string textOf(const char* s) { return s ? std::string(s) : std::string(); }

// Moves the cursor to a position; 0, 3 or 4 (the cursor then stays).
int32_t moveTo(ZelMenuLst* l, int32_t position) {
  // An empty list is turned away first, since its placeholder node would otherwise be found for
  // position 0.
  if (isEmpty(l)) return ZEL_MENU_EMPTY;
  if (position == -1) {
    l->cursor = l->last;
    return 0;
  }
  // The walk starts at the cursor, not at an end, so stepping through a list in order costs one
  // link per call. It relies on positions rising by one along the chain.
  MenuLstNode* n = l->cursor;
  while (n->position != position) {
    MenuLstNode* step = position > n->position ? n->next : n->previous;
    // The end nodes link to themselves, so a step that goes nowhere means the position is outside
    // the list. In a list of 5 with the cursor on 3, position 7 walks over 4 and 5 and stops
    // there, the cursor still on 3.
    if (step == n) return ZEL_MENU_NO_SUCH_ENTRY;
    n = step;
  }
  l->cursor = n;
  return 0;
}

// Restores the positions 1, 2, 3 and so on after an entry before the end has gone; moving by
// position and the entry count both depend on them.
void renumber(ZelMenuLst* l) {
  int32_t p = 1;
  for (MenuLstNode* n = l->first;; n = n->next) {
    n->position = p++;
    if (n->next == n) break;
  }
}

// Walks the entries from `from` to the end, the cursor on each in turn;
// the position of the first that matches, or 0.
template <class Match>
int32_t search(ZelMenuLst* l, MenuLstNode* from, Match match) {
  for (MenuLstNode* n = from;; n = n->next) {
    // The cursor moves along with the search: it ends on the match, or on the last entry when
    // nothing matches.
    l->cursor = n;
    if (match(*n)) return n->position;
    if (n->next == n) return 0;
  }
}

template <class Match>
int32_t find(ZelMenuLst* l, int32_t* position, bool fromHere, Match match) {
  // A search without a match still returns 0; the caller tells it by position 0, which no entry
  // has.
  if (position) *position = 0;
  if (!l) return ZEL_MENU_NO_LIST;
  if (isEmpty(l)) return ZEL_MENU_EMPTY;
  int32_t p = search(l, fromHere ? l->cursor : l->first, match);
  if (position) *position = p;
  return 0;
}

// The entry at a position, or the error of getting there.
int32_t entryAt(ZelMenuLst* l, int32_t position, MenuLstNode*& out) {
  out = nullptr;
  if (!l) return ZEL_MENU_NO_LIST;
  // Reaching an entry moves the cursor onto it, so even the plain getters built on this change
  // where the next relative search begins. On an error the cursor is left alone.
  if (int32_t r = moveTo(l, position)) return r;
  out = l->cursor;
  return 0;
}

// The pointers lead into the node's own strings. They belong to the list and hold only until that
// entry is updated or deleted, or the list is freed.
void giveTexts(const MenuLstNode* n, const char** key, const char** caption, const char** tooltip,
               const char** description) {
  if (key) *key = n->key.c_str();
  if (caption) *caption = n->caption.c_str();
  if (tooltip) *tooltip = n->tooltip.c_str();
  if (description) *description = n->description.c_str();
}

void clearTexts(const char** key, const char** caption, const char** tooltip, const char** description) {
  for (const char** p : {key, caption, tooltip, description}) {
    if (p) *p = nullptr;
  }
}

std::string cut(std::string_view s, size_t bytes) { return std::string(plat::text::cutAtBoundary(s, bytes)); }

}  // namespace

// Finds the first marker in table order, wherever it stands in the caption. "Save\tCtrl+S" becomes
// "SAVE\tCTRL+S": "CTRL+" is at 5 and 5 long, so the key is the character at 10, 'S'. A caption
// without a marker gives key 0 and ZEL_ACCEL_NONE.
void accelerator(std::string_view caption, uint8_t& key, int32_t& modifier) {
  std::string upper(caption);
  // Upper case makes the marker search blind to letter case and gives the key as a capital. The
  // cast matters because toupper is undefined for negative char values.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  struct Marker {
    const char* text;
    int32_t modifier;
    uint8_t key;  // 0: the character after the marker
  };
  static constexpr Marker kMarkers[] = {
      {"CTRL+", ZEL_ACCEL_CTRL, 0},    {"SHIFT+", ZEL_ACCEL_SHIFT, 0},  {"ALT+", ZEL_ACCEL_ALT, 0},
      {"DEL", ZEL_ACCEL_KEY, 0x2E},    {"HOME", ZEL_ACCEL_KEY, 0x24},   {"END", ZEL_ACCEL_KEY, 0x23},
      {"PAGE UP", ZEL_ACCEL_KEY, 0x21}, {"PAGE DOWN", ZEL_ACCEL_KEY, 0x22},
  };
  key = 0;
  modifier = ZEL_ACCEL_NONE;
  for (const Marker& m : kMarkers) {
    size_t at = upper.find(m.text);
    if (at == std::string::npos) continue;
    modifier = m.modifier;
    size_t after = at + std::char_traits<char>::length(m.text);
    // A marker with a fixed key uses it; otherwise the next character is the key, or 0 when the
    // caption ends right after the marker.
    key = m.key ? m.key : after < upper.size() ? uint8_t(upper[after]) : 0;
    return;
  }
}

bool takeEntry(std::string_view line, SectionEntry& out, bool& skip) {
  skip = false;
  // Returning false makes the list builder stop, so a comment line ends the list and the entries
  // after it are not read.
  if (line.empty() || line.front() == '/' || line.front() == ';') return false;
  size_t eq = line.find('=');
  // Both "Open=" and a line without '=' are skipped while the list goes on.
  if (eq == std::string_view::npos || eq + 1 == line.size()) {
    skip = true;
    return true;
  }
  // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
  out.key = cut(line.substr(0, eq), kKeyBytes);
  out.value = cut(line.substr(eq + 1), kTextBytes);
  return true;
}

}  // namespace zel::menu

namespace menu = zel::menu;

NV_ENTRY int32_t ZelCfgCreateMenuLstHandle(ZelMenuLst** out) {
  return plat::guardedEntry(ZEL_MENU_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_MENU_NO_LIST;
    *out = nullptr;
    auto* l = new ZelMenuLst;
    // A new list gets its placeholder node at once, so first, cursor and last can be followed
    // without null checks. The nothrow form lets the list itself be freed when the node can't be
    // had.
    l->first = l->cursor = l->last = new (std::nothrow) MenuLstNode;
    if (!l->first) {
      delete l;
      return ZEL_MENU_NO_MEMORY;
    }
    *out = l;
    return 0;
  });
}

NV_ENTRY void ZelCfgDeleteMenuLstHandle(ZelMenuLst* l) {
  if (!l) return;
  for (MenuLstNode* n = l->first; n;) {
    // The link is read before the node is deleted, and the last node's link to itself is turned
    // into the loop's end.
    MenuLstNode* next = n->next == n ? nullptr : n->next;
    delete n;
    n = next;
  }
  delete l;
}

NV_ENTRY int32_t ZelCfgAddMenuItemInfo(ZelMenuLst* l, const char* key, const char* caption, const char* tooltip,
                                       const char* description) {
  return plat::guardedEntry(ZEL_MENU_NO_MEMORY, [&]() -> int32_t {
    if (!l) return ZEL_MENU_NO_LIST;
    // The texts are copied before the list is touched, as copying can run out of memory; later
    // they are moved in.
    std::string k = menu::textOf(key), c = menu::textOf(caption), t = menu::textOf(tooltip),
                d = menu::textOf(description);
    MenuLstNode* n = l->last;
    // The first entry takes over the placeholder node; later ones get a node of their own.
    if (!menu::isEmpty(l)) n = new MenuLstNode;
    // The accelerator is read from the full caption, before the cut below, so one that stands
    // after the second tab still counts.
    menu::accelerator(c, n->accelKey, n->accelModifier);
    size_t tab = c.find('\t');
    // The caption keeps its text up to the second tab: "Open\tCtrl+O\tx" is stored as
    // "Open\tCtrl+O". With one tab or none it stays whole.
    if (tab != std::string::npos && (tab = c.find('\t', tab + 1)) != std::string::npos) c.resize(tab);
    n->key = std::move(k);
    n->caption = std::move(c);
    n->tooltip = std::move(t);
    n->description = std::move(d);
    // The new node still links to itself as next, which makes it a proper end once it hangs behind
    // the old last node. The cursor does not move.
    if (n != l->last) {
      n->previous = l->last;
      n->position = l->last->position + 1;
      l->last->next = n;
      l->last = n;
    } else {
      n->position = 1;
    }
    return 0;
  });
}

NV_ENTRY int32_t ZelCfgUpdateMenuItemInfo(ZelMenuLst* l, int32_t position, const char* key, const char* caption,
                                          const char* tooltip, const char* description) {
  return plat::guardedEntry(ZEL_MENU_NO_MEMORY, [&]() -> int32_t {
    MenuLstNode* n = nullptr;
    if (int32_t r = menu::entryAt(l, position, n)) return r;
    // Copies are made before the swaps, so the arguments may point into this very entry, as
    // pointers from the getters do. The swaps can't fail, so the entry changes as a whole; its
    // position, accelerator and command id stay.
    std::string k = menu::textOf(key), c = menu::textOf(caption), t = menu::textOf(tooltip),
                d = menu::textOf(description);
    n->key.swap(k);
    n->caption.swap(c);
    n->tooltip.swap(t);
    n->description.swap(d);
    return 0;
  });
}

NV_ENTRY int32_t ZelCfgDeleteMenuItemInfo(ZelMenuLst* l, int32_t position) {
  MenuLstNode* n = nullptr;
  if (int32_t r = menu::entryAt(l, position, n)) return r;
  if (n->previous == n && n->next == n) {
    *n = MenuLstNode();  // the only entry: the node stays as the empty node
    // The assignment copied the links of a temporary that is gone by now, so they have to be set
    // back to the node itself. Its position is 0 again, which makes the list empty.
    n->previous = n->next = n;
    return 0;
  }
  if (n == l->first) {
    l->first = n->next;
    // The new first node must link back to itself; a link to the deleted node would lead the next
    // backward walk into freed memory.
    l->first->previous = l->first;
    l->cursor = l->first;
    delete n;
    menu::renumber(l);
  } else if (n == l->last) {
    // Removing the last entry leaves the other positions right, so no renumbering is needed.
    l->last = n->previous;
    l->last->next = l->last;
    l->cursor = l->last;
    delete n;
  } else {
    n->previous->next = n->next;
    n->next->previous = n->previous;
    // The cursor goes to the follower, which inherits the deleted position: deleting 2 of 1, 2, 3
    // makes the old third entry number 2, with the cursor on it.
    l->cursor = n->next;
    delete n;
    menu::renumber(l);
  }
  return 0;
}

// Only the cursor move is wanted here; -1 goes to the last entry.
NV_ENTRY int32_t ZelCfgSetMenuLstPos(ZelMenuLst* l, int32_t position) {
  MenuLstNode* n = nullptr;
  return menu::entryAt(l, position, n);
}

NV_ENTRY int32_t ZelCfgGetMenuItemCount(ZelMenuLst* l, int32_t* count) {
  if (count) *count = 0;
  if (!l) return ZEL_MENU_NO_LIST;
  // The last position is the count, so nothing is walked; an empty list's placeholder gives 0.
  if (count) *count = l->last->position;
  return 0;
}

NV_ENTRY int32_t ZelCfgGetMenuItemInfo(ZelMenuLst* l, int32_t position, const char** key, const char** caption,
                                       const char** tooltip, const char** description) {
  // Outputs are cleared first, so after an error the caller holds null and not stale pointers.
  menu::clearTexts(key, caption, tooltip, description);
  MenuLstNode* n = nullptr;
  if (int32_t r = menu::entryAt(l, position, n)) return r;
  menu::giveTexts(n, key, caption, tooltip, description);
  return 0;
}

NV_ENTRY int32_t ZelCfgGetMenuAccelInfo(ZelMenuLst* l, int32_t position, uint8_t* key, int32_t* modifier) {
  if (key) *key = 0;
  if (modifier) *modifier = 0;
  MenuLstNode* n = nullptr;
  if (int32_t r = menu::entryAt(l, position, n)) return r;
  if (key) *key = n->accelKey;
  if (modifier) *modifier = n->accelModifier;
  return 0;
}

NV_ENTRY int32_t ZelCfgGetMenuItemID(ZelMenuLst* l, int32_t position, uint32_t* id) {
  if (id) *id = 0;
  MenuLstNode* n = nullptr;
  if (int32_t r = menu::entryAt(l, position, n)) return r;
  if (id) *id = n->commandId;
  return 0;
}

NV_ENTRY int32_t ZelCfgSetMenuID(ZelMenuLst* l, int32_t position, uint32_t id) {
  MenuLstNode* n = nullptr;
  if (int32_t r = menu::entryAt(l, position, n)) return r;
  n->commandId = id;
  return 0;
}

NV_ENTRY int32_t ZelCfgSearchMenuItemByID(ZelMenuLst* l, int32_t* position, const char* key) {
  std::string_view k = key ? key : "";
  // Keys match without regard to letter case, and the first match from the start of the list wins.
  // A null key is searched as an empty one.
  return menu::find(l, position, false, [&](const MenuLstNode& n) { return plat::text::iequals(n.key, k); });
}

// Entries that were given no command id hold 0, so a search for 0 finds the first of those.
NV_ENTRY int32_t ZelCfgSearchMenuItemByIDEx(ZelMenuLst* l, int32_t* position, uint32_t id) {
  return menu::find(l, position, false, [&](const MenuLstNode& n) { return n.commandId == id; });
}

// The entry under the cursor is tested as well, so asking again at once finds the same entry; to
// reach the next match, move the cursor on first.
NV_ENTRY int32_t ZelCfgSearchKeyFromHere(ZelMenuLst* l, int32_t* position, const char* key) {
  std::string_view k = key ? key : "";
  return menu::find(l, position, true, [&](const MenuLstNode& n) { return plat::text::iequals(n.key, k); });
}

NV_ENTRY int32_t ZelCfgGetMenuItemInfoByKey(ZelMenuLst* l, const char* key, const char** caption,
                                            const char** tooltip, const char** description) {
  menu::clearTexts(nullptr, caption, tooltip, description);
  int32_t position = 0;
  if (int32_t r = ZelCfgSearchMenuItemByID(l, &position, key)) return r;
  // The search reports a miss as success with position 0; here it becomes an error. After a hit
  // the cursor is already on the entry, so the getter below has nothing to walk.
  if (position == 0) return ZEL_MENU_NO_SUCH_ENTRY;
  return ZelCfgGetMenuItemInfo(l, position, nullptr, caption, tooltip, description);
}

NV_ENTRY int32_t ZelCfgGetMenuItemInfoByID(ZelMenuLst* l, uint32_t id, const char** key, const char** caption,
                                           const char** tooltip, const char** description) {
  menu::clearTexts(key, caption, tooltip, description);
  int32_t position = 0;
  if (int32_t r = ZelCfgSearchMenuItemByIDEx(l, &position, id)) return r;
  if (position == 0) return ZEL_MENU_NO_SUCH_ENTRY;
  return ZelCfgGetMenuItemInfo(l, position, key, caption, tooltip, description);
}

NV_ENTRY int32_t ZelCfgGetMenuItemAccelByID(ZelMenuLst* l, uint32_t id, uint8_t* key, int32_t* modifier) {
  if (key) *key = 0;
  if (modifier) *modifier = 0;
  int32_t position = 0;
  if (int32_t r = ZelCfgSearchMenuItemByIDEx(l, &position, id)) return r;
  if (position == 0) return ZEL_MENU_NO_SUCH_ENTRY;
  return ZelCfgGetMenuAccelInfo(l, position, key, modifier);
}

NV_ENTRY int32_t ZelCfgCreateMenuLstHandleEx(ZelMenuLst** out, const char* cfgPath, const char* section) {
  return plat::guardedEntry(ZEL_MENU_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_MENU_NO_LIST;
    *out = nullptr;
    if (!cfgPath || !section) return ZEL_CFG_NO_ENTRIES;
    // One byte more than the reader may fill, and zeroed, so the string views taken below end
    // inside the buffer.
    std::vector<char> text(menu::kSectionBytes + 1, '\0');
    uint32_t got = plat::profile::getSection(section, text.data(), uint32_t(menu::kSectionBytes), cfgPath);
    if (got == 0) return ZEL_CFG_NO_ENTRIES;
    ZelMenuLst* l = nullptr;
    if (int32_t r = ZelCfgCreateMenuLstHandle(&l)) return r;
    std::vector<menu::SectionEntry> entries;
    // The section comes as strings each ended by a NUL: with "a=1\0b=2\0" the first line is 3 long
    // and the next begins at 4. An empty string ends the walk.
    for (size_t at = 0; at < got && text[at];) {
      std::string_view line(&text[at]);
      at += line.size() + 1;
      menu::SectionEntry e;
      bool skip = false;
      if (!menu::takeEntry(line, e, skip)) break;
      if (!skip) entries.push_back(std::move(e));
    }
    const std::string tooltips = std::string(section) + "_Tooltip", descriptions = std::string(section) + "_Description";
    for (const menu::SectionEntry& e : entries) {
      // Tooltip and description are looked up under the key as cut by takeEntry, and a missing one
      // becomes an empty text.
      std::string tip = plat::profile::getText(tooltips, e.key, "", cfgPath);
      std::string said = plat::profile::getText(descriptions, e.key, "", cfgPath);
      int32_t r = ZelCfgAddMenuItemInfo(l, e.key.c_str(), e.value.c_str(), menu::cut(tip, menu::kTextBytes).c_str(),
                                        menu::cut(said, menu::kTextBytes).c_str());
      if (r) {
        ZelCfgDeleteMenuLstHandle(l);
        return r;
      }
    }
    // Lines may have been read and every one of them skipped; such a list is freed and reported
    // like a missing section.
    if (menu::isEmpty(l)) {
      ZelCfgDeleteMenuLstHandle(l);
      return ZEL_CFG_NO_ENTRIES;
    }
    *out = l;
    return 0;
  });
}
