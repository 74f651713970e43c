// The LPR client.  Every byte the monitor sends to a server is built here.
#include "lpr.h"

#include <plat/spool.h>

#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace queuelink {
namespace {

using plat::net::Deadline;
using plat::net::Io;
using plat::net::Socket;

constexpr int kFirstLocalPort = 721;
constexpr int kLastLocalPort = 731;
constexpr int kLpdPort = 515;  // the "printer" service
constexpr size_t kChunk = 1500;

constexpr unsigned kBoxOk = 0x0;
constexpr unsigned kBoxRetryCancel = 0x5;
constexpr unsigned kBoxIconError = 0x10;
constexpr unsigned kBoxIconWarning = 0x30;
constexpr int kAnswerRetry = 4;

// Process-wide counters: the spooler calls the monitor on several threads.
std::atomic<unsigned> gJobCounter{0};
std::atomic<int> gLocalPort{kFirstLocalPort};

void advanceLocalPort() {
  int cur = gLocalPort.load();
  while (!gLocalPort.compare_exchange_weak(cur, cur >= kLastLocalPort ? kFirstLocalPort : cur + 1)) {
  }
}

// The "printer" service's port; LPD's own 515 on a machine whose services
// list lacks it (or that has none).
int lpdServicePort() {
  servent entry{};
  servent* found = nullptr;
  char buf[1024];
  if (::getservbyname_r("printer", "tcp", &entry, buf, sizeof(buf), &found) != 0 || !found) {
    logf(2, "printer/tcp: unknown service, port %d", kLpdPort);
    return kLpdPort;
  }
  return ntohs(static_cast<uint16_t>(found->s_port));
}

// A wait of `seconds` (a negative setting waits for ever).
Deadline within(int seconds) {
  return seconds < 0 ? Deadline::never() : Deadline::after(std::chrono::seconds(seconds));
}

// The wait of one send: half the SendTimer, none when it is 0.
Deadline sendWait(const Settings& s) { return Deadline::afterMs(s.sendTimer * 1000 / 2); }

Outcome sendAll(Socket& sock, const void* data, size_t n, const Settings& s) {
  const Io io = sock.writeAll(data, n, sendWait(s));
  return io == Io::Ok ? Outcome::Ok : io == Io::Stopped ? Outcome::Stopped : Outcome::Failed;
}

constexpr int kRecvCancelled = -1;
constexpr int kRecvStopped = -2;

// A response that did not come: the box was answered Cancel, or the job's
// stop was raised.
Outcome unanswered(int got) { return got == kRecvStopped ? Outcome::Stopped : Outcome::Cancelled; }

// Waits up to ResultTimer seconds for a response and reads up to `size`
// bytes; the count (0 when the server closed), kRecvCancelled when the user
// cancelled the wait, kRecvStopped when the job's stop was raised.
int resultRecv(Socket& sock, uint8_t* buffer, size_t size, const Settings& s) {
  for (;;) {
    size_t got = 0;
    const Io io = sock.readSome(buffer, size, got, within(s.resultTimer));
    if (io == Io::Ok) return static_cast<int>(got);
    if (io == Io::Closed) return 0;
    if (io == Io::Stopped) return kRecvStopped;
    if (io == Io::TimedOut) {
      logf(1, "ResultRecv: select timeout %d", s.resultTimer);
    } else {
      logf(1, "ResultRecv: recv error %d", sock.error());
    }
    if (plat::spool::spoolerMessageBox("Network printer is busy. Cancel or Retry?", "Network printer is busy",
                                       kBoxRetryCancel | kBoxIconError) != kAnswerRetry) {
      return kRecvCancelled;
    }
  }
}

// Sends a command and reads its acknowledgement.  A server that answers
// with a non-zero byte refuses the command, whatever RespCheck says;
// RespCheck 1 also requires the zero byte to be there.
Outcome sendCmd(Socket& sock, const std::string& command, const Settings& s) {
  if (const Outcome o = sendAll(sock, command.data(), command.size(), s); o != Outcome::Ok) {
    logf(1, "Can't send command.");
    return o;
  }
  uint8_t response[128];
  const int got = resultRecv(sock, response, sizeof(response), s);
  if (got < 0) {
    logf(1, "Can't get command response.");
    return unanswered(got);
  }
  if ((got > 0 && response[0] != 0) || (got == 0 && s.respCheck == 1)) {
    logf(1, "Can't receive command mode from Server.%d(%s)", got > 0 ? response[0] : -1, command.c_str() + 1);
    return Outcome::Failed;
  }
  return Outcome::Ok;
}

// True when a final acknowledgement is acceptable: a zero first byte, or
// nothing at all when RespCheck is not 1 (a server that closes at once).
bool ackAccepted(const uint8_t* buf, int got, const Settings& s) {
  if (got > 0) return buf[0] == 0;
  return s.respCheck != 1;
}

std::string localHostName() {
  char name[128] = {};
  if (::gethostname(name, sizeof(name) - 1) != 0) return {};
  return printablePrefix(name, 127);
}

std::string loggedOnUser() {
  passwd entry{};
  passwd* found = nullptr;
  char buf[4096];
  if (::getpwuid_r(::getuid(), &entry, buf, sizeof(buf), &found) != 0 || !found) return {};
  return found->pw_name;
}

std::string threeDigits(unsigned n) {
  char buf[8];
  std::snprintf(buf, sizeof(buf), "%03u", n);
  return buf;
}

// Where a job being sent stands, for its stop: a file's subcommand begins
// the file and its closing zero ends it.  Once the job's last file is whole
// the job is the server's, and the stop is no longer watched.
struct Sending {
  bool inFile = false;
  bool lastFile = false;  // the file being sent is the job's last
};

// The file's closing zero.
Outcome endFile(Socket& sock, Sending& at, const Settings& s) {
  const uint8_t zero = 0;
  const Outcome o = sendAll(sock, &zero, 1, s);
  if (o != Outcome::Ok) return o;
  at.inFile = false;
  if (at.lastFile) sock.watch(nullptr);
  return Outcome::Ok;
}

Outcome sendPrintFile(Socket& sock, int spoolFd, uint64_t size, const std::string& dataFile, const Settings& s,
                      Sending& at) {
  at.inFile = true;
  Outcome o = sendCmd(sock, "\x03" + std::to_string(size) + " " + dataFile + "\n", s);
  if (o != Outcome::Ok) return o;
  uint8_t chunk[kChunk];
  uint64_t sent = 0;
  int timeouts = 0;
  for (;;) {
    const ssize_t n = ::pread(spoolFd, chunk, sizeof(chunk), static_cast<off_t>(sent));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      logf(1, "SendPrintFile: read error %d", errno);
      return Outcome::Failed;
    }
    if (n == 0) break;
    if (s.checkSockReadable == 1) {
      short revents = 0;
      const Io ready = sock.wait(POLLOUT | POLLIN, within(s.sendTimer ? s.sendTimer : 10), &revents);
      if (ready == Io::Stopped) return Outcome::Stopped;
      const char* reason = ready == Io::TimedOut                ? "not writable"
                           : ready != Io::Ok                   ? "select error"
                           : (revents & (POLLERR | POLLHUP))   ? "socket error"
                           : (revents & POLLIN)                ? "server sent data"
                           : !(revents & POLLOUT)              ? "not writable"
                                                               : nullptr;
      if (reason) {
        logf(1, "SendPrintFile: %s", reason);
        plat::spool::spoolerMessageBox("Network printer buffer is full(select).\nPrinter session is Canceled.",
                                       "Network printer buffer is full(select)", kBoxOk | kBoxIconError);
        return Outcome::Failed;
      }
    }
    size_t done = 0;
    while (done < static_cast<size_t>(n)) {
      size_t k = 0;
      const Io io = sock.writeSome(chunk + done, static_cast<size_t>(n) - done, k, sendWait(s));
      if (io == Io::TimedOut) {
        logf(1, "SendPrintFile: send timeout (%d)", sock.pendingError());
        if (++timeouts >= 2) {
          timeouts = 0;
          if (plat::spool::spoolerMessageBox("printer buffer is full.\n Cancel or Retry?", "printer buffer is full",
                                             kBoxRetryCancel | kBoxIconWarning) != kAnswerRetry) {
            return Outcome::Cancelled;
          }
        }
        continue;
      }
      if (io == Io::Stopped) return Outcome::Stopped;
      if (io != Io::Ok) {
        logf(1, "SendPrintFile: send error %d", sock.error());
        return Outcome::Failed;
      }
      done += k;
    }
    sent += static_cast<uint64_t>(n);
  }
  if (sent != size) {
    logf(1, "Size Unmuched.");
    return Outcome::Failed;
  }
  if (const Outcome end = endFile(sock, at, s); end != Outcome::Ok) return end;
  uint8_t ack[kChunk];
  const int got = resultRecv(sock, ack, sizeof(ack), s);
  if (got < 0) return unanswered(got);
  if (!ackAccepted(ack, got, s)) {
    logf(1, "SendPrintFile: data file refused (%d)", got > 0 ? ack[0] : -1);
    return Outcome::Failed;
  }
  return Outcome::Ok;
}

