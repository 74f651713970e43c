#include "handshake_gate.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <vector>

namespace gatedb {

namespace {

using plat::net::Deadline;
using plat::net::Io;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A reply connection waits for its request connection, and a closed
// hand-shake for its client to join, a few hand-shake time-outs at most.
constexpr int kPendingLifetimes = 4;
// The longest sleep of the loop, and its pause when accepting fails (out of
// descriptors): the limits are looked at between.
constexpr milliseconds kLongestPoll{200};
constexpr milliseconds kAcceptPause{100};
// The few bytes the gate writes go into an empty socket buffer.
constexpr milliseconds kSmallWrite{100};

enum class Stage {
  Reply,       // well-known reply connection, waiting for its request connection
  Hello,       // well-known request connection: its two bytes, then its reply connection
  Closing,     // the ports went out; waiting for the client to close
  Challenged,  // session reply connection: the challenge went out
  Answer,      // session request connection: its answer
};

struct Entry {
  Stage stage = Stage::Reply;
  plat::net::Socket socket;
  std::string address;
  uint16_t port = 0;  // Reply: the peer's port, which its request connection names
  Clock::time_point until;
  uint8_t got[kChallengeSize] = {};
  size_t have = 0;
  std::vector<uint8_t> expected;  // Challenged: the answer that pairs
};

class Gate {
 public:
  Gate(const GatePorts& ports, ServerContext& context, const StartSession& start)
      : ports_(ports), context_(context), start_(start), timeout_(std::max(1, context.settings.handshakeTimeoutMs)) {
    sessionPorts_[0] = ports_.sessionRequests->port();
    sessionPorts_[1] = ports_.sessionReplies->port();
  }

  void run() {
    const plat::net::StopSignal& stop = context_.stop;
    std::vector<pollfd> fds;
    std::vector<std::list<Entry>::iterator> polled;
    plat::net::Listener* listeners[] = {ports_.replies, ports_.requests, ports_.sessionReplies, ports_.sessionRequests};
    const Stage stages[] = {Stage::Reply, Stage::Hello, Stage::Challenged, Stage::Answer};
    while (!stop.raised()) {
      fds.clear();
      polled.clear();
      fds.push_back({stop.fd(), POLLIN, 0});
      for (plat::net::Listener* l : listeners) fds.push_back({l->fd(), POLLIN, 0});
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        fds.push_back({it->socket.fd(), POLLIN, 0});
        polled.push_back(it);
      }
      if (::poll(fds.data(), fds.size(), static_cast<int>(nextWait().count())) < 0 && errno != EINTR) break;
      if (stop.raised()) break;
      bool acceptFailed = false;
      for (size_t i = 0; i < 4; ++i)
        if (fds[i + 1].revents != 0) acceptFailed |= !acceptAll(*listeners[i], stages[i]);
      for (size_t i = 0; i < polled.size(); ++i)
        if (fds[i + 5].revents != 0) serve(polled[i]);
      dropped_.clear();
      matchHellos();
      expire();
      if (acceptFailed && stop.wait(Deadline::after(kAcceptPause))) break;
    }
    entries_.clear();
  }

 private:
  // Takes every waiting connection; false when the system refused one.
  bool acceptAll(plat::net::Listener& listener, Stage stage) {
    for (;;) {
      plat::net::Socket socket;
      const Io io = listener.accept(socket, Deadline::after(milliseconds(0)));
      if (io == Io::Error) return false;
      if (io != Io::Ok) return true;
      admit(stage, std::move(socket));
    }
  }

