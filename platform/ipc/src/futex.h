#pragma once
// Futex waits on 32-bit words in shared memory, alone or several at once.
#include <atomic>
#include <cstdint>
#include <ctime>

namespace plat::ipc::detail {

// A word to sleep on while it holds `expected`.  `sleepers`, when given,
// counts the threads asleep on the word (or about to be), so that whoever
// changes the word makes the wake-up call only when someone sleeps.
struct FutexWait {
  std::atomic<uint32_t>* word;
  uint32_t expected;
  std::atomic<uint32_t>* sleepers = nullptr;
};

// A point in time on the monotonic clock; `infinite` waits without end.
struct Deadline {
  bool infinite = true;
  timespec at{};
  static Deadline after(uint32_t milliseconds);  // INFINITE gives an infinite one
  bool passed() const;
  // Milliseconds left, rounded up; -1 for an infinite deadline.
  int remainingMs() const;
};

// Sleeps until one of the words changes or is woken, or the deadline passes.
// Returns the index of the word that woke the sleeper, -1 on time-out,
// -2 when a word no longer held its expected value (or a signal came).
int futexWaitAny(const FutexWait* waits, int count, const Deadline& deadline);

// Wakes up to `count` sleepers of the word (all for INT32_MAX).
void futexWake(std::atomic<uint32_t>* word, int count);

// Changes a word that sleepers counted in `sleepers` watch: bumps it, and
// wakes them all when there are any.  A sleeper counts itself before the
// kernel compares the word, and the bump comes before the count is read
// (both in one total order), so no sleeper misses the change.
void bumpAndWake(std::atomic<uint32_t>& word, const std::atomic<uint32_t>& sleepers);

}  // namespace plat::ipc::detail
