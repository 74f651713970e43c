#pragma once
// A wait on the user-interface thread that keeps windows painted and
// movable but takes no input: for `ms` milliseconds the thread's events are
// processed, except keyboard, mouse, wheel and touch input to the
// program's windows, which is discarded (not queued for later).  The wait
// cursor is shown meanwhile.  The window frame belongs to the window
// manager, so a window can still be moved by its caption.
#include <plat/export.h>

#include <functional>

namespace plat::ui {

PLAT_EXPORT void pumpMessages(int ms);

// Runs `work` on a thread of its own while this thread goes on painting the
// windows; the user's input is held (queued) until the work is done.  Work
// that needs the windows' thread (a message box) reaches it with
// onUiThread.  Without a Qt application, or off its thread, `work` simply
// runs here.  The window manager's close of a window is held with the
// input; when a modal box is up by the time it is read (one the caller
// shows for the wait's outcome), the window closes once the box is
// answered rather than not at all.
PLAT_EXPORT void runWhileWindowsPaint(const std::function<void()>& work);

// The wait cursor for the life of the object (nestable).
class PLAT_EXPORT WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs `work` under the wait cursor (a command that may wait, for another
// program's lock for one) and gives back its result once the cursor is
// gone, so that a box about the result shows the usual pointer.
template <class Work>
auto underWaitCursor(Work&& work) -> decltype(work()) {
  WaitCursor cursor;
  return work();
}

}  // namespace plat::ui
