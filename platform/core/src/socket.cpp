#include "plat/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace plat::net {

namespace {

// Waits for `events` on `fd` or for the stop signal, until `by`.
Io waitFor(int fd, short events, Deadline by, const StopSignal* stop, short* revents, int& error) {
  pollfd p[2] = {{fd, events, 0}, {stop != nullptr ? stop->fd() : -1, POLLIN, 0}};
  for (;;) {
    if (stop != nullptr && stop->raised()) return Io::Stopped;
    int ms = by.remainingMs();
    // A stop signal without a descriptor (none was to be had) is looked at
    // every 50 ms.
    if (stop != nullptr && stop->fd() < 0 && (ms < 0 || ms > 50)) ms = 50;
    const int n = ::poll(p, stop != nullptr ? 2 : 1, ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return Io::Error;
    }
    if (stop != nullptr && p[1].revents != 0) return Io::Stopped;
    if (p[0].revents != 0) {
      if (revents != nullptr) *revents = p[0].revents;
      return Io::Ok;
    }
    if (by.passed()) return Io::TimedOut;
  }
}

void noDelay(int fd) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A literal address (or "" for every IPv4 address) on `port`.
bool literal(const std::string& text, uint16_t port, Address& out) {
  const std::string host = text.empty() ? "0.0.0.0" : text;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    out.length = sizeof *v4;
    return true;
  }
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    out.length = sizeof *v6;
    return true;
  }
  return false;
}

Address fromSystem(const sockaddr_storage& ss, socklen_t length) {
  Address a;
  a.storage = ss;
  a.length = length;
  return a;
}

// The every-address of a family on `port`.
Address anyOf(int family, uint16_t port) {
  Address a;
  literal(family == AF_INET6 ? "::" : "0.0.0.0", port, a);
  return a;
}

}  // namespace

// --- deadlines and the stop signal ---

int Deadline::remainingMs() const {
  if (isNever()) return -1;
  const auto left = at_ - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
  if (fd_ >= 0) ::close(fd_);
}

void StopSignal::raise() {
  raised_.store(true);
  const uint64_t one = 1;
  if (fd_ >= 0 && ::write(fd_, &one, sizeof one) < 0) {
    // Already at its limit: readable all the same.
  }
}

bool StopSignal::raised() const { return raised_.load(); }

bool StopSignal::wait(Deadline by) const {
  int error = 0;
  return waitFor(-1, 0, by, this, nullptr, error) == Io::Stopped;
}

// --- addresses ---

uint16_t Address::port() const {
  if (family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
  if (family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
  return 0;
}

void Address::setPort(uint16_t port) {
  if (family() == AF_INET) reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
  if (family() == AF_INET6) reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
}

std::string Address::text() const {
  char text[INET6_ADDRSTRLEN] = {};
  if (family() == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, text, sizeof text);
  else if (family() == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, text, sizeof text);
  return text;
}

std::vector<Address> resolve(const std::string& host, uint16_t port, Family family) {
  addrinfo hints{};
  hints.ai_family = family == Family::V4 ? AF_INET : family == Family::V6 ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  std::vector<Address> out;
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return out;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address address;
    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
    address.length = a->ai_addrlen;
    out.push_back(address);
  }
  ::freeaddrinfo(found);
  return out;
}

// --- sockets ---

Socket::Socket(Socket&& other) noexcept
    : fd_(other.release()), stop_(other.stop_), overall_(other.overall_), error_(other.error_) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
    stop_ = other.stop_;
    overall_ = other.overall_;
    error_ = other.error_;
  }
  return *this;
}

int Socket::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Socket::close() {
  if (fd_ < 0) return;
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
}

Io Socket::wait(short events, Deadline by, short* revents) {
  if (fd_ < 0) {
    error_ = EBADF;
    return Io::Error;
  }
  return waitFor(fd_, events, by.earlier(overall_), stop_, revents, error_);
}

Io Socket::transfer(bool sending, void* data, size_t n, size_t& done, Deadline by) {
  done = 0;
  const Deadline until = by.earlier(overall_);
  for (;;) {
    // A peer that never pauses is still stopped and cut at the connection's
    // deadline; a call's own deadline that passed still takes what is there.
    if (stop_ != nullptr && stop_->raised()) return Io::Stopped;
    if (overall_.passed()) return Io::TimedOut;
    if (fd_ < 0) {
      error_ = EBADF;
      return Io::Error;
    }
    if (n == 0) return Io::Ok;
    const ssize_t k = sending ? ::send(fd_, data, n, MSG_NOSIGNAL | MSG_DONTWAIT) : ::recv(fd_, data, n, MSG_DONTWAIT);
    if (k > 0) {
      done = static_cast<size_t>(k);
      return Io::Ok;
    }
    if (k == 0 && !sending) return Io::Closed;
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error_ = errno;
      if (error_ == ECONNRESET) return Io::Reset;
      return sending && error_ == EPIPE ? Io::Closed : Io::Error;
    }
    const Io w = waitFor(fd_, sending ? POLLOUT : POLLIN, until, stop_, nullptr, error_);
    if (w != Io::Ok) return w;
  }
}

Io Socket::readSome(void* data, size_t n, size_t& got, Deadline by) { return transfer(false, data, n, got, by); }

Io Socket::readExactly(void* data, size_t n, Deadline by) {
  auto* p = static_cast<uint8_t*>(data);
  for (size_t done = 0; done < n;) {
    size_t got = 0;
    const Io io = readSome(p + done, n - done, got, by);
    if (io != Io::Ok) return io;
    done += got;
  }
  return Io::Ok;
}

