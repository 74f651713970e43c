#pragma once
// Page thumbnails and the annotation helpers of the document view: a
// page's thumbnail made through the image correction library (with its
// annotations drawn in), and annotation lists turned with their page,
// merged and copied; a page image kept in a temporary file.
#include <scribe/records.h>

#include <cstdint>

namespace paperdesk {

struct ThumbnailExtent {
  uint32_t width = 0, height = 0;
};
// The thumbnail of a page of `width` x `height` pixels at the given
// resolutions whose longer side (counted in square pixels) is `size`.  A
// resolution of 0 counts as 72 dots per inch; a side never comes out 0.
ThumbnailExtent thumbnailExtent(uint32_t width, uint32_t height, uint32_t xRes, uint32_t yRes, uint32_t size);

// Makes the page's thumbnail into `*out` (a global block the caller frees
// with iiGlobalFree); with a list and a page number other than 0 the
// annotations are drawn in (from a scaled copy: `list` is not changed).
// False, `*out` none, when the library cannot make it or the program has
// no document area to give the thumbnail size.
bool CreateThumbnailImage(const II_PGIMGINFO& page, II_TMBINFO** out, const II_ANNOINFO* list, uint32_t pageNo);

// Turns the areas of position kind 0 with the page: kind 1 a quarter turn
// clockwise, 2 a half turn, 3 a quarter turn anticlockwise; `width` and
// `height` are the turned page's.  False for a null list.
bool RotateAnnotation(uint32_t kind, II_ANNOINFO* list, int32_t width, int32_t height);

// Moves the annotations of `source` into the list `destination` holds (a
// kind-3 block): areas of a position kind the destination has join that
// area, the others are appended.  The source keeps only empty blocks.
bool AddAnotation(II_MEMBLK* destination, II_ANNOINFO* source);

// A deep copy of `source` into `destination` (made a kind-3 block).
bool CopyAnnotation(II_MEMBLK* destination, const II_ANNOINFO* source);

// A kind-1 block of `size` bytes backed by a new "~pk" file in the
// application's temporary folder, mapped; false (nothing left behind) on
// failure or for a block of another kind.
bool CreateTempFileMemoryBlock(II_MEMBLK* block, uint32_t size);
// Unmaps and deletes the backing file of a kind-1 block; false for other kinds.
bool FreeOfTempFileMemoryBlock(II_MEMBLK* block);

}  // namespace paperdesk
