/*
 * Carries an idle signal from a child back to its starter through a named event in the system
 * space. The starter creates the event; in the child the load-time constructor takes the name, and
 * signalInputIdle opens that event and sets it, once per process. Without a name it does nothing.
 */
#include "input_idle.h"

#include "sync.h"
#include "wait_access.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace plat::ipc::detail {
namespace {

// A local static, so that it is constructed in time for the load-time constructor below.
std::string& pendingName() {
  static std::string name;
  return name;
}
std::atomic<bool> signalled{false};

// Runs when the library loads, before the program's threads exist, so that
// programs this one starts do not inherit the name.
__attribute__((constructor)) void takeInputIdleName() {
  if (const char* v = ::getenv(kInputIdleVariable)) {
    pendingName() = v;
    ::unsetenv(kInputIdleVariable);
  }
}

Result openIdleEvent(const std::string& name, OpenMode mode, Event& out) {
  SegmentRequest req;
  req.space = Space::System;
  req.name = name;
  req.kind = Kind::Event;
  req.mode = mode;
  // Manual reset and initially clear: once set it stays set, so a starter that waits late still
  // sees it.
  req.init = [](Segment& seg) { EventObject::init(seg, true, false); };
  std::shared_ptr<EventObject> ev;
  Result r = openObject(req, ev, nullptr);
  if (r == Result::Ok) WaitAccess::set(out, ev);
  return r;
}

}  // namespace

Result makeInputIdleEvent(Event& out, std::string& name) {
  static std::atomic<uint32_t> counter{0};
  char buf[64];
  std::snprintf(buf, sizeof buf, "idle.%d.%u", static_cast<int>(::getpid()), counter.fetch_add(1));
  name = buf;
  return openIdleEvent(name, OpenMode::CreateNew, out);
}

void signalInputIdle() {
  if (signalled.exchange(true)) return;
  if (pendingName().empty()) return;
  Event ev;
  if (openIdleEvent(pendingName(), OpenMode::Open, ev) == Result::Ok) ev.set();
}

}  // namespace plat::ipc::detail
