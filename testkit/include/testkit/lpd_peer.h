#pragma once
// A scriptable LPD server (RFC 1179) for tests of LPR clients: it records
// every byte and the client's source port of each connection and plays
// fault scripts.  It can also hand each connection to an outside program
// (an inetd-style LPD such as cups-lpd) with the socket as its input and
// output.  Tests run it inside a private network (enterPrivateNetwork), so
// that it binds the LPD port 515 without root and meets no other test.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

// Puts the calling process (which must have no other thread yet) into a
// new user and network namespace whose root is the caller, and brings up
// its loopback.  False with the reason when the system refuses.
bool enterPrivateNetwork(std::string* why = nullptr);

struct LpdScript {
  // Nothing listens for this long after the start: connections are refused.
  int refuseForMs = 0;
  // Acknowledgements of a connection are counted from 0 (receive job, data
  // file command, data file, control file command, control file).
  int nakAt = -1;  // this acknowledgement is `nakByte` instead of 0
  uint8_t nakByte = 1;
  int silentAt = -1;  // this acknowledgement is never sent; the peer waits for the client to go
  // Faults apply to the first this many connections (-1: all).
  int faultyConnections = -1;
  int readDelayMs = 0;  // pause before each read of a connection
  size_t readSize = 65536;
  bool queueFull = false;  // queue state requests are closed without an answer
  bool queueSilent = false;  // queue state requests are never answered; the peer waits for the client to go
  // When set, each connection goes to this program instead (argv).
  std::vector<std::string> program;
};

struct LpdFile {
  char kind = 0;  // 2 control file, 3 data file
  std::string name;
  std::string data;
};

struct LpdConnection {
  int sourcePort = 0;
  std::string bytes;    // everything the client sent
  std::string command;  // the first line, with its command byte
  std::vector<LpdFile> files;
  bool complete = false;  // the client closed the connection
};

class LpdPeer {
 public:
  explicit LpdPeer(LpdScript script = {}, int port = 515, std::string address = "127.0.0.1");
  ~LpdPeer();
  LpdPeer(const LpdPeer&) = delete;
  LpdPeer& operator=(const LpdPeer&) = delete;

  // Why it could not listen ("" while all is well).
  std::string failure() const;
  std::vector<LpdConnection> connections() const;
  // Waits until `n` connections have ended; false after `ms`.
  bool waitForConnections(size_t n, int ms) const;
  // The bytes read so far from every connection, the one going on too.
  size_t received() const { return received_.load(); }

 private:
  void run();
  bool openListener();
  void serve(int sock, LpdConnection& c, bool faulty);
  void handOver(int sock);

  LpdScript script_;
  int port_;
  std::string address_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::string failure_;
  std::vector<LpdConnection> connections_;
  std::atomic<size_t> received_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace testkit
