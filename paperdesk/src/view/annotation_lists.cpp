// Annotation lists turned with their page, merged into another list and
// copied, and page images kept in temporary files.
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/thumbnails.h>
#include <plat/file.h>
#include <scribe/memblk.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "store_app.h"

namespace paperdesk {

namespace {

// The slots of a list record that its own size holds.
uint32_t slotsThatFit(uint32_t count, uint32_t recordSize, uint32_t head) {
  if (recordSize < head) return 0;
  const uint64_t room = (uint64_t(recordSize) - head) / II_MEMBLK_SIZE;
  return count < room ? count : uint32_t(room);
}

// The record a slot holds when its block is large enough for the record's
// own size and head; none otherwise.
template <class T>
T* recordOf(II_MEMBLK& slot, uint32_t head) {
  if (slot.dwKind == II_MEMBLK_EMPTY) return nullptr;
  auto* data = static_cast<T*>(GetMemoryBlockPointer(&slot));
  if (!data) return nullptr;
  const uint64_t capacity = memoryBlockBytes(&slot);
  if (capacity < head || data->dwSize < head || data->dwSize > capacity) return nullptr;
  return data;
}

II_ANNOAREA* areaOf(II_MEMBLK& slot) { return recordOf<II_ANNOAREA>(slot, II_ANNOAREA_HEAD); }
uint32_t areaCount(const II_ANNOINFO* list) { return slotsThatFit(list->dwNumAreas, list->dwSize, II_ANNOINFO_HEAD); }

// A slot whose block passed to another list.
void emptySlot(II_MEMBLK& slot) {
  slot.dwKind = II_MEMBLK_EMPTY;
  slot.hFile = slot.hMapping = slot.hGlobal = slot.lpData = nullptr;
  std::memset(slot.szPath, 0, sizeof slot.szPath);
}

void traceEntry(const char* name) {
  if (theApp().settings().debugMode == 2) theApp().WriteLog(name, "");
}

II_MEMBLK blockOf(void* data) {
  II_MEMBLK b = globalBlock(data);
  b.lpData = data;
  return b;
}

}  // namespace

bool RotateAnnotation(uint32_t kind, II_ANNOINFO* list, int32_t width, int32_t height) {
  if (!list) return false;
  if (kind < 1 || kind > 3) return true;
  const uint32_t areas = areaCount(list);
  for (uint32_t a = 0; a < areas; ++a) {
    II_ANNOAREA* area = areaOf(list->Area[a]);
    if (!area || area->dwAreaKind != 0) continue;
    const uint32_t items = slotsThatFit(area->dwNumItems, area->dwSize, II_ANNOAREA_HEAD);
    for (uint32_t i = 0; i < items; ++i) {
      auto* item = recordOf<II_ANNOITEM>(area->Item[i], II_ANNOITEM_HEAD);
      if (!item) continue;
      const uint32_t turned = item->dwRotation < 4 ? item->dwRotation : 0;
      item->dwRotation = (turned + kind) % 4;
    }
    const int32_t x = area->lX, y = area->lY, w = area->lWidth, h = area->lHeight;
    switch (kind) {
      case 1: area->lX = width - y - h, area->lY = x, area->lWidth = h, area->lHeight = w; break;
      case 2: area->lX = width - x - w, area->lY = height - y - h; break;
      default: area->lX = y, area->lY = height - x - w, area->lWidth = h, area->lHeight = w; break;
    }
  }
  return true;
}

bool AddAnotation(II_MEMBLK* destination, II_ANNOINFO* source) {
  traceEntry("CPaperdeskApp::AddAnotation()");
  if (!destination || !source || destination->dwKind != II_MEMBLK_GLOBAL || !destination->hGlobal) return false;
  auto* list = static_cast<II_ANNOINFO*>(GetMemoryBlockPointer(destination));
  if (!list || memoryBlockBytes(destination) < II_ANNOINFO_HEAD || list->dwSize > memoryBlockBytes(destination))
    return false;
  // Areas join the destination's area of the same position kind as the
  // destination had it before the merge.
  const uint32_t existing = areaCount(list);
  const auto matching = [&](uint32_t kind) -> int {
    for (uint32_t a = 0; a < existing; ++a)
      if (II_ANNOAREA* area = areaOf(list->Area[a]); area && area->dwAreaKind == kind) return int(a);
    return -1;
  };
  const uint32_t sourceAreas = areaCount(source);
  uint32_t added = 0;
  for (uint32_t s = 0; s < sourceAreas; ++s)
    if (II_ANNOAREA* area = areaOf(source->Area[s]); area && matching(area->dwAreaKind) < 0) ++added;
  if (added > 0) {
    const uint64_t bytes = II_ANNOINFO_SIZE(uint64_t(existing) + added);
    auto* grown = static_cast<II_ANNOINFO*>(iiGlobalAlloc(bytes));
    if (!grown) return false;
    std::memcpy(grown, list, II_ANNOINFO_SIZE(existing));
    grown->dwSize = uint32_t(II_ANNOINFO_HEAD + uint64_t(existing) * II_MEMBLK_SIZE);
    grown->dwNumAreas = existing;
    iiGlobalFree(list);
    list = grown;
    destination->hGlobal = destination->lpData = list;
  }
  for (uint32_t s = 0; s < sourceAreas; ++s) {
    II_ANNOAREA* from = areaOf(source->Area[s]);
    if (!from) continue;
    const int match = matching(from->dwAreaKind);
    if (match < 0) {
      list->Area[list->dwNumAreas] = source->Area[s];
      ++list->dwNumAreas;
      list->dwSize = uint32_t(II_ANNOINFO_SIZE(list->dwNumAreas));
      emptySlot(source->Area[s]);
      continue;
    }
    II_MEMBLK& slot = list->Area[match];
    II_ANNOAREA* into = areaOf(slot);
    const uint32_t own = slotsThatFit(into->dwNumItems, into->dwSize, II_ANNOAREA_HEAD);
    const uint32_t theirs = slotsThatFit(from->dwNumItems, from->dwSize, II_ANNOAREA_HEAD);
    auto* joined = static_cast<II_ANNOAREA*>(iiGlobalAlloc(II_ANNOAREA_SIZE(uint64_t(own) + theirs)));
    if (!joined) {
      // The area being enlarged is given up rather than left half merged.
      fioFreeMemBlk(&slot);
      emptySlot(slot);
      return false;
    }
    std::memcpy(joined, into, II_ANNOAREA_SIZE(own));
    joined->dwSize = uint32_t(II_ANNOAREA_SIZE(uint64_t(own) + theirs));
    joined->lX = std::min(into->lX, from->lX);
    joined->lY = std::min(into->lY, from->lY);
    joined->lWidth = std::max(into->lWidth, from->lWidth);
    joined->lHeight = std::max(into->lHeight, from->lHeight);
    joined->dwNumItems = own + theirs;
    for (uint32_t i = 0; i < theirs; ++i) {
      joined->Item[own + i] = from->Item[i];
      emptySlot(from->Item[i]);
    }
    iiGlobalFree(into);
    slot = blockOf(joined);
  }
  return true;
}

bool CopyAnnotation(II_MEMBLK* destination, const II_ANNOINFO* source) {
  traceEntry("CPaperdeskApp::CopyAnnotation()");
  if (!destination || !source) return false;
  *destination = emptyBlock();
  destination->dwKind = II_MEMBLK_GLOBAL;
  if (!fioCopyAnnoInfo(destination, source)) {
    *destination = emptyBlock();
    return false;
  }
  return true;
}

bool CreateTempFileMemoryBlock(II_MEMBLK* block, uint32_t size) {
  if (!block || block->dwKind != II_MEMBLK_FILE) return false;
  const std::string& folder = theApp().tempPath();
  if (folder.empty()) return false;
  block->hFile = block->hMapping = block->hGlobal = block->lpData = nullptr;
  std::memset(block->szPath, 0, sizeof block->szPath);
  std::string path;
  {
    plat::file::File made;
    if (plat::file::createTemp(folder, "~pk", path, made) != plat::file::Status::Ok) return false;
  }
  if (path.size() >= sizeof block->szPath) {
    plat::file::remove(path);
    return false;
  }
  std::memcpy(block->szPath, path.data(), path.size());
  if (!fioAllocMemBlk(block, size)) {
    FreeOfTempFileMemoryBlock(block);
    return false;
  }
  return true;
}

bool FreeOfTempFileMemoryBlock(II_MEMBLK* block) {
  if (!block || block->dwKind != II_MEMBLK_FILE) return false;
  fioFreeMemBlk(block);  // unmaps, closes and deletes the backing file
  block->hFile = block->hMapping = block->hGlobal = block->lpData = nullptr;
  std::memset(block->szPath, 0, sizeof block->szPath);
  return true;
}

}  // namespace paperdesk