Outcome sendControlForm(Socket& sock, const std::string& text, const std::string& controlFile, const Settings& s,
                        Sending& at) {
  at.inFile = true;
  Outcome o = sendCmd(sock, "\x02" + std::to_string(text.size()) + " " + controlFile + "\n", s);
  if (o != Outcome::Ok) return o;
  if ((o = sendAll(sock, text.data(), text.size(), s)) != Outcome::Ok || (o = endFile(sock, at, s)) != Outcome::Ok)
    return o;
  uint8_t ack[512];
  const int got = resultRecv(sock, ack, sizeof(ack), s);
  if (got < 0) return unanswered(got);
  const bool exact = got == 1 && ack[0] == 0;
  if (!exact && (s.respCheck == 1 || !ackAccepted(ack, got, s))) {
    if (got > 0) {
      logf(1, "Control file can't recv ACKorNACK buff(%x)", ack[0]);
    } else {
      logf(1, "Control file can't recv ACKorNACK recv(%d)", got);
    }
    return Outcome::Failed;
  }
  return Outcome::Ok;
}

// The job's commands and files.
Outcome sendJob(Socket& sock, const std::string& queue, int spoolFd, const std::string& spoolName, const Settings& s,
                Sending& at) {
  Outcome o = sendCmd(sock, "\x02" + queue + "\n", s);
  if (o != Outcome::Ok) return o;
  const std::string number = threeDigits(nextJobNumber());
  const std::string host = localHostName();
  const std::string user = printablePrefix(s.userName.empty() ? loggedOnUser() : s.userName, 127);
  const size_t slash = spoolName.find_last_of("\\/");
  const std::string jobName = slash == std::string::npos ? spoolName : spoolName.substr(slash + 1);
  struct stat st {};
  if (::fstat(spoolFd, &st) != 0) return Outcome::Failed;
  const std::string dataFile = "dfA" + number + host;
  const std::string controlFile = "cfA" + number + host;
  const std::string text =
      s.sendCtrlFileLevel == -1 ? std::string() : controlFileText(s.sendCtrlFileLevel, host, user, jobName, dataFile);
  at.lastFile = text.empty();
  o = sendPrintFile(sock, spoolFd, static_cast<uint64_t>(st.st_size), dataFile, s, at);
  if (o != Outcome::Ok) return o;
  if (s.sendCtrlFileLevel == -1) {
    logf(1, "Control file don't send to server.");
    return Outcome::Ok;
  }
  if (text.empty()) return Outcome::Ok;
  at.lastFile = true;
  return sendControlForm(sock, text, controlFile, s, at);
}

}  // namespace

