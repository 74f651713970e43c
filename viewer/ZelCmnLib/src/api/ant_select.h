#pragma once
// What the plain and the recorded selection edits share: the items of an
// index list, the z-order walks over a selection, the clipboard copy and
// the paste of copies.
#include <zelcmn/annotation_records.h>
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zel::antsel {

// A new list of the items.
int32_t listOf(const std::vector<ZelAntItem*>& items, ZelIdxInfo** out);
int32_t itemsOf(ZelIdxInfo* list, std::vector<ZelAntItem*>& out);
// The items a rectangle (made relative to the origin) holds, found by the
// record's own count and n-th lookup, top first; no list (result 0) for
// none.
int32_t listInRect(POINT origin, const RECT* rect, const std::function<int32_t(int32_t, int32_t, int32_t, int32_t)>& count,
                   const std::function<int32_t(int32_t, int32_t, int32_t, int32_t, int32_t, ZelAntItem**)>& nth,
                   ZelIdxInfo** out);
// The item's z-order position, and the count of its record.
int32_t position(ZelAntItem* item);
int32_t countOf(ZelAntItem* item);

// After a change: a bookmark label's own bookmark is marked when the
// change is recorded, any other item's annotation-info record otherwise.
void markChanged(ZelAntItem* item, bool recorded);

enum class Move { Forward, Backward, Top, Last };
// Walks the selection (items of one record, top first) in the order the
// move needs, stepping the items that move; an unbroken block at the
// end it moves to stays.
int32_t moveSelection(ZelIdxInfo* list, Move move, const std::function<int32_t(ZelAntItem*, Move)>& step);
int32_t plainMove(ZelAntItem* item, Move move);

// A new record of copies of the listed items in the list's order.
int32_t copyToClipboard(ZelIdxInfo* list, ZelAntInfo** clipboard);
// Copies of the sources on top of the target in their order, `made` called
// for each; the new list (top first) goes to `pasted`, or is freed.
int32_t pasteCopies(ZelAntInfo* target, const std::vector<ZelAntItem*>& sources,
                    const std::function<int32_t(ZelAntItem*)>& made, ZelIdxInfo** pasted);

}  // namespace zel::antsel
