#pragma once
// A wait on the user-interface thread that keeps windows painted and
// movable but takes no input: for `ms` milliseconds the thread's events are
// processed, except keyboard, mouse, wheel and touch input to the
// program's windows, which is discarded (not queued for later).  The wait
// cursor is shown meanwhile.  The window frame belongs to the window
// manager, so a window can still be moved by its caption.
#include <plat/export.h>

namespace plat::ui {

PLAT_EXPORT void pumpMessages(int ms);

// The wait cursor for the life of the object (nestable).
class PLAT_EXPORT WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace plat::ui
