// TCP sockets on loopback: listening on each family, deadlines of a call and
// of a connection against peers that never send or never read, stopping a
// listener with its open sessions, and the session pool's bounds.
#include "plat/socket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::net::Deadline;
using plat::net::Io;
using plat::net::Listener;
using plat::net::Socket;

// A connected pair over loopback.
struct Pair {
  Listener listener;
  Socket client, server;
  explicit Pair(const char* address = "127.0.0.1") {
    ok = Listener::open(address, 0, 4, listener) == 0 &&
         plat::net::connect(address, listener.port(), Deadline::after(5s), client) == 0 &&
         listener.accept(server, Deadline::after(5s)) == Io::Ok;
  }
  bool ok = false;
};

bool closeOnExec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

bool ipv6Loopback() {
  Listener probe;
  return Listener::open("::1", 0, 1, probe) == 0;
}

// The waits of the tests themselves: a condition that must come true within a
// generous bound.
template <class Condition>
bool eventually(std::mutex& m, std::condition_variable& cv, Condition c) {
  std::unique_lock lock(m);
  return cv.wait_for(lock, 10s, c);
}

TEST(Socket, ListensAndConnectsOnEachFamily) {
  struct Case {
    const char* listen;
    const char* connect;
    bool v6;
  } cases[] = {{"127.0.0.1", "127.0.0.1", false},
               {"", "127.0.0.1", false},
               {"0.0.0.0", "localhost", false},
               {"::1", "::1", true},
               {"::", "::1", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.listen);
    if (k.v6 && !ipv6Loopback()) continue;
    Listener l;
    ASSERT_EQ(Listener::open(k.listen, 0, 4, l), 0);
    Socket c, s;
    ASSERT_EQ(plat::net::connect(k.connect, l.port(), Deadline::after(5s), c,
                                 k.v6 ? plat::net::Family::V6 : plat::net::Family::V4),
              0);
    ASSERT_EQ(l.accept(s, Deadline::after(5s)), Io::Ok);
    EXPECT_EQ(c.writeAll("ping", 4, Deadline::after(5s)), Io::Ok);
    char got[4];
    EXPECT_EQ(s.readExactly(got, 4, Deadline::after(5s)), Io::Ok);
    EXPECT_EQ(std::string(got, 4), "ping");
    std::string address;
    uint16_t port = 0;
    ASSERT_TRUE(s.peer(address, port));
    EXPECT_EQ(address, k.v6 ? "::1" : "127.0.0.1");
    EXPECT_EQ(port, c.localPort());
    for (int fd : {l.fd(), c.fd(), s.fd()}) EXPECT_TRUE(closeOnExec(fd));
  }
  Listener none;
  EXPECT_EQ(Listener::open("localhost", 0, 1, none), EINVAL);  // literals only
  plat::net::StopSignal stop;
  EXPECT_TRUE(closeOnExec(stop.fd()));
}

TEST(Socket, AListenersPortBindsAgainWhileItsConnectionWaitsOut) {
  uint16_t port = 0;
  {
    Pair p;
    ASSERT_TRUE(p.ok);
    port = p.listener.port();
    p.server.close();  // the server's side closes first and stays in TIME_WAIT
    char c;
    size_t got = 0;
    EXPECT_EQ(p.client.readSome(&c, 1, got, Deadline::after(5s)), Io::Closed);
  }
  Listener again;
  EXPECT_EQ(Listener::open("127.0.0.1", port, 4, again), 0);
}

TEST(Socket, DeadlinesOfACallAndOfTheConnection) {
  Pair p;
  ASSERT_TRUE(p.ok);
  char buffer[64];
  size_t got = 0;
  // A peer that never sends.
  auto start = Deadline::Clock::now();
  EXPECT_EQ(p.server.readSome(buffer, sizeof buffer, got, Deadline::after(100ms)), Io::TimedOut);
  EXPECT_GE(Deadline::Clock::now() - start, 100ms);
  EXPECT_EQ(got, 0u);
  // A peer that sends a byte every 20 ms never lets a read's own deadline
  // pass, but the connection's ends the read.
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling && p.client.writeAll("x", 1, Deadline::after(5s)) == Io::Ok) std::this_thread::sleep_for(20ms);
  });
  start = Deadline::Clock::now();
  p.server.limitTo(Deadline::after(300ms));
  EXPECT_EQ(p.server.readExactly(buffer, sizeof buffer, Deadline::never()), Io::TimedOut);
  EXPECT_GE(Deadline::Clock::now() - start, 300ms);
  trickling = false;
  trickle.join();
  // A peer that never reads: the write's deadline ends it.
  std::vector<char> big(64 << 20);
  EXPECT_EQ(p.client.writeAll(big.data(), big.size(), Deadline::after(200ms)), Io::TimedOut);
  // Nobody comes to a listener; nobody accepts at a full one.
  Socket none;
  EXPECT_EQ(p.listener.accept(none, Deadline::after(100ms)), Io::TimedOut);
  Listener full;
  ASSERT_EQ(Listener::open("127.0.0.1", 0, 0, full), 0);
  std::vector<Socket> queued(4);
  int timedOut = 0;
  for (Socket& s : queued)
    if (plat::net::connect("127.0.0.1", full.port(), Deadline::after(200ms), s) == ETIMEDOUT) ++timedOut;
  EXPECT_GT(timedOut, 0);
}