Io Socket::writeSome(const void* data, size_t n, size_t& sent, Deadline by) {
  return transfer(true, const_cast<void*>(data), n, sent, by);
}

Io Socket::writeAll(const void* data, size_t n, Deadline by) {
  const auto* p = static_cast<const uint8_t*>(data);
  int noBuffers = 0;
  for (size_t done = 0; done < n;) {
    size_t sent = 0;
    const Io io = writeSome(p + done, n - done, sent, by);
    if (io == Io::Error && error_ == ENOBUFS && ++noBuffers <= 100) {
      const Deadline pause = Deadline::after(std::chrono::seconds(1)).earlier(by.earlier(overall_));
      int error = 0;
      if (waitFor(-1, 0, pause, stop_, nullptr, error) == Io::Stopped) return Io::Stopped;
      continue;
    }
    if (io != Io::Ok) return io;
    done += sent;
  }
  return Io::Ok;
}

uint16_t Socket::localPort() const {
  sockaddr_storage ss{};
  socklen_t length = sizeof ss;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &length) != 0) return 0;
  return fromSystem(ss, length).port();
}

bool Socket::peer(std::string& address, uint16_t& port) const {
  sockaddr_storage ss{};
  socklen_t length = sizeof ss;
  if (fd_ < 0 || ::getpeername(fd_, reinterpret_cast<sockaddr*>(&ss), &length) != 0) return false;
  if (ss.ss_family != AF_INET && ss.ss_family != AF_INET6) return false;
  const Address a = fromSystem(ss, length);
  address = a.text();
  port = a.port();
  return true;
}

std::string Socket::peerAddress() const {
  std::string address;
  uint16_t port = 0;
  return peer(address, port) ? address : std::string();
}

int Socket::pendingError() const {
  int pending = 0;
  socklen_t length = sizeof pending;
  if (fd_ >= 0) ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &length);
  return pending;
}

// --- connecting ---

int connect(const Address& to, Deadline by, Socket& out, LocalPorts* local, const StopSignal* stop) {
  out.close();
  const int fd = ::socket(to.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  Socket s(fd);
  if (local != nullptr) {
    local->bound = 0;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    for (unsigned p = local->first; p != 0 && p <= local->last; ++p) {
      const Address here = anyOf(to.family(), static_cast<uint16_t>(p));
      if (::bind(fd, reinterpret_cast<const sockaddr*>(&here.storage), here.length) == 0) {
        local->bound = static_cast<uint16_t>(p);
        break;
      }
    }
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to.storage), to.length) != 0) {
    if (errno != EINPROGRESS) return errno;
    int error = 0;
    switch (waitFor(fd, POLLOUT, by, stop, nullptr, error)) {
      case Io::Ok: break;
      case Io::TimedOut: return ETIMEDOUT;
      case Io::Stopped: return ECANCELED;
      default: return error;
    }
    error = s.pendingError();
    if (error != 0) return error;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  noDelay(fd);
  s.watch(stop);
  out = std::move(s);
  return 0;
}

int connect(const std::string& host, uint16_t port, Deadline by, Socket& out, Family family) {
  int result = EHOSTUNREACH;
  for (const Address& a : resolve(host, port, family)) {
    result = connect(a, by, out);
    if (result == 0) break;
  }
  return result;
}

// --- listening ---

Listener::Listener(Listener&& other) noexcept : fd_(other.fd_), stop_(other.stop_), error_(other.error_.load()) {
  other.fd_ = -1;
}

Listener& Listener::operator=(Listener&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    stop_ = other.stop_;
    error_ = other.error_.load();
    other.fd_ = -1;
  }
  return *this;
}

int Listener::open(const std::string& address, uint16_t port, int backlog, Listener& out) {
  out.close();
  Address here;
  if (!literal(address, port, here)) return EINVAL;
  const int fd = ::socket(here.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&here.storage), here.length) != 0 || ::listen(fd, backlog) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  out.fd_ = fd;
  return 0;
}

uint16_t Listener::port() const {
  sockaddr_storage ss{};
  socklen_t length = sizeof ss;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &length) != 0) return 0;
  return fromSystem(ss, length).port();
}

void Listener::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

Io Listener::accept(Socket& out, Deadline by) {
  for (;;) {
    if (stop_ != nullptr && stop_->raised()) return Io::Stopped;
    if (fd_ < 0) {
      error_ = EBADF;
      return Io::Error;
    }
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      noDelay(fd);
      out = Socket(fd);
      out.watch(stop_);
      return Io::Ok;
    }
    const int error = errno;
    switch (error) {
      // A connection that went away before it was taken, and the network
      // errors that Linux passes on from the new socket: wait for the next.
      case EINTR:
      case ECONNABORTED:
      case EPROTO:
      case ENETDOWN:
      case ENOPROTOOPT:
      case EHOSTDOWN:
      case ENONET:
      case EHOSTUNREACH:
      case ENETUNREACH:
      case EAGAIN: break;
      default: error_ = error; return Io::Error;
    }
    if (error == EAGAIN) {
      int waitError = 0;
      const Io w = waitFor(fd_, POLLIN, by, stop_, nullptr, waitError);
      if (w == Io::Error) error_ = waitError;
      if (w != Io::Ok) return w;
    }
  }
}

}  // namespace plat::net
