#pragma once
// Operations on the annotation information of a page for printing and for
// handing pages to sending places.
#include <scribe/records.h>

#include <cstdint>

// Frees every drawn item (all but Bookmark, Active and, with keepTags,
// Tag items) and packs the remaining item and area slots to the front.
// 0 when the block holds nothing; the number of areas otherwise, or the
// result of freeing the block when it holds no area.
uint32_t CommSubStripAnnotation(II_MEMBLK* block, uint32_t keepTags);

// A deep copy of `source` in `target`, turned with a page turned by `turn`
// (0 a quarter turn clockwise, 1 a half turn, 2 three quarters; other
// values copy unturned); width and height are the turned page's.
uint32_t CommSubRotateAnnotation(II_MEMBLK* target, const II_ANNOINFO* source, uint8_t turn, int32_t width,
                                 int32_t height);

// Moves the areas and items of `source` into the annotation of `target`:
// items of an area whose kind the target has join that area, other areas
// are appended.  1 on success and when there is nothing to do.
uint32_t CommSubMergeAnnotation(II_MEMBLK* target, II_ANNOINFO* source);

// The names the plug-in bar code knows them by.
inline uint32_t AnnotationFreeItems(II_MEMBLK* block, uint32_t keepFlag) {
  return CommSubStripAnnotation(block, keepFlag);
}
inline uint32_t AnnotationRotateCopy(II_MEMBLK* copy, const II_ANNOINFO* annotations, uint8_t kind, int32_t width,
                                     int32_t height) {
  return CommSubRotateAnnotation(copy, annotations, kind, width, height);
}
inline uint32_t AnnotationMergeAreas(II_MEMBLK* target, II_ANNOINFO* source) {
  return CommSubMergeAnnotation(target, source);
}
