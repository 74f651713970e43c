#pragma once
// Many items put on top of a page's z-order at once, numbered once: a
// paste of thousands of items, one at a time, renumbers the whole list for
// each.
#include <zelcmn/annotation.h>

#include <cstdint>
#include <vector>

namespace zel::antlist {

// `topFirst` above the list's first item, in that order (its first on
// top).  Every node is made before any is linked, so a shortage of memory
// leaves the list as it was (ZEL_LIST_NO_MEMORY).
int32_t prependAll(ZelAntItemList* list, const std::vector<ZelAntItem*>& topFirst);

// The same for the items of an annotation info, which then owns them.
int32_t insertAllAtTop(ZelAntInfo* info, const std::vector<ZelAntItem*>& topFirst);

}  // namespace zel::antlist