TEST(Socket, PeerEndsAndResets) {
  Pair p;
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.client.writeAll("ab", 2, Deadline::after(5s)), Io::Ok);
  p.client.close();
  char buffer[4];
  EXPECT_EQ(p.server.readExactly(buffer, 4, Deadline::after(5s)), Io::Closed);
  Pair q;
  ASSERT_TRUE(q.ok);
  linger hard{1, 0};
  ASSERT_EQ(::setsockopt(q.client.fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
  ::close(q.client.release());  // a reset, not an end
  size_t got = 0;
  EXPECT_EQ(q.server.readSome(buffer, 4, got, Deadline::after(5s)), Io::Reset);
  Listener closed;
  ASSERT_EQ(Listener::open("127.0.0.1", 0, 1, closed), 0);
  const uint16_t port = closed.port();
  closed.close();
  Socket refused;
  EXPECT_EQ(plat::net::connect("127.0.0.1", port, Deadline::after(5s), refused), ECONNREFUSED);
}

// Sessions that wait for their client to end, counted.
struct Counted {
  std::mutex m;
  std::condition_variable cv;
  int active = 0, most = 0, served = 0;
  std::vector<Io> ends;
  void operator()(Socket& s) {
    {
      std::lock_guard lock(m);
      most = std::max(most, ++active);
      cv.notify_all();
    }
    char c;
    size_t got = 0;
    Io io;
    while ((io = s.readSome(&c, 1, got, Deadline::never())) == Io::Ok) {
    }
    std::lock_guard lock(m);
    --active;
    ++served;
    ends.push_back(io);
    cv.notify_all();
  }
};

struct Served {
  Listener listener;
  plat::net::StopSignal stop;
  Counted counted;
  std::thread thread;
  explicit Served(plat::net::SessionLimits limits) {
    if (Listener::open("127.0.0.1", 0, 16, listener) != 0) return;
    thread = std::thread([this, limits] {
      plat::net::serveSessions(
          listener, limits, [this](Socket& s) { counted(s); }, stop);
    });
  }
  ~Served() {
    stop.raise();
    if (thread.joinable()) thread.join();
  }
  Socket client() {
    Socket c;
    plat::net::connect("127.0.0.1", listener.port(), Deadline::after(5s), c);
    return c;
  }
};

TEST(SessionPool, StopEndsTheListenerAndEveryOpenSessionAtOnce) {
  Served s({.sessions = 8});
  std::vector<Socket> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(s.client());
  ASSERT_TRUE(eventually(s.counted.m, s.counted.cv, [&] { return s.counted.active == 3; }));
  // serveSessions returns, on its thread, once every session has ended.
  std::promise<void> ended;
  std::thread stopper([&] {
    s.stop.raise();
    s.thread.join();
    ended.set_value();
  });
  EXPECT_EQ(ended.get_future().wait_for(10s), std::future_status::ready);
  stopper.join();
  EXPECT_EQ(s.counted.ends, std::vector<Io>(3, Io::Stopped));
  char c;
  size_t got = 0;
  for (Socket& client : clients) EXPECT_EQ(client.readSome(&c, 1, got, Deadline::after(5s)), Io::Closed);
}

TEST(SessionPool, BoundsSessionsAtOnceFromAllAndFromOnePeer) {
  {
    // Two at once: the others wait in the backlog and are served in turn.
    Served s({.sessions = 2});
    std::vector<Socket> clients;
    for (int i = 0; i < 5; ++i) clients.push_back(s.client());
    for (int ended = 0; ended < 5; ++ended) {
      ASSERT_TRUE(eventually(s.counted.m, s.counted.cv, [&] { return s.counted.active == std::min(2, 5 - ended); }));
      // Sessions start in the order their clients came: this one's is open.
      clients[static_cast<size_t>(ended)].close();
      ASSERT_TRUE(eventually(s.counted.m, s.counted.cv, [&] { return s.counted.served == ended + 1; }));
    }
    EXPECT_EQ(s.counted.most, 2);
    EXPECT_EQ(s.counted.served, 5);
  }
  {
    // One at once from this address: the next two wait their turn, and
    // with as many waiting as sessions allowed the fourth is closed at once.
    Served s({.sessions = 2, .perPeer = 1});
    std::vector<Socket> clients;
    for (int i = 0; i < 4; ++i) clients.push_back(s.client());
    char c;
    size_t got = 0;
    EXPECT_EQ(clients[3].readSome(&c, 1, got, Deadline::after(5s)), Io::Closed);
    for (int ended = 0; ended < 3; ++ended) {
      ASSERT_TRUE(eventually(s.counted.m, s.counted.cv, [&] { return s.counted.active == 1; }));
      clients[static_cast<size_t>(ended)].close();
      ASSERT_TRUE(eventually(s.counted.m, s.counted.cv, [&] { return s.counted.served == ended + 1; }));
    }
    EXPECT_EQ(s.counted.most, 1);
  }
  {
    // A session's whole time: a client that never sends is cut.
    Served s({.sessions = 8, .sessionMs = 200});
    Socket silent = s.client();
    ASSERT_TRUE(eventually(s.counted.m, s.counted.cv, [&] { return s.counted.served == 1; }));
    EXPECT_EQ(s.counted.ends, std::vector<Io>{Io::TimedOut});
  }
}

}  // namespace