  void admit(Stage stage, plat::net::Socket socket) {
    Entry e;
    e.stage = stage;
    e.socket = std::move(socket);
    e.until = Clock::now() + lifetime(stage);
    if (!e.socket.peer(e.address, e.port)) return;
    if (count(e.address) >= kMaxPendingPerPeer) return;  // closed here
    if (stage == Stage::Challenged && !takeTicket(e.address) && !(settleClosing(e.address) && takeTicket(e.address)))
      return;
    if (entries_.size() >= kMaxPendingHandshakes) evictFromTheLargest();
    if (stage == Stage::Challenged) {
      uint8_t challenge[kChallengeSize];
      if (RAND_bytes(challenge, sizeof challenge) != 1) return;
      e.expected = answerChallenge(context_.settings.secret, challenge, sizeof challenge);
      if (e.expected.size() != kChallengeSize ||
          e.socket.writeAll(challenge, sizeof challenge, Deadline::after(kSmallWrite)) != Io::Ok)
        return;
    }
    ++perAddress_[e.address];
    entries_.push_back(std::move(e));
  }

  size_t count(const std::string& address) const {
    auto it = perAddress_.find(address);
    return it == perAddress_.end() ? 0 : it->second;
  }

  milliseconds lifetime(Stage stage) const {
    return stage == Stage::Reply ? timeout_ * kPendingLifetimes : timeout_;
  }

  // The connection has something to say: bytes, its end, or an error.
  void serve(std::list<Entry>::iterator it) {
    if (dropped_.count(&*it) != 0) return;
    Entry& e = *it;
    const size_t want = e.stage == Stage::Hello ? 2 : e.stage == Stage::Answer ? kChallengeSize : 1;
    if (e.have >= want || e.stage == Stage::Reply || e.stage == Stage::Challenged) {
      // More than the step's bytes, or the peer went.  A client that closes
      // after its ports may join.
      uint8_t byte;
      size_t n = 0;
      const Io io = e.socket.readSome(&byte, 1, n, Deadline::after(milliseconds(0)));
      if (io == Io::TimedOut) return;
      if (e.stage == Stage::Closing && io == Io::Closed) giveTicket(e.address);
      drop(it);
      return;
    }
    size_t n = 0;
    const Io io = e.socket.readSome(e.got + e.have, want - e.have, n, Deadline::after(milliseconds(0)));
    if (io == Io::TimedOut) return;
    if (io != Io::Ok) {
      drop(it);
      return;
    }
    e.have += n;
    if (e.have < want) return;
    if (e.stage == Stage::Hello) e.until = Clock::now() + timeout_;  // now its reply connection
    if (e.stage == Stage::Answer) pairAnswer(it);
  }

  // Request connections with their two bytes meet their reply connections:
  // the one from the same address on the port named, or, once half the
  // wait has passed, the oldest from that address.
  void matchHellos() {
    const auto now = Clock::now();
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto next = std::next(it);
      if (it->stage == Stage::Hello && it->have == 2) {
        uint16_t named = 0;
        std::memcpy(&named, it->got, sizeof named);
        const bool anyWillDo = now >= it->until - timeout_ / 2;
        auto reply = entries_.end();
        for (auto r = entries_.begin(); r != entries_.end(); ++r) {
          if (r->stage != Stage::Reply || r->address != it->address) continue;
          if (r->port == named) {
            reply = r;
            break;
          }
          if (anyWillDo && reply == entries_.end()) reply = r;
        }
        if (reply != entries_.end()) {
          const bool sent = reply->socket.writeAll(sessionPorts_, sizeof sessionPorts_, Deadline::after(kSmallWrite)) == Io::Ok;
          if (next == reply) ++next;
          drop(reply);
          if (sent) {
            it->stage = Stage::Closing;
            it->until = now + timeout_;
          } else {
            drop(it);
          }
        }
      }
      it = next;
    }
    dropped_.clear();
  }

  // The answer names the reply connection it belongs to; a wrong answer
  // ends the oldest waiting reply connection of its address too, so that
  // the client learns at once.
  void pairAnswer(std::list<Entry>::iterator answer) {
    auto reply = entries_.end();
    for (auto r = entries_.begin(); r != entries_.end(); ++r) {
      if (r->stage != Stage::Challenged || r->address != answer->address) continue;
      if (reply == entries_.end()) reply = r;
      if (CRYPTO_memcmp(r->expected.data(), answer->got, kChallengeSize) == 0) {
        reply = r;
        int32_t accepted = 1;
        if (r->socket.writeAll(&accepted, sizeof accepted, Deadline::after(kSmallWrite)) == Io::Ok)
          start_(std::move(answer->socket), std::move(r->socket));
        drop(r);
        drop(answer);
        return;
      }
    }
    if (reply != entries_.end()) drop(reply);
    drop(answer);
  }

