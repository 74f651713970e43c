// The window parts built into the library itself (its tests): they start
// and end with the library.
#include "window_part.h"

namespace adjunct {

bool startWindowPart() { return startWindows(); }
void stopWindowPart() { stopWindows(); }

}  // namespace adjunct
