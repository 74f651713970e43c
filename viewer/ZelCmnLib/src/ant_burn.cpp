/*
 * Answers 0 for a null record, a failed count or no items, and 1502 when there are items.
 */
#include "ant_burn.h"

#include <zelcmn/annotation.h>

namespace zel::antburn {
namespace {

constexpr int32_t kDrawingNotBound = 1502;

}  // namespace

int32_t draw(ZelAntInfo* info, II_MEMBLK&, uint32_t, uint32_t, uint32_t, uint32_t) {
  int32_t count = 0;
  if (!info || AntGetItemCount(info, &count) != 0 || count == 0) return 0;
  return kDrawingNotBound;
}

}  // namespace zel::antburn
