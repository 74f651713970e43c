#pragma once
// Waiting on a condition while serving this thread's message queue
// (plat::message): what other threads and processes send or post to the
// test's windows is handled meanwhile.  Header only: its callers link the
// platform's IPC library.
#include <plat/message.h>

#include <chrono>
#include <functional>

namespace testkit {

// Dispatches the thread's messages until `done` holds or `bound` has
// passed; whether it held.  `offer` sees each message first (an
// application's message filter): one it takes is not dispatched.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20),
                      const std::function<bool(const plat::message::Msg&)>& offer = {}) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    plat::message::Msg m;
    while (plat::message::peekMessage(m, plat::message::Peek::Remove))
      if (!offer || !offer(m)) plat::message::dispatchMessage(m);
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    plat::message::waitMessage(10);
  }
}

}  // namespace testkit
