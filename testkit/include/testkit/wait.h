#pragma once
// Waiting on a condition with a bound that fails the wait, never with a
// fixed delay: the test goes on the moment the condition holds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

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

// The lock of `folder` (plat::file::FolderLock) held by a thread of its
// own from the making on, as another program holds it; once some other
// thread or process waits for it, `meanwhile` runs and the lock goes.  A
// test so shows that the waiter reads only what `meanwhile` left.
class FolderLockHolder {
 public:
  FolderLockHolder(const std::string& folder, std::function<void()> meanwhile);
  ~FolderLockHolder();
  FolderLockHolder(const FolderLockHolder&) = delete;
  FolderLockHolder& operator=(const FolderLockHolder&) = delete;
  // Waits for the thread's end: whether a waiter came (else `meanwhile`
  // ran once waitUntil's bound had passed).
  bool awaited();

 private:
  bool awaited_ = false;
  std::thread thread_;
};

}  // namespace testkit
