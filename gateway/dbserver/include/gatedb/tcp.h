#pragma once
// TCP streams as the gateway's socket classes need them: listening (port 0
// lets the system choose), accepting and connecting by host name with
// time-outs, the local port, and reading exactly or writing everything with
// time-outs and detection of a peer that closed.  Descriptors are
// close-on-exec; writes never raise SIGPIPE.
#include <cstddef>
#include <cstdint>
#include <string>

namespace gatedb::tcp {

enum class Io {
  Ok,
  Closed,   // the peer closed before everything arrived
  TimedOut,
  Error,
};

// A time-out of 0 or less waits for ever.
// Binds to `address` ("" or "0.0.0.0" every IPv4 address, "::" every IPv6
// address, or a literal address) on `port` and listens.  -1 on failure.
int listenOn(const std::string& address, uint16_t port, int backlog);
// One connection from a listening socket; -1 on failure or time-out.
int acceptOn(int listenFd, int timeoutMs, Io* why = nullptr);
// Connects to `host` (a name or literal address) on `port`; -1 on failure.
int connectTo(const std::string& host, uint16_t port, int timeoutMs);
// The local port of a socket; false when it cannot be read.
bool localPort(int fd, uint16_t& port);
// The peer's address (as text) and port of a connected socket.
bool peerOf(int fd, std::string& address, uint16_t& port);
// Waits until one of two sockets can be read; 0 or 1 for which, -1 when the
// time ran out or the wait failed.
int waitReadable(int first, int second, int timeoutMs);
Io readExactly(int fd, void* data, size_t n, int timeoutMs);
// Sends everything, continuing after partial sends; a send refused for
// want of buffers is tried again once a second, at most 100 times.
Io writeAll(int fd, const void* data, size_t n, int timeoutMs);
// Shuts both directions down and closes.
void closeSocket(int fd);

}  // namespace gatedb::tcp
