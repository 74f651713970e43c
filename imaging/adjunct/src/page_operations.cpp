// Stripping, turning and merging annotation trees.  Counts and sizes come
// from files, so lists are walked only as far as their record holds slots
// and new sizes are computed in 64 bits and refused beyond 32.
#include "page_operations.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "memblk_ops.h"

namespace {

using adjunct::annoAreaOf;
using adjunct::annoInfoOf;
using adjunct::annoItemOf;

// Moves every slot of non-zero kind, in order, to the next free slot.
void packSlots(II_MEMBLK* slots, uint32_t count) {
  uint32_t next = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (slots[i].dwKind == II_MEMBLK_EMPTY) continue;
    II_MEMBLK moved = slots[i];
    slots[i].dwKind = II_MEMBLK_EMPTY;
    slots[i].hFile = slots[i].hMapping = slots[i].hGlobal = slots[i].lpData = nullptr;
    slots[next++] = moved;
  }
}

// A slot whose descriptor moved elsewhere: it owns nothing any more.
void emptyMovedSlot(II_MEMBLK* slot) {
  slot->dwKind = II_MEMBLK_EMPTY;
  std::memset(&slot->hFile, 0xFF, sizeof slot->hFile);
  slot->hMapping = slot->hGlobal = slot->lpData = nullptr;
  std::memset(slot->szPath, 0, sizeof slot->szPath);
}

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool keepsItem(uint32_t kind, uint32_t keepTags) {
  return kind == II_ITEM_BOOKMARK || kind == II_ITEM_ACTIVE || (kind == II_ITEM_TAG && keepTags);
}

}  // namespace

uint32_t CommSubStripAnnotation(II_MEMBLK* block, uint32_t keepTags) {
  II_ANNOINFO* info = annoInfoOf(block);
  if (!info) return 0;
  uint32_t areas = adjunct::areaSlots(info);
  for (uint32_t a = 0; a < areas; ++a) {
    II_ANNOAREA* area = annoAreaOf(&info->Area[a]);
    if (!area) continue;
    uint32_t slots = adjunct::itemSlots(area);
    for (uint32_t i = 0; i < slots; ++i) {
      II_ANNOITEM* item = annoItemOf(&area->Item[i]);
      if (!item || keepsItem(item->dwItemKind, keepTags)) continue;
      uint32_t parts = adjunct::partSlots(item);
      for (uint32_t p = 0; p < parts; ++p) MemBlkFree(&item->Part[p]);
      MemBlkFree(&area->Item[i]);
      area->Item[i].dwKind = II_MEMBLK_EMPTY;
      if (area->dwNumItems > 0) --area->dwNumItems;
    }
    if (area->dwNumItems > 0) packSlots(area->Item, slots);
  }
  if (info->dwNumAreas == 0) return MemBlkFree(block);
  packSlots(info->Area, areas);
  return info->dwNumAreas;
}

uint32_t CommSubRotateAnnotation(II_MEMBLK* target, const II_ANNOINFO* source, uint8_t turn, int32_t width,
                                 int32_t height) {
  if (!AnnoInfoCopy(target, source)) return 0;
  II_ANNOINFO* info = annoInfoOf(target);
  if (!info) return 0;
  int64_t a = width, b = height;
  uint32_t areas = adjunct::areaSlots(info);
  for (uint32_t n = 0; n < areas; ++n) {
    II_ANNOAREA* area = annoAreaOf(&info->Area[n]);
    if (!area || area->dwAreaKind == 3) continue;
    uint32_t items = adjunct::itemSlots(area);
    for (uint32_t i = 0; i < items; ++i) {
      II_ANNOITEM* item = annoItemOf(&area->Item[i]);
      if (!item || turn > 2) continue;
      uint32_t o = item->dwRotation <= 3 ? item->dwRotation : 0;
      item->dwRotation = (o + 1u + turn) % 4u;
    }
    int64_t x = area->lX, y = area->lY, w = area->lWidth, h = area->lHeight;
    bool fromBottom = area->dwAreaKind == II_AREA_FROM_BOTTOM;
    int64_t nx = x, ny = y, nw = w, nh = h;
    switch (turn) {
      case 0:  // a quarter turn clockwise
        nx = fromBottom ? y : a - y - h;
        ny = fromBottom ? b - x - w : x;
        nw = h;
        nh = w;
        break;
      case 1:  // a half turn: the distance to the far edge, from either edge
        nx = a - x - w;
        ny = b - y - h;
        break;
      case 2:  // three quarter turns
        nx = fromBottom ? a - y - h : y;
        ny = fromBottom ? x : b - x - w;
        nw = h;
        nh = w;
        break;
      default: break;
    }
    area->lX = clamp32(nx);
    area->lY = clamp32(ny);
    area->lWidth = clamp32(nw);
    area->lHeight = clamp32(nh);
  }
  return 1;
}

