#include "futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>

namespace plat::ipc::detail {
namespace {

constexpr long kNsPerMs = 1000000;

timespec now() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

bool before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// One word: FUTEX_WAIT_BITSET takes an absolute monotonic time.
int waitOne(const FutexWait& w, const Deadline& d) {
  long r = ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(w.word), FUTEX_WAIT_BITSET, w.expected,
                     d.infinite ? nullptr : &d.at, nullptr, FUTEX_BITSET_MATCH_ANY);
  if (r == 0) return 0;
  return errno == ETIMEDOUT ? -1 : -2;
}

bool waitvMissing = false;

}  // namespace

Deadline Deadline::after(uint32_t ms) {
  Deadline d;
  if (ms == 0xFFFFFFFFu) return d;
  d.infinite = false;
  d.at = now();
  d.at.tv_sec += ms / 1000;
  d.at.tv_nsec += static_cast<long>(ms % 1000) * kNsPerMs;
  if (d.at.tv_nsec >= 1000 * kNsPerMs) {
    d.at.tv_nsec -= 1000 * kNsPerMs;
    ++d.at.tv_sec;
  }
  return d;
}

bool Deadline::passed() const { return !infinite && !before(now(), at); }

int Deadline::remainingMs() const {
  if (infinite) return -1;
  timespec t = now();
  if (!before(t, at)) return 0;
  long long ns = (at.tv_sec - t.tv_sec) * 1000000000ll + (at.tv_nsec - t.tv_nsec);
  long long ms = (ns + kNsPerMs - 1) / kNsPerMs;
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

namespace {

int waitAnyCounted(const FutexWait* waits, int count, const Deadline& deadline);

std::atomic<uint32_t>& sleepersOf(const FutexWait& w) {
  static_assert(offsetof(CountedWord, word) == 0);
  return reinterpret_cast<CountedWord*>(w.word)->sleepers;
}

// Counts the sleeper in while it sleeps.
class SleeperCount {
 public:
  SleeperCount(const FutexWait* waits, int count) : waits_(waits), count_(count) {
    for (int i = 0; i < count_; ++i) {
      if (waits_[i].counted) sleepersOf(waits_[i]).fetch_add(1, std::memory_order_seq_cst);
    }
  }
  ~SleeperCount() {
    for (int i = 0; i < count_; ++i) {
      if (waits_[i].counted) sleepersOf(waits_[i]).fetch_sub(1, std::memory_order_seq_cst);
    }
  }
  SleeperCount(const SleeperCount&) = delete;
  SleeperCount& operator=(const SleeperCount&) = delete;

 private:
  const FutexWait* waits_;
  int count_;
};

}  // namespace

int futexWaitAny(const FutexWait* waits, int count, const Deadline& deadline) {
  SleeperCount counted(waits, count);
  return waitAnyCounted(waits, count, deadline);
}

void bumpAndWake(CountedWord& w) {
  w.word.fetch_add(1, std::memory_order_seq_cst);
  if (w.sleepers.load(std::memory_order_seq_cst) != 0) futexWake(&w.word, INT_MAX);
}

namespace {

int waitAnyCounted(const FutexWait* waits, int count, const Deadline& deadline) {
  if (count == 1) return waitOne(waits[0], deadline);
  if (!waitvMissing && count <= FUTEX_WAITV_MAX) {
    futex_waitv v[FUTEX_WAITV_MAX] = {};
    for (int i = 0; i < count; ++i) {
      v[i].val = waits[i].expected;
      v[i].uaddr = reinterpret_cast<uintptr_t>(waits[i].word);
      v[i].flags = FUTEX_32;
    }
    long r = ::syscall(SYS_futex_waitv, v, count, 0, deadline.infinite ? nullptr : &deadline.at,
                       CLOCK_MONOTONIC);
    if (r >= 0) return static_cast<int>(r);
    if (errno == ETIMEDOUT) return -1;
    if (errno != ENOSYS) return -2;
    waitvMissing = true;
  }
  // Kernels without vectored waits: watch the first word in short slices and
  // let the caller look at all of them again.
  for (int i = 0; i < count; ++i) {
    if (waits[i].word->load() != waits[i].expected) return -2;
  }
  Deadline slice = Deadline::after(2);
  if (!deadline.infinite && before(deadline.at, slice.at)) slice = deadline;
  int r = waitOne(waits[0], slice);
  if (r == -1 && !deadline.passed()) return -2;
  return r;
}

}  // namespace

void futexWake(std::atomic<uint32_t>* word, int count) {
  ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, count, nullptr, nullptr, 0);
}

}  // namespace plat::ipc::detail
