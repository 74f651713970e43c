#pragma once
// The wait cursor over the program while a long call of the library runs
// (nothing in a program without a window system, nor on a worker thread);
// the cursor before comes back when the object goes.
#include <memory>

namespace plat::ui {
class CursorOverride;
}

namespace zel {

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  std::unique_ptr<plat::ui::CursorOverride> override_;
};

}  // namespace zel
