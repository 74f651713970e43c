#pragma once
// Servers that tests start: loopback ports, and ending the server's process.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

// A TCP port on 127.0.0.1 that was free a moment ago (0 when none was found).
int freeLoopbackPort();
// A socket listening on a free port of 127.0.0.1 (close-on-exec), its port
// in `port`; -1 when none could be made.  A server handed it has the port
// for sure, where one that binds a freeLoopbackPort() later can lose it to
// another test's server.
int listeningLoopbackSocket(int& port);
// Whether something accepts connections on 127.0.0.1 at the port.
bool loopbackPortAccepts(int port);
// The TCP states of the sockets of this network (namespace) whose local
// port is `port` on 127.0.0.1 or every address, read from /proc without
// connecting (a connection would be taken as a client).
enum class TcpState { Established = 1, FinWait1 = 4, FinWait2 = 5, TimeWait = 6, Close = 7, Listen = 10 };
std::vector<TcpState> localPortStates(int port);
bool loopbackPortListens(int port);

// A server on a loopback port that takes connections and closes each
// unanswered: the first `connections` of them (0: every one), after which
// the port takes none.  It stops as it goes, whether or not a client came.
class SilentServer {
 public:
  explicit SilentServer(int connections);
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int port() const { return port_; }  // 0 when no socket could be made

 private:
  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A file that this user may not open for reading and writing (EACCES), as a
// serial port whose group the user is not in: a file of mode 0 in `folder`,
// or for a user whom modes do not stop (root) a read-only kernel attribute.
// Empty when there is none.
std::string deniedDeviceFile(const std::string& folder);

// Ends a child process: SIGTERM, then SIGKILL when it has not ended within
// the grace time; reaps it and sets `pid` to -1.  Nothing for pid <= 0.
void stopServerProcess(int& pid, int graceSeconds = 10);

}  // namespace testkit
