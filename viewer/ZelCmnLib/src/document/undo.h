#pragma once
// Undo records: what reverses one change of an image, built by the
// editing operations through these constructors.
#include <zelcmn/document.h>

#include <cstdint>

struct ZelBkItem;

namespace zel::undo {

// The record of the table for the object concerned (a page-image object,
// an annotation item, a bookmark item or an annotation-info record); 203
// for a kind and operation outside the table (nothing is made).  A
// bookmark record whose location cannot be read is no record: 0 with the
// out value null.
int32_t create(ZelUndoItem** out, uint32_t kind, uint32_t operation, void* object);
// A record filled from its arguments without any check.
int32_t make(ZelUndoItem** out, uint32_t pageNo, uint32_t kind, uint32_t operation, void* object);
// After a bookmark move: the page number and the two changed flags of the
// item's new place.
void completeMove(ZelUndoItem* record, ZelBkItem* item);
int32_t undo(ZelImgHandle* image, ZelUndoItem* item);
void release(ZelUndoItem* item);
// A new mark of a process-wide clock: records take one when they are made,
// an image one when it is saved whole, so that an undo can tell a record
// made before the image's last save.
uint64_t mark();
// Frees the record alone, leaving what it keeps (an object it did not get).
void releaseRecordOnly(ZelUndoItem* item);

}  // namespace zel::undo
