#pragma once
// TCP streams for the suite's servers and clients: IPv4 and IPv6 listeners
// (SO_REUSEADDR), accepting and connecting with deadlines, reads and writes
// bounded by a deadline of their own and by one of the whole connection, a
// stop signal that ends every wait given it at once from any thread, and a
// bounded pool that serves each connection of a listener on its own thread.
//
// Every descriptor is close-on-exec, writes never raise SIGPIPE, and every
// wait answers `Stopped` once the socket's stop signal is raised.
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/export.h"

namespace plat::net {

enum class Io {
  Ok,
  Closed,    // the peer ended the stream (before everything arrived)
  Reset,     // the peer broke the connection
  TimedOut,  // the call's deadline or the connection's passed
  Stopped,   // the stop signal was raised
  Error,     // any other failure of the system; Socket::error() says which
};

// The point by which a call must be done.
class PLAT_EXPORT Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  static Deadline never() { return Deadline(Clock::time_point::max()); }
  static Deadline after(std::chrono::milliseconds wait) { return Deadline(Clock::now() + wait); }
  // `ms` from now; 0 or less: never (the Win32 "no time-out").
  static Deadline afterMs(int ms) { return ms > 0 ? after(std::chrono::milliseconds(ms)) : never(); }

  bool isNever() const { return at_ == Clock::time_point::max(); }
  bool passed() const { return !isNever() && Clock::now() >= at_; }
  // What is left in whole milliseconds, rounded up; -1 for never.
  int remainingMs() const;
  Deadline earlier(Deadline other) const { return at_ <= other.at_ ? *this : other; }

 private:
  explicit Deadline(Clock::time_point at) : at_(at) {}
  Clock::time_point at_;
};

// Raised once, from any thread (or a signal handler); stays raised.  Every
// wait of a socket, listener or pool that watches it ends with `Stopped`.
class PLAT_EXPORT StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  // False when the system gave no descriptor for it (too many open).
  bool valid() const { return fd_ >= 0; }
  // Async-signal-safe.
  void raise();
  bool raised() const;
  // Waits until raised or the deadline passes; true when raised.
  bool wait(Deadline by) const;
  // Readable once raised.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::atomic<bool> raised_{false};
};

enum class Family { Any, V4, V6 };

// A socket address: an IPv4 or IPv6 address and a port.
struct PLAT_EXPORT Address {
  sockaddr_storage storage{};
  socklen_t length = 0;

  int family() const { return storage.ss_family; }
  uint16_t port() const;
  void setPort(uint16_t port);
  // The address as text ("127.0.0.1", "::1"), without the port.
  std::string text() const;
};

// The addresses of `host` (a name or a literal address) on `port`, in the
// order the resolver gives them; none when it cannot be resolved.
PLAT_EXPORT std::vector<Address> resolve(const std::string& host, uint16_t port, Family family = Family::Any);

// One end of a TCP connection (or any stream socket it adopts); closed with
// the object.
class PLAT_EXPORT Socket {
 public:
  Socket() = default;
  // Takes `fd` (a connected stream socket) as its own.
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() { close(); }
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Gives the descriptor up without closing it.
  int release();
  // Shuts both directions down and closes.
  void close();

  // Every later wait also ends when `stop` is raised (nullptr: none).
  void watch(const StopSignal* stop) { stop_ = stop; }
  // Every later call ends by `overall` too: the connection's whole time.
  void limitTo(Deadline overall) { overall_ = overall; }

  // Waits until one of `events` (POLLIN, POLLOUT) is there; `revents` gets
  // what poll reported (errors and hang-ups included).
  Io wait(short events, Deadline by, short* revents = nullptr);
  Io waitReadable(Deadline by) { return wait(POLLIN, by); }
  // At least one byte and at most `n`; `got` is the count.
  Io readSome(void* data, size_t n, size_t& got, Deadline by);
  Io readExactly(void* data, size_t n, Deadline by);
  // At least one byte and at most `n`; `sent` is the count.
  Io writeSome(const void* data, size_t n, size_t& sent, Deadline by);
  // Everything, continuing after partial sends; a send refused for want of
  // buffers is tried again once a second, at most 100 times.
  Io writeAll(const void* data, size_t n, Deadline by);

  // 0 when it cannot be read.
  uint16_t localPort() const;
  bool peer(std::string& address, uint16_t& port) const;
  // The peer's address as text; "" when it cannot be read.
  std::string peerAddress() const;
  // The errno of the last call that answered Error or Reset, or of a write
  // that answered Closed (EPIPE).
  int error() const { return error_; }
  // The socket's pending error (SO_ERROR), which reading it clears.
  int pendingError() const;

 private:
  // One recv or send of at least a byte, waiting for the socket between tries.
  Io transfer(bool sending, void* data, size_t n, size_t& done, Deadline by);

  int fd_ = -1;
  const StopSignal* stop_ = nullptr;
  Deadline overall_ = Deadline::never();
  int error_ = 0;
};

// The local ports a client binds before it connects (LPR's privileged
// source ports): the first of [first, last] that binds is taken, with
// SO_REUSEADDR so that a port left in TIME_WAIT binds again; `bound` gets it
// (0 when none bound and the system chose).
struct LocalPorts {
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t bound = 0;
};

// Connects to `to` by the deadline; 0, or the system's error (ETIMEDOUT when
// the deadline passed first, ECANCELED when `stop` was raised).
PLAT_EXPORT int connect(const Address& to, Deadline by, Socket& out, LocalPorts* local = nullptr,
                        const StopSignal* stop = nullptr);
// Connects to each address of `host` in turn until one answers.
PLAT_EXPORT int connect(const std::string& host, uint16_t port, Deadline by, Socket& out, Family family = Family::Any);

class PLAT_EXPORT Listener {
 public:
  Listener() = default;
  ~Listener() { close(); }
  Listener(Listener&& other) noexcept;
  Listener& operator=(Listener&& other) noexcept;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds to `address` ("" or "0.0.0.0" every IPv4 address, "::" every IPv6
  // address, or a literal address) on `port` (0: the system chooses) with
  // SO_REUSEADDR and listens; 0, or the system's error (EINVAL for an
  // address that is no literal).
  static int open(const std::string& address, uint16_t port, int backlog, Listener& out);

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  uint16_t port() const;
  void close();
  void watch(const StopSignal* stop) { stop_ = stop; }

  // One connection; the new socket watches the listener's stop signal.
  // Several threads may accept from one listener at once.
  Io accept(Socket& out, Deadline by);
  int error() const { return error_; }

 private:
  int fd_ = -1;
  const StopSignal* stop_ = nullptr;
  std::atomic<int> error_{0};
};

struct SessionLimits {
  // Sessions served at once; further connections wait in the listener's
  // backlog until one ends.
  size_t sessions = 16;
  // Sessions at once from one peer address (0: no bound).  A connection
  // beyond it waits, without a thread, until one of its peer's sessions
  // ends; when `sessions` connections wait so, further ones are closed.
  size_t perPeer = 0;
  // Each session's whole time (0: none): its socket's calls end by then.
  int sessionMs = 0;
};

// Accepts connections from `listener` until `stop` is raised and serves each
// on a thread of its own through `handler`, its socket watching `stop` and
// limited to the session time.  Returns once every session has ended.
PLAT_EXPORT void serveSessions(Listener& listener, const SessionLimits& limits,
                               const std::function<void(Socket&)>& handler, const StopSignal& stop);

}  // namespace plat::net
