#pragma once
// The rules of the buffers the document manager's parts hand each other
// (ImageInformation, II_PGINFO and the memory blocks inside them): how a
// block's data is reached, how a buffer is checked before it is trusted,
// and how it is released.  A release frees what the record reaches and
// clears the caller's pointer, so releasing twice does nothing.
//
// A page given by the file that holds it (a PageFileReference, in a page
// image block of kind 5): a page-file flag byte (1: the path is an
// Original document and that page's own page file is meant; 0: the path
// is the page's file), the page number (32 bits, unaligned, at byte 1) and
// the NUL-terminated path from byte 5.
#include <scribe/records.h>

#include <cstdint>
#include <string>

namespace paperdesk {

// The data of a block: kind 1 mapped on first use, kinds 3 and 5 its
// memory (the handle when the pointer is unset); none for other kinds.
void* GetMemoryBlockPointer(II_MEMBLK* block);
// The bytes the block's data holds; 0 without data.
uint64_t memoryBlockBytes(II_MEMBLK* block);
// Frees what the block holds, whatever its kind, and leaves it empty.
void freeMemoryBlock(II_MEMBLK& block);
// Moves a block: `to` takes it, `from` is left empty.
void moveMemoryBlock(II_MEMBLK& to, II_MEMBLK& from);

bool FreeOfImageInformation(uint8_t** info);
bool FreeOfPageInformation(II_PGINFO** page);
bool FreeOfAnnotationInformation(II_ANNOINFO** list);
// A counted list (size, count, memory blocks from byte 8): each entry's
// memory, then the list.
bool FreeOfBufferList(void** list);

struct PageFileReference {
  uint8_t pageFileFlag = 0;
  uint32_t page = 1;
  std::string path;
};
// A kind-5 block holding the reference; empty when it cannot be had.
II_MEMBLK makePageFileReference(const PageFileReference& reference);
// The reference a kind-5 block holds; false when the block is too short,
// its path is empty or not terminated within the block.
bool readPageFileReference(II_MEMBLK block, PageFileReference& out);

// A new II_PGINFO of page `number` with empty blocks; none without memory.
II_PGINFO* newPageInformation(uint32_t number);

// Checks an ImageInformation before it is used: its size covers its page
// count (by its own size word and by the block's memory), every page
// block is a memory block of a known kind holding an II_PGINFO, and every
// page's image, thumbnail, annotation and reference fits its block (image
// types 0 to 6, at least one line, lines that fit).  `why` names the first
// fault.
bool checkImageInformation(uint8_t* info, std::string* why = nullptr);
bool checkPageInformation(II_PGINFO* page, std::string* why = nullptr);

// Draws `list` (scaled from the page to the thumbnail, page-number items
// showing `pageNo`) into a full-colour copy of the thumbnail, which then
// replaces it; the caller's list is not changed.  False when the image
// correction or common sub-routine library cannot do it (the thumbnail
// then stays as it was).
bool AnnotationDrawToThumbnailImage(II_TMBINFO** thumbnail, const II_PGIMGINFO& page, const II_ANNOINFO* list,
                                    uint32_t pageNo);
// Replaces `list` by a copy scaled by `factor` (halves up); false, the list
// kept, when the copy cannot be made.
bool ScaleAnnotation(II_ANNOINFO*& list, float factor, uint32_t pageNo = 0);

}  // namespace paperdesk
