#pragma once
// An LPD receiver (RFC 1179) for network scanners: it takes "receive job"
// connections, several at once, writes each data file into the scan folder
// under a free name of its own making, and hands every finished file to the
// callback (one at a time) with the job's control items.
#include <plat/socket.h>
#include <porter/netscan_api.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lpdhost {

// Control item kinds.
inline constexpr uint8_t kItemHost = 1;      // 'H'
inline constexpr uint8_t kItemUser = 2;      // 'P'
inline constexpr uint8_t kItemFormat = 3;    // the data format (below), from the data file's first bytes
inline constexpr uint8_t kItemJobName = 4;   // 'J'
inline constexpr uint8_t kItemFileName = 5;  // 'N'

// Data formats.
inline constexpr uint8_t kFormatOther = 0;
inline constexpr uint8_t kFormatTiff = 1;
inline constexpr uint8_t kFormatPdf = 2;
inline constexpr uint8_t kFormatJpeg = 3;

// Limits on what a peer may send.
inline constexpr size_t kMaxLine = 1024;
inline constexpr uint64_t kMaxFile = uint64_t{1} << 30;

// Limits on the sessions and on what one job may cost; a control file
// beyond them is refused with a negative acknowledgement.
struct Limits {
  // Connections served at once, and from one address (others wait their
  // turn): a few busy or idle senders leave room for the others.
  size_t sessions = 32;
  size_t sessionsPerPeer = 4;
  int idleMs = 5000;            // the longest wait for a command or subcommand
  int readTimeoutMs = 30000;    // the longest pause of a peer inside one
  int sessionMs = 10 * 60000;   // a connection's whole time
  size_t controlBytes = 65536;  // control-file bytes of one job
  size_t items = 256;           // control items of one job
};

uint8_t FormatOf(const uint8_t* head, size_t length);
// A data file's name reduced to letters, digits, '.', '-' and '_' (never
// empty, never a path).
std::string SafeName(const std::string& name);

// Serves one connection to its end: a "receive job" delivers its data files
// into `folder` and to `callback`.  A job ends with its connection, however
// it ends; one broken off inside a file leaves nothing.
void ServeConnection(plat::net::Socket& peer, const std::string& folder, porter::LpdReceiveCallback callback,
                     const Limits& limits = {});

class Receiver {
 public:
  ~Receiver() { stop(); }
  // 0, or the system's error of the bind or listen.
  int32_t start(int32_t port, const std::string& folder, porter::LpdReceiveCallback callback,
                const Limits& limits = {});
  // Closes every open connection at once and returns when their sessions
  // have ended.
  int32_t stop();
  void setFolder(const std::string& folder);
  bool running() const { return thread_.joinable(); }

 private:
  std::string folder() const;

  plat::net::Listener listener_;
  std::unique_ptr<plat::net::StopSignal> stop_;
  std::thread thread_;
  porter::LpdReceiveCallback callback_ = nullptr;
  Limits limits_;
  mutable std::mutex folderLock_;
  std::string folder_;
};

Receiver& TheReceiver();

}  // namespace lpdhost
