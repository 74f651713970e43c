#include "sync.h"

#include <dirent.h>
#include <linux/futex.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

namespace plat::ipc::detail {
namespace {

constexpr uint32_t kTidMask = FUTEX_TID_MASK;
constexpr uint32_t kWaiters = FUTEX_WAITERS;

bool threadOfOurs(uint32_t tid) {
  char p[64];
  std::snprintf(p, sizeof p, "/proc/self/task/%u", tid);
  return ::access(p, F_OK) == 0;
}

bool after(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

}  // namespace

// ---- mutex

void MutexObject::init(Segment& seg) {
  auto* s = new (seg.state<MutexState>()) MutexState{};
  initRobustMutex(&s->token);
}

MutexObject::~MutexObject() {
  // A thread of ours that still owns the token is on the kernel's list of
  // robust locks by its address: the page must stay for the process's life.
  uint32_t owner = word()->load() & kTidMask;
  if (owner != 0 && threadOfOurs(owner)) {
    static std::mutex keptMutex;
    static auto* kept = new std::vector<std::shared_ptr<Segment>>();
    std::lock_guard<std::mutex> lock(keptMutex);
    kept->push_back(segment_);
  }
}

std::atomic<uint32_t>* MutexObject::word() const {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(int));
  return reinterpret_cast<std::atomic<uint32_t>*>(&state()->token.__data.__lock);
}

FutexWait MutexObject::prepare() {
  std::atomic<uint32_t>* w = word();
  uint32_t v = w->load();
  // Mark a held token as having sleepers, so that its release (or the
  // kernel, when the owner dies) wakes one.
  while ((v & kTidMask) != 0 && !(v & kWaiters)) {
    if (w->compare_exchange_weak(v, v | kWaiters)) {
      v |= kWaiters;
      break;
    }
  }
  // Sleep only on a held token with the waiters mark: a release then always
  // wakes.  A free token (seen at first or after a failed mark) must not be
  // slept on, since an owner that takes and drops it before the sleep
  // leaves it free again without a wake; no token ever holds this value, so
  // the sleep returns at once and the wait looks again.
  if (!(v & kWaiters)) v = 0xFFFFFFFFu;
  return {w, v, false};
}

int MutexObject::tryAcquire(uint32_t, bool slept) {
  MutexState* s = state();
  uint32_t me = currentTid();
  if (s->ownerTid == me && (word()->load() & kTidMask) == me) {
    ++s->recursion;
    return 1;
  }
  int r = pthread_mutex_trylock(&s->token);
  if (r != 0 && r != EOWNERDEAD) return 0;
  if (r == EOWNERDEAD) pthread_mutex_consistent(&s->token);
  // A thread woken from its sleep may have had fellow sleepers on the earlier
  // owner's value: it keeps the waiters mark so that its release wakes the
  // next of them.
  std::atomic<uint32_t>* w = word();
  uint32_t v = w->load();
  while (slept && (v & kTidMask) == me && !(v & kWaiters) && !w->compare_exchange_weak(v, v | kWaiters)) {
  }
  s->ownerTid = me;
  s->recursion = 1;
  return r == EOWNERDEAD ? 2 : 1;
}

void MutexObject::passWake() { futexWake(word(), 1); }

Result MutexObject::release() {
  MutexState* s = state();
  uint32_t me = currentTid();
  if (s->ownerTid != me || (word()->load() & kTidMask) != me) return Result::NotOwner;
  if (--s->recursion > 0) return Result::Ok;
  s->ownerTid = 0;
  pthread_mutex_unlock(&s->token);
  return Result::Ok;
}

// ---- event

void EventObject::init(Segment& seg, bool manual, bool initiallySet) {
  auto* s = new (seg.state<EventState>()) EventState{};
  s->manual = manual ? 1 : 0;
  s->signalled.store(initiallySet ? 1 : 0);
}

FutexWait EventObject::prepare() {
  EventState* s = state();
  return countedWait(s->seq);
}

int EventObject::tryAcquire(uint32_t start, bool) {
  EventState* s = state();
  bool pulsed = after(s->pulseSeq.load(std::memory_order_acquire), start);
  if (s->manual) return (s->signalled.load() || pulsed) ? 1 : 0;
  uint32_t one = 1;
  if (s->signalled.compare_exchange_strong(one, 0)) return 1;
  one = 1;
  if (pulsed && s->pulseTokens.compare_exchange_strong(one, 0)) return 1;
  return 0;
}

void EventObject::undo() {
  if (!state()->manual) set();
}

void EventObject::set() {
  EventState* s = state();
  s->signalled.store(1, std::memory_order_release);
  bumpAndWake(s->seq);
}

void EventObject::reset() { state()->signalled.store(0, std::memory_order_release); }

void EventObject::pulse() {
  EventState* s = state();
  s->signalled.store(0, std::memory_order_release);
  s->pulseTokens.store(1, std::memory_order_release);
  s->pulseSeq.store(s->seq.word.load() + 1, std::memory_order_release);
  bumpAndWake(s->seq);
}

bool EventObject::isSet() const { return state()->signalled.load() != 0; }

std::shared_ptr<EventObject> makeUnnamedEvent(bool manual) {
  SegmentRequest req;
  req.kind = Kind::Event;
  req.mode = OpenMode::Create;
  req.init = [manual](Segment& seg) { EventObject::init(seg, manual, false); };
  std::shared_ptr<EventObject> ev;
  if (openObject(req, ev, nullptr) != Result::Ok) return nullptr;
  return ev;
}

// ---- semaphore

void SemaphoreObject::init(Segment& seg, int32_t initial, int32_t maximum) {
  auto* s = new (seg.state<SemaphoreState>()) SemaphoreState{};
  s->count.store(initial);
  s->maximum = maximum;
}

FutexWait SemaphoreObject::prepare() {
  SemaphoreState* s = state();
  return countedWait(s->seq);
}

int SemaphoreObject::tryAcquire(uint32_t, bool) {
  std::atomic<int32_t>& count = state()->count;
  int32_t c = count.load();
  while (c > 0) {
    if (count.compare_exchange_weak(c, c - 1)) return 1;
  }
  return 0;
}

Result SemaphoreObject::release(int32_t n, int32_t* previous) {
  SemaphoreState* s = state();
  if (n <= 0) return Result::InvalidArgument;
  int32_t c = s->count.load();
  do {
    if (c > s->maximum - n) return Result::LimitExceeded;
  } while (!s->count.compare_exchange_weak(c, c + n));
  if (previous) *previous = c;
  bumpAndWake(s->seq);
  return Result::Ok;
}

}  // namespace plat::ipc::detail
