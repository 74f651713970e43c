#include "gatedb/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace gatedb::tcp {

namespace {

using TcpClock = std::chrono::steady_clock;

// What is left of a time-out that started at `start`; -1 for none.
int remainingMs(int timeoutMs, TcpClock::time_point start) {
  if (timeoutMs <= 0) return -1;
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(TcpClock::now() - start).count();
  return spent >= timeoutMs ? 0 : static_cast<int>(timeoutMs - spent);
}

// Waits for `events`; Ok, TimedOut or Error.
Io waitFor(int fd, short events, int waitMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, waitMs);
    if (n > 0) return Io::Ok;
    if (n == 0) return Io::TimedOut;
    if (errno != EINTR) return Io::Error;
  }
}

void noDelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

int listenOn(const std::string& address, uint16_t port, int backlog) {
  sockaddr_storage ss{};
  socklen_t len = 0;
  std::string host = address.empty() ? "0.0.0.0" : address;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    len = sizeof *v4;
  } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    len = sizeof *v6;
  } else {
    return -1;
  }
  int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, backlog) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int acceptOn(int listenFd, int timeoutMs, Io* why) {
  auto start = TcpClock::now();
  for (;;) {
    Io w = waitFor(listenFd, POLLIN, remainingMs(timeoutMs, start));
    if (w != Io::Ok) {
      if (why) *why = w;
      return -1;
    }
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      noDelay(fd);
      if (why) *why = Io::Ok;
      return fd;
    }
    if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
      if (why) *why = Io::Error;
      return -1;
    }
  }
}

int connectTo(const std::string& host, uint16_t port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  int result = -1;
  for (addrinfo* a = found; a != nullptr && result < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS && waitFor(fd, POLLOUT, timeoutMs) == Io::Ok) {
      int err = 0;
      socklen_t len = sizeof err;
      ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    if (ok) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      noDelay(fd);
      result = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return result;
}

bool localPort(int fd, uint16_t& port) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return false;
  if (ss.ss_family == AF_INET)
    port = ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  else if (ss.ss_family == AF_INET6)
    port = ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
  else
    return false;
  return true;
}

bool peerOf(int fd, std::string& address, uint16_t& port) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return false;
  char text[INET6_ADDRSTRLEN] = {};
  if (ss.ss_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&ss);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (ss.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  } else {
    return false;
  }
  address = text;
  return true;
}

int waitReadable(int first, int second, int timeoutMs) {
  pollfd p[2] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
  int n = ::poll(p, 2, timeoutMs <= 0 ? -1 : timeoutMs);
  if (n <= 0) return -1;
  return (p[0].revents & POLLIN) ? 0 : 1;
}

Io readExactly(int fd, void* data, size_t n, int timeoutMs) {
  auto* p = static_cast<char*>(data);
  auto start = TcpClock::now();
  size_t done = 0;
  while (done < n) {
    if (timeoutMs > 0) {
      Io w = waitFor(fd, POLLIN, remainingMs(timeoutMs, start));
      if (w != Io::Ok) return w;
    }
    ssize_t got = ::recv(fd, p + done, n - done, 0);
    if (got == 0) return Io::Closed;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return (errno == ECONNRESET) ? Io::Closed : Io::Error;
    }
    done += static_cast<size_t>(got);
  }
  return Io::Ok;
}

Io writeAll(int fd, const void* data, size_t n, int timeoutMs) {
  const auto* p = static_cast<const char*>(data);
  auto start = TcpClock::now();
  size_t done = 0;
  int noBuffers = 0;
  while (done < n) {
    if (timeoutMs > 0) {
      Io w = waitFor(fd, POLLOUT, remainingMs(timeoutMs, start));
      if (w != Io::Ok) return w;
    }
    ssize_t sent = ::send(fd, p + done, n - done, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      if (errno == ENOBUFS && ++noBuffers <= 100) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        continue;
      }
      return (errno == EPIPE || errno == ECONNRESET) ? Io::Closed : Io::Error;
    }
    done += static_cast<size_t>(sent);
  }
  return Io::Ok;
}

void closeSocket(int fd) {
  if (fd < 0) return;
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace gatedb::tcp
