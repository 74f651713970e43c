// The bounded pool of sessions: one accepting loop, a thread per session.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "plat/socket.h"

namespace plat::net {

namespace {

struct Session {
  std::thread thread;
  bool done = false;
};

class Pool {
 public:
  Pool(const SessionLimits& limits, const std::function<void(Socket&)>& handler)
      : limits_(limits), handler_(handler) {}

  // Waits until a session may start; false once `stop` is raised.  Sessions
  // that ended meanwhile are joined.
  bool waitForRoom(const StopSignal& stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
      reapLocked();
      if (stop.raised()) return false;
      if (open_ < std::max<size_t>(limits_.sessions, 1)) return true;
      // A session's end wakes the wait; the stop signal is looked at between.
      changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
  }

  // Starts a session, or parks the socket while its peer has all its
  // sessions open (and closes it when the parking is full too).
  void start(Socket socket) {
    std::string peer = socket.peerAddress();
    socket.limitTo(Deadline::afterMs(limits_.sessionMs));
    std::lock_guard lock(mutex_);
    if (limits_.perPeer != 0 && perPeer_[peer] >= limits_.perPeer) {
      if (parkedCount_ >= std::max<size_t>(limits_.sessions, 1)) return;  // closed with `socket`
      parked_[peer].push_back(std::move(socket));
      ++parkedCount_;
      return;
    }
    launchLocked(peer, std::move(socket));
  }

  void joinAll() {
    std::unique_lock lock(mutex_);
    parked_.clear();
    parkedCount_ = 0;
    changed_.wait(lock, [this] { return open_ == 0; });
    for (Session& s : sessions_) s.thread.join();
    sessions_.clear();
  }

 private:
  void launchLocked(const std::string& peer, Socket socket) {
    auto session = sessions_.emplace(sessions_.end());
    try {
      session->thread = std::thread(
          [this, session, peer, s = std::move(socket)]() mutable { run(session, peer, std::move(s)); });
    } catch (const std::system_error&) {
      sessions_.erase(session);
      if (auto it = perPeer_.find(peer); it != perPeer_.end() && it->second == 0) perPeer_.erase(it);
      return;
    }
    ++perPeer_[peer];
    ++open_;
  }

  void run(std::list<Session>::iterator session, const std::string& peer, Socket socket) {
    try {
      handler_(socket);
    } catch (...) {
      // A failed allocation ends the session, not the process.
    }
    socket.close();
    std::lock_guard lock(mutex_);
    --open_;
    if (--perPeer_[peer] == 0) perPeer_.erase(peer);
    // The peer's next parked connection takes the place.
    if (auto waiting = parked_.find(peer); waiting != parked_.end()) {
      Socket next = std::move(waiting->second.front());
      waiting->second.pop_front();
      if (waiting->second.empty()) parked_.erase(waiting);
      --parkedCount_;
      launchLocked(peer, std::move(next));
    }
    session->done = true;
    changed_.notify_all();
  }

  void reapLocked() {
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      if (!it->done) {
        ++it;
        continue;
      }
      it->thread.join();
      it = sessions_.erase(it);
    }
  }

  const SessionLimits limits_;
  const std::function<void(Socket&)>& handler_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<Session> sessions_;
  std::map<std::string, size_t> perPeer_;
  std::map<std::string, std::deque<Socket>> parked_;  // oldest first
  size_t parkedCount_ = 0;
  size_t open_ = 0;
};

}  // namespace

void serveSessions(Listener& listener, const SessionLimits& limits, const std::function<void(Socket&)>& handler,
                   const StopSignal& stop) {
  Pool pool(limits, handler);
  listener.watch(&stop);
  while (pool.waitForRoom(stop)) {
    Socket socket;
    const Io io = listener.accept(socket, Deadline::never());
    if (io == Io::Stopped) break;
    if (io == Io::Ok) {
      pool.start(std::move(socket));
    } else if (stop.wait(Deadline::after(std::chrono::milliseconds(100)))) {
      break;  // out of descriptors or memory: a pause before the next try
    }
  }
  pool.joinAll();
}

}  // namespace plat::net
