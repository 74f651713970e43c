#pragma once
// This library's memory-block operations: the image file library's shared
// operations under this library's names, with this library's rule for
// blocks of other kinds (their stored data pointer is used as it stands),
// and checked access to the records that blocks hold.
#include <scribe/memblk.h>
#include <scribe/records.h>

#include <cstdint>

inline void* MemBlkGetPointer(II_MEMBLK* block) { return fioGetMemBlkData(block, FioKindRule::StoredPointer); }
inline void* MemBlkResize(II_MEMBLK* block, uint32_t size) {
  return fioAllocMemBlk(block, size, FioKindRule::StoredPointer);
}
inline uint32_t MemBlkFree(II_MEMBLK* block) { return fioFreeMemBlk(block); }
inline uint32_t AnnoInfoCopy(II_MEMBLK* target, const II_ANNOINFO* source) {
  return fioCopyAnnoInfo(target, source, FioKindRule::StoredPointer);
}

// The names the plug-in bar code knows them by.
inline void* MemBlkGetData(II_MEMBLK* block) { return MemBlkGetPointer(block); }
inline void* MemBlkAlloc(II_MEMBLK* block, uint32_t size) { return MemBlkResize(block, size); }

namespace adjunct {

// The record a block holds, when the block has data of at least `head`
// bytes and the record's own size (its first field) lies within the block.
// Records come from files: nothing is read past what the block holds.
template <class T>
T* blockRecord(II_MEMBLK* block, uint64_t head = sizeof(uint32_t)) {
  if (!block || block->dwKind == II_MEMBLK_EMPTY) return nullptr;
  void* data = MemBlkGetPointer(block);
  if (!data) return nullptr;
  uint64_t capacity = fioMemBlkCapacity(block);
  if (capacity < head || capacity < sizeof(uint32_t)) return nullptr;
  uint32_t size = *static_cast<const uint32_t*>(data);
  if (size < head || size > capacity) return nullptr;
  return static_cast<T*>(data);
}

// How many of `count` slots of a list starting at `head` fit in a record
// of `recordSize` bytes.
inline uint32_t slotsThatFit(uint32_t count, uint32_t recordSize, uint32_t head) {
  if (recordSize < head) return 0;
  uint64_t room = (uint64_t(recordSize) - head) / II_MEMBLK_SIZE;
  return count < room ? count : uint32_t(room);
}

inline II_ANNOINFO* annoInfoOf(II_MEMBLK* block) { return blockRecord<II_ANNOINFO>(block, II_ANNOINFO_HEAD); }
inline II_ANNOAREA* annoAreaOf(II_MEMBLK* block) { return blockRecord<II_ANNOAREA>(block, II_ANNOAREA_HEAD); }
inline II_ANNOITEM* annoItemOf(II_MEMBLK* block) { return blockRecord<II_ANNOITEM>(block, II_ANNOITEM_HEAD); }

inline uint32_t areaSlots(const II_ANNOINFO* info) {
  return slotsThatFit(info->dwNumAreas, info->dwSize, II_ANNOINFO_HEAD);
}
inline uint32_t itemSlots(const II_ANNOAREA* area) {
  return slotsThatFit(area->dwNumItems, area->dwSize, II_ANNOAREA_HEAD);
}
inline uint32_t partSlots(const II_ANNOITEM* item) {
  return slotsThatFit(item->dwNumParts, item->dwSize, II_ANNOITEM_HEAD);
}

}  // namespace adjunct