uint32_t CommSubMergeAnnotation(II_MEMBLK* target, II_ANNOINFO* source) {
  II_ANNOINFO* info = annoInfoOf(target);
  if (!info || !source || source->dwSize < II_ANNOINFO_HEAD) return 1;
  uint32_t n = adjunct::areaSlots(info);
  std::vector<II_MEMBLK> saved(info->Area, info->Area + n);
  std::vector<uint32_t> kinds;
  for (II_MEMBLK& slot : saved) {
    if (II_ANNOAREA* area = annoAreaOf(&slot)) kinds.push_back(area->dwAreaKind);
  }
  uint32_t sourceAreas = adjunct::areaSlots(source);
  uint64_t added = 0;
  for (uint32_t s = 0; s < sourceAreas; ++s) {
    II_ANNOAREA* area = annoAreaOf(&source->Area[s]);
    if (area && std::find(kinds.begin(), kinds.end(), area->dwAreaKind) == kinds.end()) ++added;
  }
  uint32_t capacity = n;
  if (added > 0) {
    uint64_t size = II_ANNOINFO_SIZE(n + added);
    if (size > UINT32_MAX) return 0;
    info = static_cast<II_ANNOINFO*>(MemBlkResize(target, uint32_t(size)));
    if (!info) return 0;
    info->dwSize = uint32_t(size);
    info->dwNumAreas = n;
    std::copy(saved.begin(), saved.end(), info->Area);
    capacity = uint32_t(n + added);
  } else {
    info->dwNumAreas = n;
  }
  uint32_t result = 1;
  for (uint32_t s = 0; s < sourceAreas && result; ++s) {
    II_ANNOAREA* from = annoAreaOf(&source->Area[s]);
    if (!from) continue;
    II_ANNOAREA* into = nullptr;
    uint32_t t = 0;
    for (; t < info->dwNumAreas; ++t) {
      II_ANNOAREA* candidate = annoAreaOf(&info->Area[t]);
      if (candidate && candidate->dwAreaKind == from->dwAreaKind) {
        into = candidate;
        break;
      }
    }
    if (!into) {
      if (info->dwNumAreas >= capacity) {
        result = 0;
        break;
      }
      info->Area[info->dwNumAreas++] = source->Area[s];
      emptyMovedSlot(&source->Area[s]);
      continue;
    }
    uint32_t fromItems = adjunct::itemSlots(from), intoItems = adjunct::itemSlots(into);
    uint64_t size = II_ANNOAREA_SIZE(uint64_t(fromItems) + intoItems);
    if (size > UINT32_MAX) {
      result = 0;
      break;
    }
    uint32_t oldSize = into->dwSize;
    void* copy = iiGlobalAlloc(oldSize);
    if (!copy) {
      result = 0;
      break;
    }
    std::memcpy(copy, into, oldSize);
    auto* grown = static_cast<II_ANNOAREA*>(MemBlkResize(&info->Area[t], uint32_t(size)));
    if (!grown) {
      iiGlobalFree(copy);
      result = 0;
      break;
    }
    std::memcpy(grown, copy, std::min<uint64_t>(size, oldSize));
    iiGlobalFree(copy);
    grown->dwSize = uint32_t(size);
    grown->dwNumItems = intoItems;
    // The joined area holds both: the union of the two rectangles.
    int64_t left = std::min<int64_t>(grown->lX, from->lX);
    int64_t top = std::min<int64_t>(grown->lY, from->lY);
    int64_t right = std::max<int64_t>(int64_t(grown->lX) + grown->lWidth, int64_t(from->lX) + from->lWidth);
    int64_t bottom = std::max<int64_t>(int64_t(grown->lY) + grown->lHeight, int64_t(from->lY) + from->lHeight);
    grown->lX = clamp32(left);
    grown->lY = clamp32(top);
    grown->lWidth = clamp32(right - left);
    grown->lHeight = clamp32(bottom - top);
    for (uint32_t i = 0; i < fromItems; ++i) {
      grown->Item[grown->dwNumItems++] = from->Item[i];
      emptyMovedSlot(&from->Item[i]);
    }
  }
  return result;
}
