#include "free_space.h"

#include <cerrno>

namespace sheetkit {

int32_t roomFor(uint64_t freeBytes, uint32_t limit, int32_t unit) {
  uint32_t factor = unit == 1 ? 1 : unit == 2 ? 1000 : unit == 3 ? 1000000 : 0;
  uint32_t bytes = limit * factor;
  if (bytes == 0) return 0;
  return freeBytes > bytes ? 0 : -1;
}

int32_t freeSpaceError(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EACCES:
    case EPERM: return 5;
    default: return 21;
  }
}

}  // namespace sheetkit