bool resolveHost(const std::string& host, plat::net::Address& out) {
  const std::vector<plat::net::Address> found = plat::net::resolve(host, 0, plat::net::Family::V4);
  if (found.empty()) return false;
  out = found.front();
  return true;
}

std::string printablePrefix(std::string_view text, size_t max) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || out.size() >= max) break;
    out += c;
  }
  return out;
}

unsigned nextJobNumber() { return gJobCounter.fetch_add(1) % 999; }

std::string controlFileText(int level, const std::string& host, const std::string& user, const std::string& jobName,
                            const std::string& dataFile) {
  const std::string h = host.empty() ? "unknown" : host;
  const std::string p = user.empty() ? "WinUser" : user;
  const std::string j = jobName.empty() ? "pipe" : jobName;
  if (level == 0) {
    return "H" + h + "\nP" + p + "\nJ" + j + "\nf" + dataFile + "\nU" + dataFile + "\nN" + j + "\n";
  }
  if (level == 1) return "H" + h + "\nP" + p + "\n";
  return {};
}

Socket getPrinterPort(const std::string& host, const Settings& s, const plat::net::StopSignal* stop) {
  if (s.dstPortToggle == 0) gLocalPort = kFirstLocalPort;
  plat::net::Address addr;
  if (!resolveHost(host, addr)) {
    logf(1, "GetPrinterPort: Can't resolve host(%s)", host.c_str());
    return {};
  }
  const int service = lpdServicePort();
  addr.setPort(static_cast<uint16_t>(service));
  int attempt = 1;
  int sleepMs = 100;
  for (;;) {
    // A local port left in TIME_WAIT by the last job binds again; connect
    // then says whether the pair is free.
    plat::net::LocalPorts local{static_cast<uint16_t>(gLocalPort.load()), kLastLocalPort, 0};
    Socket sock;
    const int result = plat::net::connect(addr, within(s.resultTimer > 0 ? s.resultTimer : 1), sock, &local, stop);
    logf(2, "GetPrinterPort: local port %d", local.bound);
    if (result == 0) {
      advanceLocalPort();
      return sock;
    }
    if (result == EADDRINUSE || result == EADDRNOTAVAIL) {
      advanceLocalPort();
      if (gLocalPort.load() == kFirstLocalPort) return {};  // wrapped: every port was tried
      continue;
    }
    if (result == ECONNREFUSED && attempt < s.retryCounter) {
      logf(1, "GetPrinterPort: retry %d after %d ms", attempt, sleepMs);
      if (pauseUnlessStopped(stop, std::chrono::milliseconds(sleepMs))) return {};
      sleepMs *= 2;
      ++attempt;
      continue;
    }
    logf(1, "GetPrinterPort: Printer is dead. stat %d time %d", result, attempt);
    return {};
  }
}

