#pragma once
// ImageInformation: one block describing a document as the document
// manager's parts hand it to each other.  A 1564-byte head (a word, the
// total size, the file information, the page count) and one memory block
// for each page index 0 to the page count (page 0: the document itself).
// The memory blocks lie unaligned, so they are copied in and out.
#include <paperdesk/pane_operations.h>
#include <scribe/memblk.h>
#include <scribe/records.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace paperdesk {

#pragma pack(push, 1)
struct ImageInformationHead {
  uint32_t word;
  uint32_t totalSize;
  II_FILEINFO fileInfo;
  uint8_t padding[2];
  uint32_t pageCount;
};
#pragma pack(pop)
static_assert(sizeof(ImageInformationHead) == 1564);
static_assert(offsetof(ImageInformationHead, pageCount) == 1560);

// The bytes of the information for `pages` pages (page index 0 included).
constexpr size_t imageInformationBytes(uint32_t pages) {
  return sizeof(ImageInformationHead) + (size_t(pages) + 1) * II_MEMBLK_SIZE;
}
inline ImageInformationHead* imageInformationHead(uint8_t* info) { return reinterpret_cast<ImageInformationHead*>(info); }
inline II_MEMBLK imageInformationPage(const uint8_t* info, uint32_t index) {
  II_MEMBLK b;
  std::memcpy(&b, info + sizeof(ImageInformationHead) + size_t(index) * II_MEMBLK_SIZE, sizeof b);
  return b;
}
inline void setImageInformationPage(uint8_t* info, uint32_t index, const II_MEMBLK& b) {
  std::memcpy(info + sizeof(ImageInformationHead) + size_t(index) * II_MEMBLK_SIZE, &b, sizeof b);
}

// One attached file in the list page 0 of a full read carries: the page it
// belongs to (0: the document), its display name and its stored copy.
struct AttachedFileListItem {
  uint32_t size;  // 612
  uint32_t page;
  uint32_t one;  // 1
  char name[300];
  char path[300];
};
static_assert(sizeof(AttachedFileListItem) == 612);
// The list: its size (8 + entries memory blocks), the count, then one kind-3
// memory block per item.
inline constexpr size_t attachedFileListBytes(uint32_t items) { return 8 + size_t(items) * II_MEMBLK_SIZE; }

// The creation time of a file information as a document date, and back.
inline DocumentDate dateOf(const II_FILEINFO& f) {
  return {f.wYear, f.wMonth, f.wDay, f.wHour, f.wMinute, f.wSecond, f.wMilliseconds};
}
inline void putDate(II_FILEINFO& f, const DocumentDate& d) {
  f.wYear = d.year;
  f.wMonth = d.month;
  f.wDay = d.day;
  f.wHour = d.hour;
  f.wMinute = d.minute;
  f.wSecond = d.second;
  f.wMilliseconds = d.millisecond;
}

// An empty memory block, or one of kind 3 holding `data`.
inline II_MEMBLK emptyBlock() {
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  return b;
}
inline II_MEMBLK globalBlock(void* data) {
  II_MEMBLK b = emptyBlock();
  b.dwKind = data ? II_MEMBLK_GLOBAL : II_MEMBLK_EMPTY;
  b.hGlobal = data;
  return b;
}
// The data of a kind-3 block (the handle when the pointer is unset).
inline void* blockData(const II_MEMBLK& b) {
  if (b.dwKind != II_MEMBLK_GLOBAL) return nullptr;
  return b.lpData ? b.lpData : b.hGlobal;
}

// Frees an annotation list with every area, item and part.
inline void freeAnnotation(II_ANNOINFO* list) {
  if (!list) return;
  II_MEMBLK b = globalBlock(list);
  b.lpData = list;
  fioFreeAnnoInfo(&b, 0);
}

}  // namespace paperdesk
