#pragma once
// The index list (ZelIdxInfo): an ordered list of untyped pointers by
// position from 1, with a cursor that makes walks in order cost one step an
// entry.  It never owns what it points to.
#include <zelcmn/document.h>

#include <cstdint>

namespace zel::idx {

int32_t create(ZelIdxInfo** out);
void destroy(ZelIdxInfo* list);
// Count of entries: 207 no list, 208 empty (count 0).
int32_t count(ZelIdxInfo* list, uint32_t& out);
int32_t get(ZelIdxInfo* list, int32_t position, void*& item);
int32_t set(ZelIdxInfo* list, int32_t position, void* item);
int32_t remove(ZelIdxInfo* list, int32_t position);
int32_t addToTop(ZelIdxInfo* list, void* item);
int32_t append(ZelIdxInfo* list, void* item);
// Inserts as entry n; appends when the list is empty or n names no entry.
int32_t insert(ZelIdxInfo* list, int32_t position, void* item);
int32_t replicate(ZelIdxInfo** copy, ZelIdxInfo* list);

}  // namespace zel::idx
