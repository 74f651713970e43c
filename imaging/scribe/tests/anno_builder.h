/*
 * Trees are built from the leaves up: parts go into an item, items into an area, and areas into
 * the annotation. Each level allocates its own block and copies the child descriptors into its
 * slots, so the finished tree refers to the children's memory rather than duplicating it. Freeing
 * therefore belongs to whoever holds the root. The accessors at the end walk the same descriptors
 * down again from the root.
 */
#pragma once
// Builds annotation trees in global-memory blocks for tests.
#include <scribe/memblk.h>

#include <cstring>
#include <string>
#include <vector>

namespace scribetest {

// Size and kind are filled in before the allocation call, which receives the descriptor along with
// the byte count.
inline II_MEMBLK globalBlock(uint64_t size) {
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  b.dwKind = II_MEMBLK_GLOBAL;
  fioAllocMemBlk(&b, static_cast<uint32_t>(size));
  return b;
}

// The cast is unchecked: T must be the structure the block was built for.
template <class T>
T* dataOf(II_MEMBLK& b) {
  return static_cast<T*>(fioGetMemBlkData(&b));
}

inline II_MEMBLK textPart(const std::string& text, int32_t lfHeight = -12, uint32_t kind = 0) {
  II_MEMBLK b = globalBlock(II_ANNOTEXT_SIZE(text.size()));
  auto* t = dataOf<II_ANNOTEXT>(b);
  t->dwSize = static_cast<uint32_t>(II_ANNOTEXT_SIZE(text.size()));
  t->dwPartKind = kind;
  t->lX = 1;
  t->lY = 2;
  t->lWidth = 30;
  t->lHeight = 10;
  t->lfHeight = lfHeight;
  t->lfWidth = 0;
  std::strcpy(t->szFaceName, "Sans");
  t->dwTextLen = static_cast<uint32_t>(text.size());
  // Copies the terminator too, while dwTextLen leaves it out: "#" has length 1 and copies two
  // bytes.
  std::memcpy(iiText(t), text.c_str(), text.size() + 1);
  return b;
}

inline II_MEMBLK figurePart(int32_t x, int32_t y, int32_t w, int32_t h, int32_t lineWidth, uint32_t arrow) {
  II_MEMBLK b = globalBlock(II_ANNOFIG_SIZE);
  auto* f = dataOf<II_ANNOFIG>(b);
  f->dwSize = II_ANNOFIG_SIZE;
  f->dwPartKind = II_PART_FIGURE;
  f->lX = x;
  f->lY = y;
  f->lWidth = w;
  f->lHeight = h;
  f->lLineWidth = lineWidth;
  f->dwArrow = arrow;
  f->byFillColor[0] = f->byFillColor[1] = f->byFillColor[2] = 255;
  return b;
}

// A descriptor with its size set but no memory behind it.
inline II_MEMBLK emptySlot() {
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  return b;
}

inline II_MEMBLK item(uint32_t kind, std::vector<II_MEMBLK> parts, int32_t x = 0, int32_t y = 0, int32_t w = 40,
                      int32_t h = 20, uint32_t layer = 0) {
  // At least one slot is reserved even for no parts. The count stays 0 then, so loops over
  // dwNumParts never visit the filler slot.
  uint64_t slots = parts.empty() ? 1 : parts.size();
  II_MEMBLK b = globalBlock(II_ANNOITEM_SIZE(slots));
  auto* it = dataOf<II_ANNOITEM>(b);
  it->dwSize = static_cast<uint32_t>(II_ANNOITEM_SIZE(slots));
  it->dwItemKind = kind;
  it->dwLayer = layer;
  std::strcpy(it->szItemText, "item");
  it->lX = x;
  it->lY = y;
  it->lWidth = w;
  it->lHeight = h;
  it->dwNumParts = static_cast<uint32_t>(parts.size());
  // Copies the descriptor, not the memory it refers to. Use a part block in one item only, or two
  // parents would share it.
  for (size_t i = 0; i < parts.size(); ++i) it->Part[i] = parts[i];
  if (parts.empty()) it->Part[0] = emptySlot();
  return b;
}

// Coordinates are stored as given; whether y counts from the top or the bottom edge depends on
// kind.
inline II_MEMBLK area(uint32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, std::vector<II_MEMBLK> items) {
  uint64_t slots = items.empty() ? 1 : items.size();
  II_MEMBLK b = globalBlock(II_ANNOAREA_SIZE(slots));
  auto* a = dataOf<II_ANNOAREA>(b);
  a->dwSize = static_cast<uint32_t>(II_ANNOAREA_SIZE(slots));
  a->dwAreaKind = kind;
  a->lX = x;
  a->lY = y;
  a->lWidth = w;
  a->lHeight = h;
  a->dwNumItems = static_cast<uint32_t>(items.size());
  for (size_t i = 0; i < items.size(); ++i) a->Item[i] = items[i];
  if (items.empty()) a->Item[0] = emptySlot();
  return b;
}

// The root of the tree. With no areas it is still a valid block with count 0 and one empty slot.
inline II_MEMBLK annotation(std::vector<II_MEMBLK> areas) {
  uint64_t slots = areas.empty() ? 1 : areas.size();
  II_MEMBLK b = globalBlock(II_ANNOINFO_SIZE(slots));
  auto* info = dataOf<II_ANNOINFO>(b);
  info->dwSize = static_cast<uint32_t>(II_ANNOINFO_SIZE(slots));
  info->dwNumAreas = static_cast<uint32_t>(areas.size());
  for (size_t i = 0; i < areas.size(); ++i) info->Area[i] = areas[i];
  if (areas.empty()) info->Area[0] = emptySlot();
  return b;
}

// Navigation in a built tree.
inline II_ANNOAREA* areaOf(II_MEMBLK& info, uint32_t a) {
  return dataOf<II_ANNOAREA>(dataOf<II_ANNOINFO>(info)->Area[a]);
}
// Indexes are not checked against the stored counts, so they must lie within what the test built.
inline II_ANNOITEM* itemOf(II_MEMBLK& info, uint32_t a, uint32_t i) {
  return dataOf<II_ANNOITEM>(areaOf(info, a)->Item[i]);
}
template <class T>
T* partOf(II_MEMBLK& info, uint32_t a, uint32_t i, uint32_t p) {
  return dataOf<T>(itemOf(info, a, i)->Part[p]);
}

}  // namespace scribetest
