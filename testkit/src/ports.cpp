#include <testkit/ports.h>
#include <testkit/wait.h>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace testkit {

int listeningLoopbackSocket(int& port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(s, 64) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(s);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return s;
}

SilentServer::SilentServer(int connections) {
  socket_ = listeningLoopbackSocket(port_);
  if (socket_ < 0) {
    port_ = 0;
    return;
  }
  // Polled a moment at a time, so that the server ends when told even if
  // no client ever comes.
  thread_ = std::thread([this, connections] {
    for (int taken = 0; !stop_ && (connections == 0 || taken < connections);) {
      pollfd p{socket_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      if (const int c = ::accept(socket_, nullptr, nullptr); c >= 0) {
        ::close(c);
        ++taken;
      }
    }
    ::close(socket_);
  });
}

SilentServer::~SilentServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// A port that is free now and that no outgoing connection will take before
// the caller's server binds it: it lies below the kernel's ephemeral range
// (32768 up), from which the source ports of every connection on the machine
// come.  A port the kernel hands out for bind(0) is from that range, and a
// test that opens many connections at once can take it in between.
int freeLoopbackPort() {
  static std::mt19937 pick(static_cast<uint32_t>(::getpid()) ^
                           static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int tries = 0; tries < 500; ++tries) {
    const int port = 20000 + static_cast<int>(pick() % 12000);
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && ::listen(s, 1) == 0;
    ::close(s);
    if (free) return port;
  }
  return 0;
}

bool loopbackPortAccepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  ::close(s);
  return ok;
}

std::vector<TcpState> localPortStates(int port) {
  std::vector<TcpState> states;
  std::ifstream in("/proc/net/tcp");
  std::string line;
  std::getline(in, line);  // the heading
  char loopback[16], any[16];
  std::snprintf(loopback, sizeof loopback, "0100007F:%04X", port);
  std::snprintf(any, sizeof any, "00000000:%04X", port);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    if (!(fields >> slot >> local >> remote >> state)) continue;
    if (local == loopback || local == any) states.push_back(static_cast<TcpState>(std::stoi(state, nullptr, 16)));
  }
  return states;
}

bool loopbackPortListens(int port) {
  const std::vector<TcpState> states = localPortStates(port);
  return std::find(states.begin(), states.end(), TcpState::Listen) != states.end();
}

void stopServerProcess(int& pid, int graceSeconds) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) != 0; }, std::chrono::seconds(graceSeconds),
                 std::chrono::milliseconds(20))) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  pid = -1;
}

std::string deniedDeviceFile(const std::string& folder) {
  const std::string own = folder + "/denied-port";
  const int made = ::open(own.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0);
  if (made >= 0) ::close(made);
  ::chmod(own.c_str(), 0);
  for (const std::string& path : {own, std::string("/sys/kernel/uevent_seqnum")}) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    else if (errno == EACCES) return path;
  }
  return {};
}

}  // namespace testkit