bool lprCheck(const std::string& host, const std::string& queue, const Settings& s,
              const plat::net::StopSignal* stop) {
  Socket sock = getPrinterPort(host, s, stop);
  if (!sock.valid()) return false;
  sock.watch(stop);
  const std::string command = "\x03" + queue + "\n";
  uint8_t buf[256];
  size_t got = 0;
  return sendAll(sock, command.data(), command.size(), s) == Outcome::Ok &&
         sock.readSome(buf, sizeof(buf), got, within(s.resultTimer)) == Io::Ok;
}

Outcome lprProcess(Socket& sock, const std::string& queue, int spoolFd, const std::string& spoolName,
                   const Settings& s, const plat::net::StopSignal* stop) {
  sock.watch(stop);
  Sending at;
  const Outcome o = sendJob(sock, queue, spoolFd, spoolName, s, at);
  if (o == Outcome::Stopped) {
    // Cancelled: the server is told to drop the job, unless the stop came
    // inside a file, where the connection's end before the file is whole
    // drops it.
    logf(1, "LprProcess: the job was cancelled while it was sent%s", at.inFile ? " (inside a file)" : "");
    sock.watch(nullptr);
    if (!at.inFile) {
      const char abort[] = {0x01, '\n'};
      sock.writeAll(abort, sizeof abort, Deadline::after(std::chrono::seconds(1)));
    }
  }
  return o;
}

bool pauseUnlessStopped(const plat::net::StopSignal* stop, std::chrono::milliseconds pause) {
  if (stop) return stop->wait(Deadline::after(pause));
  std::this_thread::sleep_for(pause);
  return false;
}

}  // namespace queuelink
