// Waits on one or several objects.
#include "wait_access.h"

#include <poll.h>

#include <algorithm>
#include <vector>

namespace plat::ipc {
namespace {

using detail::Deadline;
using detail::FutexWait;
using detail::Object;

// Objects without a word (processes) are looked at in slices of this length
// when they are waited on together with others.
constexpr uint32_t kPollSliceMs = 10;

// Sleeps until one of the objects may have changed or the deadline passes.
// Returns the index of the object whose word woke the sleeper, or -1.
int sleepOn(Object* const* objects, size_t n, const FutexWait* waits, const int* waitIndex, size_t nWaits,
            const Deadline& deadline) {
  // These objects have no word for the futex wait, so only their descriptors can show a change.
  std::vector<pollfd> fds;
  for (size_t i = 0; i < n; ++i) {
    if (objects[i]->pollFd() >= 0) fds.push_back({objects[i]->pollFd(), POLLIN, 0});
  }
  // With no words at all, poll can sleep for the whole remaining time. No index is given, and the
  // caller tries every object again.
  if (nWaits == 0) {
    ::poll(fds.data(), fds.size(), deadline.remainingMs());
    return -1;
  }
  Deadline limit = deadline;
  if (!fds.empty()) {
    // The futex wait cannot watch descriptors, so a mixed sleep is cut short and the caller's loop
    // looks again. With 25 ms left the sleeps are 10, 10 and then the last 5.
    Deadline slice = Deadline::after(kPollSliceMs);
    if (deadline.infinite || deadline.remainingMs() > static_cast<int>(kPollSliceMs)) limit = slice;
  }
  int r = detail::futexWaitAny(waits, static_cast<int>(nWaits), limit);
  // r counts within the packed waits array. For {process, event} the event is waits[0] and
  // waitIndex[0] is 1, so r = 0 gives 1.
  return r >= 0 ? waitIndex[r] : -1;
}

WaitResult waitOn(std::span<const Waitable* const> handles, bool all, uint32_t ms) {
  WaitResult failed;
  size_t n = handles.size();
  if (n == 0 || n > MAXIMUM_WAIT_OBJECTS) return failed;
  Object* objects[MAXIMUM_WAIT_OBJECTS];
  for (size_t i = 0; i < n; ++i) {
    if (!handles[i] || !handles[i]->valid()) return failed;
    // Raw pointers hold no share of the object, so the handles must stay open until the wait
    // returns.
    objects[i] = WaitAccess::get(*handles[i]).get();
  }
  if (all) {
    // Waiting for all on one object twice would never end.
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) {
        if (objects[i] == objects[j]) return failed;
      }
    }
  }
  // Fixed once before the loop, so wakes that do not end the wait cannot lengthen it.
  Deadline deadline = Deadline::after(ms);
  FutexWait waits[MAXIMUM_WAIT_OBJECTS];
  int waitIndex[MAXIMUM_WAIT_OBJECTS];
  uint32_t start[MAXIMUM_WAIT_OBJECTS] = {};
  int wokenBy = -1;
  for (bool first = true;; first = false) {
    size_t nWaits = 0;
    for (size_t i = 0; i < n; ++i) {
      if (objects[i]->pollFd() >= 0) continue;
      // The word is read before the objects are tried. A change after the try then differs from
      // the expected value, and the sleep ends at once instead of missing it.
      waits[nWaits] = objects[i]->prepare();
      if (first) start[i] = waits[nWaits].expected;
      waitIndex[nWaits++] = static_cast<int>(i);
    }
    WaitResult got;
    bool done = false;
    if (!all) {
      for (size_t i = 0; i < n && !done; ++i) {
        // 0 means not acquired and 2 means acquired but abandoned. When several objects are ready,
        // the lowest index wins.
        if (int a = objects[i]->tryAcquire(start[i], !first)) {
          got = {a == 2 ? WaitResult::Abandoned : WaitResult::Signalled, static_cast<uint32_t>(i)};
          done = true;
        }
      }
    } else {
      // All or nothing: if the third of three objects refuses, taken is 2 and objects 1 and 0 are
      // undone in that order before sleeping.
      size_t taken = 0;
      int abandoned = -1;
      for (; taken < n; ++taken) {
        int a = objects[taken]->tryAcquire(start[taken], !first);
        if (a == 0) break;
        if (a == 2 && abandoned < 0) abandoned = static_cast<int>(taken);
      }
      if (taken == n) {
        got = abandoned >= 0 ? WaitResult{WaitResult::Abandoned, static_cast<uint32_t>(abandoned)}
                             : WaitResult{WaitResult::Signalled, 0};
        done = true;
      } else {
        while (taken > 0) objects[--taken]->undo();
      }
    }
    // Checked after the try, so an object that is ready wins over a deadline that has passed.
    if (!done && deadline.passed()) {
      got = {WaitResult::Timeout, 0};
      done = true;
    }
    if (done) {
      // This waiter used up a wake without taking the object it came from, so the wake is handed
      // on. A successful wait for all took that object too and passes nothing.
      if (wokenBy >= 0 && (got.status == WaitResult::Timeout || (!all && got.index != uint32_t(wokenBy)))) {
        objects[wokenBy]->passWake();
      }
      return got;
    }
    wokenBy = sleepOn(objects, n, waits, waitIndex, nWaits, deadline);
  }
}

}  // namespace

Waitable::Waitable() = default;
Waitable::~Waitable() = default;
Waitable::Waitable(Waitable&&) noexcept = default;
Waitable& Waitable::operator=(Waitable&&) noexcept = default;
void Waitable::close() { object_.reset(); }

WaitResult wait(const Waitable& object, uint32_t ms) {
  const Waitable* one[] = {&object};
  return waitOn(one, false, ms);
}

WaitResult waitAny(std::span<const Waitable* const> objects, uint32_t ms) { return waitOn(objects, false, ms); }

WaitResult waitAll(std::span<const Waitable* const> objects, uint32_t ms) { return waitOn(objects, true, ms); }

}  // namespace plat::ipc
