#pragma once
// Futex waits on 32-bit words in shared memory, alone or several at once.
#include <atomic>
#include <cstdint>
#include <ctime>

namespace plat::ipc::detail {

// A word that changes whenever its sleepers should look again, with the
// count of threads asleep on it (or about to be) right behind it, so that
// whoever changes the word makes the wake-up call only when someone sleeps.
struct CountedWord {
  std::atomic<uint32_t> word;
  std::atomic<uint32_t> sleepers;
};

// A word to sleep on while it holds `expected`; `counted` when it is the
// word of a CountedWord (the sleeper counts itself in while it sleeps).
struct FutexWait {
  std::atomic<uint32_t>* word;
  uint32_t expected;
  bool counted;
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

// Bumps a counted word and wakes its sleepers when there are any.  A
// sleeper counts itself before the kernel compares the word, and the bump
// comes before the count is read (both in one total order), so no sleeper
// misses the change.
void bumpAndWake(CountedWord& w);
// A FutexWait on a counted word as it is now.
inline FutexWait countedWait(CountedWord& w) { return {&w.word, w.word.load(std::memory_order_acquire), true}; }

}  // namespace plat::ipc::detail
