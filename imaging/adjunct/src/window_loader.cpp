// Adjunct.so's side of the window parts: AdjunctWnd.so, loaded beside this
// library by the first entry of the parts and started then (see
// window_part.h).
#include <plat/library.h>
#include <plat/path.h>

#include "state.h"
#include "window_part.h"

namespace adjunct {

namespace {

struct WindowLibrary {
  plat::Library lib;
  StartEntry start = nullptr;
  StopEntry stop = nullptr;
  // Whether the parts started with this start of the library, and whether
  // that start failed (the entries then fail until the library starts again).
  bool started = false;
  bool failed = false;
};

WindowLibrary& windowLibrary() {
  static WindowLibrary w;
  return w;
}

bool loadWindowLibrary(WindowLibrary& w) {
  if (w.lib.loaded()) return true;
  static const char here = 0;
  plat::Library lib = plat::Library::load(plat::path::join(plat::path::moduleFolder(&here), kWindowLibrary));
  if (!lib) return false;
  auto attach = lib.function<AttachEntry>(kAttachEntry);
  w.start = lib.function<StartEntry>(kStartEntry);
  w.stop = lib.function<StopEntry>(kStopEntry);
  if (!attach || !w.start || !w.stop) return false;
  attach(&commSubState());
  w.lib = std::move(lib);
  return true;
}

}  // namespace

// The parts start with their first entry.
bool startWindowPart() {
  WindowLibrary& w = windowLibrary();
  w.started = w.failed = false;
  return true;
}

void stopWindowPart() {
  WindowLibrary& w = windowLibrary();
  if (w.started) w.stop();
  w.started = w.failed = false;
}

void* windowEntry(const char* name) {
  WindowLibrary& w = windowLibrary();
  if (!loadWindowLibrary(w)) return nullptr;
  // Outside a start of the library the entries answer as they do unstarted.
  if (commSubState().started == 1 && !w.started) {
    if (w.failed) return nullptr;
    w.started = w.start() != 0;
    w.failed = !w.started;
    if (w.failed) return nullptr;
  }
  return w.lib.symbol(name);
}

}  // namespace adjunct