  // A client closes its hand-shake and joins at once: its close may not
  // have been looked at yet when its session connection comes.  True when
  // a hand-shake of the address turned out closed.
  bool settleClosing(const std::string& address) {
    bool closed = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto next = std::next(it);
      if (it->stage == Stage::Closing && it->address == address && dropped_.count(&*it) == 0) {
        uint8_t byte;
        size_t n = 0;
        const Io io = it->socket.readSome(&byte, 1, n, Deadline::after(milliseconds(0)));
        if (io == Io::Closed) {
          giveTicket(address);
          closed = true;
        }
        if (io != Io::TimedOut) drop(it);
      }
      it = next;
    }
    return closed;
  }

  void giveTicket(const std::string& address) {
    std::deque<Clock::time_point>& t = tickets_[address];
    if (t.size() >= kMaxPendingPerPeer) t.pop_front();
    t.push_back(Clock::now() + timeout_ * kPendingLifetimes);
  }

  bool takeTicket(const std::string& address) {
    auto it = tickets_.find(address);
    if (it == tickets_.end()) return false;
    const auto now = Clock::now();
    while (!it->second.empty() && it->second.front() < now) it->second.pop_front();
    const bool had = !it->second.empty();
    if (had) it->second.pop_front();
    if (it->second.empty()) tickets_.erase(it);
    return had;
  }

  void evictFromTheLargest() {
    auto largest = std::max_element(perAddress_.begin(), perAddress_.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
    if (largest == perAddress_.end()) return;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->address == largest->first && dropped_.count(&*it) == 0) {
        drop(it);
        return;
      }
  }

  void drop(std::list<Entry>::iterator it) {
    if (!dropped_.insert(&*it).second) return;
    if (--perAddress_[it->address] == 0) perAddress_.erase(it->address);
    graves_.splice(graves_.end(), entries_, it);
  }

  void expire() {
    const auto now = Clock::now();
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto next = std::next(it);
      if (it->until <= now) drop(it);
      it = next;
    }
    for (auto t = tickets_.begin(); t != tickets_.end();) {
      while (!t->second.empty() && t->second.front() < now) t->second.pop_front();
      t = t->second.empty() ? tickets_.erase(t) : std::next(t);
    }
    graves_.clear();
    dropped_.clear();
  }

  milliseconds nextWait() const {
    const auto now = Clock::now();
    auto soonest = now + kLongestPoll;
    for (const Entry& e : entries_) soonest = std::min(soonest, e.until);
    // Hellos waiting for any reply connection of their address look again
    // at half their wait (once: after it, a new reply connection wakes them).
    for (const Entry& e : entries_)
      if (e.stage == Stage::Hello && e.have == 2 && e.until - timeout_ / 2 > now)
        soonest = std::min(soonest, e.until - timeout_ / 2);
    return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(soonest - now));
  }

  const GatePorts& ports_;
  ServerContext& context_;
  const StartSession& start_;
  const milliseconds timeout_;
  uint16_t sessionPorts_[2] = {0, 0};
  std::list<Entry> entries_;  // oldest first
  std::list<Entry> graves_;   // dropped in this round, closed at its end
  std::set<const Entry*> dropped_;
  std::map<std::string, size_t> perAddress_;
  std::map<std::string, std::deque<Clock::time_point>> tickets_;
};

}  // namespace

void runHandshakeGate(const GatePorts& ports, ServerContext& context, const StartSession& start) {
  Gate(ports, context, start).run();
}

}  // namespace gatedb
