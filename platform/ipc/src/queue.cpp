// The calling thread's message queue: posting, getting, peeking, timers.
#include "thread_state.h"

#include "futex.h"
#include "input_idle.h"
#include "runtime.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>

namespace plat::message {
namespace detail {
namespace {

struct StateHolder {
  std::unique_ptr<ThreadState> state;
  ~StateHolder() {
    if (state) dropThreadWindows(ipc::detail::currentTid());
  }
};
thread_local StateHolder holder;

bool matches(const Msg& m, HWND hwnd, uint32_t lo, uint32_t hi) {
  if (hwnd != 0 && m.hwnd != hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// A due timer (the earliest), re-armed; false when none is due.
bool takeDueTimer(ThreadState& ts, HWND hwnd, uint32_t lo, uint32_t hi, bool remove, Msg& out) {
  Clock::time_point now = Clock::now();
  Timer* best = nullptr;
  for (Timer& t : ts.timers) {
    if (t.due > now) continue;
    Msg m{t.hwnd, WM_TIMER, t.id, 0, tickCount()};
    if (!matches(m, hwnd, lo, hi)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  if (!best) return false;
  out = {best->hwnd, WM_TIMER, best->id, 0, tickCount()};
  if (remove) best->due = now + best->interval;
  return true;
}

int timerWaitMs(const ThreadState& ts) {
  if (ts.timers.empty()) return -1;
  Clock::time_point now = Clock::now();
  auto next = std::min_element(ts.timers.begin(), ts.timers.end(), [](const Timer& a, const Timer& b) {
                return a.due < b.due;
              })->due;
  if (next <= now) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

// The first posted message (or quit, or timer) that matches.
bool take(ThreadState& ts, Msg& out, HWND hwnd, uint32_t lo, uint32_t hi, bool remove) {
  pump(ts);
  for (auto it = ts.posted.begin(); it != ts.posted.end(); ++it) {
    if (!matches(*it, hwnd, lo, hi)) continue;
    out = *it;
    if (remove) ts.posted.erase(it);
    return true;
  }
  if (ts.quitPending) {
    out = {0, WM_QUIT, static_cast<uint64_t>(static_cast<int64_t>(ts.quitCode)), 0, tickCount()};
    if (remove) ts.quitPending = false;
    return true;
  }
  return takeDueTimer(ts, hwnd, lo, hi, remove, out);
}

// Sleeps until something is delivered to the queue after `mark` was taken,
// a timer is due, or the deadline passes.
void sleepOnQueue(ThreadState& ts, uint32_t mark, const ipc::detail::Deadline& deadline) {
  ipc::detail::Deadline until = deadline;
  if (int timer = timerWaitMs(ts); timer >= 0) {
    ipc::detail::Deadline due = ipc::detail::Deadline::after(static_cast<uint32_t>(timer));
    if (until.infinite || due.remainingMs() < until.remainingMs()) until = due;
  }
  ts.ring.sleepUntilDelivery(mark, until);
}

}  // namespace

uint32_t tickCount() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u);
}

ThreadState* threadState() {
  std::string folder = ipc::detail::spaceFolder(ipc::detail::Space::Queues);
  if (folder.empty()) return nullptr;
  if (holder.state && holder.state->ring.folder() == folder) return holder.state.get();
  // A new suite root: the thread's queue moves there (what waited in the
  // old one is dropped with it).
  auto ts = std::make_unique<ThreadState>();
  {
    // Under the root's lock, so that the folder is not removed as the
    // queue comes into it (the lock makes it again when it was).
    ipc::detail::NamespaceLock lock;
    if (!lock.held() || ts->ring.create(folder, ipc::detail::currentTid()) != ipc::Result::Ok) return nullptr;
  }
  if (holder.state) {
    holder.state->timers.swap(ts->timers);
    ts->nextTimerId = holder.state->nextTimerId;
  }
  holder.state = std::move(ts);
  return holder.state.get();
}

void pump(ThreadState& ts) {
  ts.ring.drainDoorbell();
  WireMessage w;
  while (ts.ring.pop(w)) {
    switch (static_cast<WireKind>(w.kind)) {
      case WireKind::Post:
        ts.posted.push_back({w.hwnd, w.message, w.wParam, w.lParam, w.time, w.senderPid, w.senderTid});
        break;
      case WireKind::Send: handleIncomingSend(ts, w); break;
      case WireKind::Reply:
        for (auto& p : ts.waiting) {
          if (p.callId == w.callId) {
            p.answered = true;
            p.result = w.lParam;
          }
        }
        break;
    }
  }
}

Result postTo(uint32_t tid, HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
  std::string folder = ipc::detail::spaceFolder(ipc::detail::Space::Queues);
  if (folder.empty()) return Result::AccessDenied;
  if (tid == ipc::detail::currentTid()) {  // our own queue: no need for the ring
    ThreadState* ts = threadState();
    if (!ts) return Result::SystemError;
    ts->posted.push_back(
        {hwnd, message, wParam, lParam, tickCount(), static_cast<uint32_t>(::getpid()), ipc::detail::currentTid()});
    ts->ring.ringSelf();
    return Result::Ok;
  }
  WireMessage w{};
  w.kind = static_cast<uint32_t>(WireKind::Post);
  w.hwnd = hwnd;
  w.message = message;
  w.wParam = wParam;
  w.lParam = lParam;
  w.senderTid = ipc::detail::currentTid();
  w.senderPid = ipc::detail::currentPid();
  w.time = tickCount();
  return deliver(folder, tid, w);
}

}  // namespace detail

using detail::ThreadState;

Result ensureQueue() { return detail::threadState() ? Result::Ok : Result::SystemError; }

Result postThreadMessage(uint32_t threadId, uint32_t message, uint64_t wParam, int64_t lParam) {
  if (threadId == 0) return Result::InvalidArgument;
  return detail::postTo(threadId, 0, message, wParam, lParam);
}

bool peekMessage(Msg& out, Peek mode, HWND hwnd, uint32_t lo, uint32_t hi) {
  ThreadState* ts = detail::threadState();
  return ts && detail::take(*ts, out, hwnd, lo, hi, mode == Peek::Remove);
}

bool getMessage(Msg& out, HWND hwnd, uint32_t lo, uint32_t hi) {
  ThreadState* ts = detail::threadState();
  if (!ts) {
    out = {0, WM_QUIT, static_cast<uint64_t>(-1), 0, 0};
    return false;
  }
  const ipc::detail::Deadline forever;
  for (uint32_t mark = ts->ring.wakeMark(); !detail::take(*ts, out, hwnd, lo, hi, true); mark = ts->ring.wakeMark()) {
    ipc::detail::signalInputIdle();
    detail::sleepOnQueue(*ts, mark, forever);
  }
  return out.message != WM_QUIT;
}

bool waitMessage(uint32_t ms) {
  ThreadState* ts = detail::threadState();
  if (!ts) return false;
  ipc::detail::Deadline deadline = ipc::detail::Deadline::after(ms);
  Msg m;
  for (;;) {
    const uint32_t mark = ts->ring.wakeMark();
    if (detail::take(*ts, m, 0, 0, 0, false)) return true;
    if (deadline.passed()) return false;
    ipc::detail::signalInputIdle();
    detail::sleepOnQueue(*ts, mark, deadline);
  }
}

void postQuitMessage(int exitCode) {
  if (ThreadState* ts = detail::threadState()) {
    ts->quitPending = true;
    ts->quitCode = exitCode;
    ts->ring.ringSelf();
  }
}

int runMessageLoop(const std::function<void(const Msg&)>& onThreadMessage) {
  Msg m;
  while (getMessage(m)) {
    if (m.hwnd != 0) dispatchMessage(m);
    else if (onThreadMessage) onThreadMessage(m);
  }
  return static_cast<int>(static_cast<int64_t>(m.wParam));
}

uint32_t setTimer(HWND hwnd, uint32_t id, uint32_t ms) {
  ThreadState* ts = detail::threadState();
  if (!ts) return 0;
  if (hwnd != 0) {
    detail::WindowRecord w;
    if (!detail::findLocalWindow(hwnd, w) || w.ownerTid != ipc::detail::currentTid()) return 0;
  } else {
    id = ts->nextTimerId++;
    if (ts->nextTimerId == 0) ts->nextTimerId = 1;
  }
  auto interval = std::chrono::milliseconds(std::max<uint32_t>(ms, 1));
  auto due = detail::Clock::now() + interval;
  auto it = std::find_if(ts->timers.begin(), ts->timers.end(),
                         [&](const detail::Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it != ts->timers.end()) *it = {hwnd, id, interval, due};
  else ts->timers.push_back({hwnd, id, interval, due});
  ts->ring.ringSelf();  // an event loop re-reads nextTimerMilliseconds()
  return id;
}

bool killTimer(HWND hwnd, uint32_t id) {
  ThreadState* ts = detail::threadState();
  if (!ts) return false;
  return std::erase_if(ts->timers, [&](const detail::Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

int queueDescriptor() {
  ThreadState* ts = detail::threadState();
  return ts ? ts->ring.fd() : -1;
}

void markInputIdle() { ipc::detail::signalInputIdle(); }

int nextTimerMilliseconds() {
  ThreadState* ts = detail::threadState();
  return ts ? detail::timerWaitMs(*ts) : -1;
}

}  // namespace plat::message
