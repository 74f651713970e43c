#pragma once
// Access to the object behind a handle, for the modules of this library.
#include <plat/ipc.h>

#include "object.h"

namespace plat::ipc {

struct WaitAccess {
  static const std::shared_ptr<detail::Object>& get(const Waitable& w) { return w.object_; }
  static void set(Waitable& w, std::shared_ptr<detail::Object> o) { w.object_ = std::move(o); }
};

}  // namespace plat::ipc
