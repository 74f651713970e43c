#pragma once
// Futex waits on 32-bit words in shared memory, alone or several at once.
#include <atomic>
#include <cstdint>
#include <ctime>

namespace plat::ipc::detail {

// A word to sleep on while it holds `expected`.
struct FutexWait {
  std::atomic<uint32_t>* word;
  uint32_t expected;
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

}  // namespace plat::ipc::detail
