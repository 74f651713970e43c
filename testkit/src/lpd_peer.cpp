/*
 * Plays the printer's side of the LPD protocol for tests and can put the calling process into a
 * network namespace where low ports may be bound. A thread accepts connections one after another;
 * serve speaks the protocol with the faults the script asks for, or handOver gives the socket to a
 * program. Each finished connection is stored under the mutex, where connections and
 * waitForConnections see it. A byte in the stop pipe ends the thread's waits on sockets.
 */
#include <testkit/lpd_peer.h>
#include <testkit/wait.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace testkit {
namespace {

// Every wait of the peer is bounded, so that a test never hangs.
constexpr int kLpdWaitMs = 10000;
// Longest run of a handed-over program before it is killed.
constexpr int kProgramMs = 30000;

bool writeProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// Reads some bytes within the bounded wait; 0 at the end, -1 on failure or silence.
ssize_t readSome(int fd, char* buf, size_t n, int stopFd) {
  pollfd p[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  // The stop byte is never read from its pipe, so every later poll sees it too. It wins over data
  // that is ready at the same moment.
  if (::poll(p, 2, kLpdWaitMs) <= 0 || (p[1].revents & POLLIN)) return -1;
  return ::recv(fd, buf, n, 0);
}

}  // namespace

// Moves the calling process itself, for good. The kernel allows a new user namespace only to a
// process with a single thread, so this must come before any thread is started.
bool enterPrivateNetwork(std::string* why) {
  // Both ids are read before unshare: until the maps are written, the new namespace shows the
  // overflow id instead.
  const unsigned uid = ::getuid();
  const unsigned gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    if (why) *why = std::string("unshare: ") + std::strerror(errno);
    return false;
  }
  if (!writeProcFile("/proc/self/setgroups", "deny") ||
      !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
      !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
    if (why) *why = "the id maps cannot be written";
    return false;
  }
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  // A new network namespace starts with its loopback down. The flags are read first, so that
  // setting IFF_UP keeps the others; the comma makes that step count as true.
  const bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0 && (ifr.ifr_flags |= IFF_UP, true) &&
                  ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  if (s >= 0) ::close(s);
  if (!up) {
    if (why) *why = std::string("loopback: ") + std::strerror(errno);
    return false;
  }
  // Programs the tests start in nested namespaces (cupsd's children) are
  // not root here: let them bind the low ports too.
  writeProcFile("/proc/sys/net/ipv4/ip_unprivileged_port_start", "0");
  return true;
}

LpdPeer::LpdPeer(LpdScript script, int port, std::string address)
    : script_(std::move(script)), port_(port), address_(std::move(address)) {
  if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    failure_ = "pipe";
    return;
  }
  // With a refusal time the port stays closed for now, so clients are refused until the thread
  // opens it. Otherwise the peer listens before the constructor returns.
  if (script_.refuseForMs <= 0 && !openListener()) return;
  thread_ = std::thread([this] { run(); });
}

LpdPeer::~LpdPeer() {
  if (stopPipe_[1] >= 0) {
    const char c = 0;
    const ssize_t ignored = ::write(stopPipe_[1], &c, 1);
    (void)ignored;
  }
  if (thread_.joinable()) thread_.join();
  // Closed only after the join, since the thread may still open or use the listener until then.
  if (listener_ >= 0) ::close(listener_);
  for (int fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
  }
}

bool LpdPeer::openListener() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port_));
  ::inet_pton(AF_INET, address_.c_str(), &addr.sin_addr);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(listener_, 16) != 0) {
    // With a delayed listener this runs on the peer's thread while a test may call failure().
    std::lock_guard<std::mutex> g(mutex_);
    failure_ = "cannot listen on " + address_ + ":" + std::to_string(port_) + ": " + std::strerror(errno);
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
    return false;
  }
  return true;
}

std::string LpdPeer::failure() const {
  std::lock_guard<std::mutex> g(mutex_);
  return failure_;
}

std::vector<LpdConnection> LpdPeer::connections() const {
  std::lock_guard<std::mutex> g(mutex_);
  return connections_;
}

// Returns false if fewer than n connections have finished within ms. A connection still being
// served does not count.
bool LpdPeer::waitForConnections(size_t n, int ms) const {
  std::unique_lock<std::mutex> g(mutex_);
  return changed_.wait_for(g, std::chrono::milliseconds(ms), [&] {
    size_t done = 0;
    for (const auto& c : connections_) done += c.complete ? 1 : 0;
    return done >= n;
  });
}

