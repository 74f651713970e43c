// The bounded pool of sessions: one accepting loop and worker threads, each
// serving one session at a time and kept a while for the next, so that a
// burst of short sessions does not start and end a thread for each.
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

// How long a worker without a session waits for the next before it ends.
constexpr std::chrono::seconds kIdleWorker{10};

struct Worker {
  std::thread thread;
  bool done = false;
};

struct Connection {
  std::string peer;
  Socket socket;
};

class Pool {
 public:
  Pool(const SessionLimits& limits, const std::function<void(Socket&)>& handler) : limits_(limits), handler_(handler) {}

  // Waits until a session may start; false once `stop` is raised.  Workers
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
    Connection c{socket.peerAddress(), std::move(socket)};
    c.socket.limitTo(Deadline::afterMs(limits_.sessionMs));
    std::lock_guard lock(mutex_);
    size_t& fromPeer = perPeer_[c.peer];
    if (limits_.perPeer != 0 && fromPeer >= limits_.perPeer) {
      if (parkedCount_ >= std::max<size_t>(limits_.sessions, 1)) return;  // closed with `c`
      parked_[c.peer].push_back(std::move(c.socket));
      ++parkedCount_;
      return;
    }
    ++fromPeer;
    ++open_;
    const std::string peer = c.peer;
    ready_.push_back(std::move(c));
    // Every waiting connection has an idle worker, or gets a new one.
    if (idle_ >= ready_.size()) {
      work_.notify_one();
      return;
    }
    auto worker = workers_.emplace(workers_.end());
    try {
      worker->thread = std::thread([this, worker] { work(worker); });
    } catch (const std::system_error&) {
      workers_.erase(worker);
      if (workers_.empty()) {  // no worker to take it: it goes
        ready_.pop_back();
        endLocked(peer);
      }
    }
  }

  void joinAll() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    parked_.clear();
    parkedCount_ = 0;
    work_.notify_all();
    changed_.wait(lock, [this] { return open_ == 0; });
    lock.unlock();
    for (Worker& w : workers_) w.thread.join();
    workers_.clear();
  }

 private:
  void work(std::list<Worker>::iterator self) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (ready_.empty()) {
        ++idle_;
        const bool woken = work_.wait_for(lock, kIdleWorker, [this] { return !ready_.empty() || stopping_; });
        --idle_;
        if (!woken || ready_.empty()) break;
      }
      Connection c = std::move(ready_.front());
      ready_.pop_front();
      lock.unlock();
      try {
        handler_(c.socket);
      } catch (...) {
        // A failed allocation ends the session, not the process.
      }
      c.socket.close();
      lock.lock();
      // The peer's next parked connection takes the place, on this worker.
      if (auto waiting = parked_.find(c.peer); waiting != parked_.end()) {
        ready_.push_front(Connection{c.peer, std::move(waiting->second.front())});
        waiting->second.pop_front();
        if (waiting->second.empty()) parked_.erase(waiting);
        --parkedCount_;
      } else {
        endLocked(c.peer);
      }
    }
    self->done = true;
    changed_.notify_all();
  }

  void endLocked(const std::string& peer) {
    --open_;
    if (--perPeer_[peer] == 0) perPeer_.erase(peer);
    changed_.notify_all();
  }

  void reapLocked() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (!it->done) {
        ++it;
        continue;
      }
      it->thread.join();
      it = workers_.erase(it);
    }
  }

  const SessionLimits limits_;
  const std::function<void(Socket&)>& handler_;
  std::mutex mutex_;
  std::condition_variable changed_;  // a session or a worker ended
  std::condition_variable work_;     // a connection is ready, or the pool stops
  std::list<Worker> workers_;
  std::deque<Connection> ready_;
  size_t idle_ = 0;
  bool stopping_ = false;
  std::map<std::string, size_t> perPeer_;             // sessions open or ready, by peer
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
