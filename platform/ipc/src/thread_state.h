#pragma once
// A thread's side of its message queue: its ring, the posted messages taken
// off the ring, its timers and quit state; and the process's registry of
// window handlers.
#include <plat/message.h>

#include "ring.h"
#include "window_table.h"

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

namespace plat::message::detail {

using Clock = std::chrono::steady_clock;

struct Timer {
  HWND hwnd;
  uint32_t id;
  std::chrono::milliseconds interval;
  Clock::time_point due;
};

struct ThreadState {
  OwnRing ring;
  std::deque<Msg> posted;
  std::vector<Timer> timers;
  uint32_t nextTimerId = 1;
  bool quitPending = false;
  int quitCode = 0;
  // Sends of this thread that wait for their replies (innermost last).
  struct PendingReply {
    uint64_t callId;
    bool answered;
    int64_t result;
  };
  std::vector<PendingReply> waiting;
};

// The calling thread's state, made (with its queue) on first use and anew
// when the suite root changed; null when the queue cannot be made.
ThreadState* threadState();

// Takes everything off the ring: posted messages into `posted`, sends
// handled at once, replies matched to the waiting sends.
void pump(ThreadState& ts);

// Posts a message (hwnd 0: a thread message) to the queue of thread `tid`.
ipc::Result postTo(uint32_t tid, HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam);

// Runs a send that came in through the ring and answers its sender.
void handleIncomingSend(ThreadState& ts, const WireMessage& w);

// Milliseconds since the system started.
uint32_t tickCount();

// The handler of a window of this process, with its owner thread.
struct WindowRecord {
  HWND hwnd;
  uint32_t ownerTid;
  std::shared_ptr<WindowProc> proc;
  std::shared_ptr<WindowTable> table;
};
bool findLocalWindow(HWND hwnd, WindowRecord& out);
// Ends every window of the calling thread (at thread exit, no WM_DESTROY).
void dropThreadWindows(uint32_t tid);
// Runs a window's handler for a message from `sender` (0: this process).
int64_t callWindow(const WindowRecord& w, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t sender);
uint32_t currentSender();

}  // namespace plat::message::detail
