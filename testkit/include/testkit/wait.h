#pragma once
// Waiting on a condition with a bound that fails the wait, never with a
// fixed delay: the test goes on the moment the condition holds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace testkit {

// Checks `done` every `step` until it holds or `bound` has passed; whether
// it held.  The bound is a failure limit (generous, for a loaded machine),
// not a time the test takes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20),
               std::chrono::milliseconds step = std::chrono::milliseconds(5));

// Whether the thread `tid` of this process is inside a timed sleep (read
// from /proc).  A test that must release a waiter only once its polling
// loop has begun waits for this after the last event that comes before
// the loop, where nothing else sleeps.
bool threadSleeps(uint32_t tid);

// Whether some process or thread waits for a lock (flock, fcntl) on the
// file or folder `path`, which another holds: a blocked request in
// /proc/locks on its inode.  A test that holds a lock and must change what
// it guards only once a reader is held up waits for this.
bool lockAwaited(const std::string& path);

}  // namespace testkit