void LpdPeer::run() {
  if (listener_ < 0) {
    pollfd p{stopPipe_[0], POLLIN, 0};
    // The poll is used as a sleep that the destructor can cut short: 0 means the time passed,
    // anything else ends the thread.
    if (::poll(&p, 1, script_.refuseForMs) != 0 || !openListener()) return;
  }
  for (int index = 0;; ++index) {
    pollfd p[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0 && errno != EINTR) return;
    if (p[1].revents & POLLIN) return;
    if (!(p[0].revents & POLLIN)) continue;
    sockaddr_in from{};
    socklen_t len = sizeof(from);
    const int sock = ::accept4(listener_, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
    if (sock < 0) continue;
    LpdConnection c;
    c.sourcePort = ntohs(from.sin_port);
    // The program owns the whole talk, so the script's faults do not apply and the record holds no
    // command or files.
    if (!script_.program.empty()) {
      handOver(sock);
    } else {
      // With faultyConnections at 2, connections 0 and 1 get the faults and later ones are served
      // normally; a negative value makes all of them faulty.
      serve(sock, c, script_.faultyConnections < 0 || index < script_.faultyConnections);
    }
    ::close(sock);
    c.complete = true;
    // The record is filled without the lock and moved in only when complete, so readers never see
    // half of one.
    std::lock_guard<std::mutex> g(mutex_);
    connections_.push_back(std::move(c));
    changed_.notify_all();
  }
}

void LpdPeer::serve(int sock, LpdConnection& c, bool faulty) {
  std::string pending;
  int ackIndex = 0;
  const int stopFd = stopPipe_[0];
  // Fills `pending` until it holds `n` bytes (or a line end when n is 0).
  auto fill = [&](size_t n) {
    // Bytes beyond those asked for stay in pending for the next step, since one read may hold the
    // end of a line and the start of a file.
    while (n ? pending.size() < n : pending.find('\n') == std::string::npos) {
      // A slow reader on purpose, as the script asks.
      if (script_.readDelayMs > 0) ::usleep(static_cast<useconds_t>(script_.readDelayMs) * 1000);
      std::string buf(script_.readSize, '\0');
      const ssize_t got = readSome(sock, buf.data(), buf.size(), stopFd);
      if (got <= 0) return false;
      c.bytes.append(buf.data(), static_cast<size_t>(got));
      pending.append(buf.data(), static_cast<size_t>(got));
      received_ += static_cast<size_t>(got);
    }
    return true;
  };
  auto line = [&](std::string& out) {
    if (!fill(0)) return false;
    const size_t end = pending.find('\n');
    out = pending.substr(0, end);
    // The newline is removed with the line, so the data that follows starts at offset 0.
    pending.erase(0, end + 1);
    return true;
  };
  // Records whatever the client sends until it closes.
  auto drain = [&] {
    char buf[4096];
    ssize_t got = 0;
    while ((got = readSome(sock, buf, sizeof(buf), stopFd)) > 0) {
      c.bytes.append(buf, static_cast<size_t>(got));
      received_ += static_cast<size_t>(got);
    }
  };
  // Answers an acknowledgement; false when the script stays silent here.
  auto ack = [&] {
    // Counts acknowledgements in a connection: 0 answers the job command, 1 the first file's
    // subcommand, 2 that file's data, 3 the next subcommand.
    const int at = ackIndex++;
    if (faulty && at == script_.silentAt) {
      drain();
      return false;
    }
    const uint8_t byte = faulty && at == script_.nakAt ? script_.nakByte : 0;
    // A refusal is sent and then reported as false, as a failed send is, so the caller stops
    // taking files.
    return ::send(sock, &byte, 1, MSG_NOSIGNAL) == 1 && byte == 0;
  };

  if (!line(c.command)) return;
  if (c.command.empty()) return;
  // Codes 3 and 4 ask for the queue state. They get a listing, silence until the client closes or
  // the wait runs out, or with queueFull a close without a word.
  if (c.command[0] == 3 || c.command[0] == 4) {
    if (script_.queueSilent) {
      char buf[256];
      while (readSome(sock, buf, sizeof(buf), stopFd) > 0) {
      }
    } else if (!script_.queueFull) {
      const std::string state = "no entries\n";
      ::send(sock, state.data(), state.size(), MSG_NOSIGNAL);
    }
    return;
  }
  // Only code 2, which announces a job, goes on to the files.
  if (c.command[0] != 2 || !ack()) return;
  for (;;) {
    std::string sub;
    if (!line(sub) || sub.empty()) break;
    if (sub[0] != 2 && sub[0] != 3) break;
    const size_t blank = sub.find(' ');
    if (blank == std::string::npos) break;
    LpdFile f;
    f.kind = sub[0];
    f.name = sub.substr(blank + 1);
    // Byte 3 followed by "5 dfA001host" gives a count of 5, as strtoul stops at the blank, and the
    // name "dfA001host".
    const size_t count = std::strtoul(sub.c_str() + 1, nullptr, 10);
    if (!ack()) break;
    // One byte more than the count, for the zero that ends a file. If the client stops early, what
    // did arrive is kept as the file's data.
    if (!fill(count + 1)) {
      f.data = pending;
      c.files.push_back(std::move(f));
      break;
    }
    f.data = pending.substr(0, count);
    const bool terminated = pending[count] == '\0';
    pending.erase(0, count + 1);
    c.files.push_back(std::move(f));
    if (!terminated || !ack()) break;
  }
  // Whatever else the client sends before it closes is recorded too.
  drain();
}

// Runs the script's program with the socket as standard input and output, and returns once it has
// ended or been killed. If the fork fails, the client just sees the connection close.
void LpdPeer::handOver(int sock) {
  std::vector<char*> argv;
  // The pointers refer to the script's own strings, which outlive the call. execv does not search
  // PATH, so the first must be a path.
  for (auto& a : script_.program) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(sock, 0);
    ::dup2(sock, 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return;
  int status = 0;
  // A nonzero result means the child was reaped or cannot be waited for; only a timeout leads to
  // the kill, and the second waitpid then keeps a zombie from staying behind.
  if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) != 0; }, std::chrono::milliseconds(kProgramMs),
                 std::chrono::milliseconds(10))) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

}  // namespace testkit
