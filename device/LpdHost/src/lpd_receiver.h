#pragma once
// An LPD receiver (RFC 1179) for network scanners: it takes "receive job"
// connections, writes each data file into the scan folder under a name of
// its own making, and hands every finished file to the callback with the
// job's control items.
#include <porter/netscan_api.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
inline constexpr int kReadTimeoutMs = 30000;

uint8_t FormatOf(const uint8_t* head, size_t length);
// A data file's name reduced to letters, digits, '.', '-' and '_' (never
// empty, never a path).
std::string SafeName(const std::string& name);

// Serves one connection to its end: a "receive job" delivers its data files
// into `folder` and to `callback`; the descriptor is closed.
void ServeConnection(int fd, const std::string& folder, porter::LpdReceiveCallback callback);

class Receiver {
 public:
  ~Receiver() { stop(); }
  // 0, or the system's error of the bind or listen.
  int32_t start(int32_t port, const std::string& folder, porter::LpdReceiveCallback callback);
  int32_t stop();
  void setFolder(const std::string& folder);
  bool running() const { return thread_.joinable(); }

 private:
  void run();
  std::string folder() const;

  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  porter::LpdReceiveCallback callback_ = nullptr;
  mutable std::mutex folderLock_;
  std::string folder_;
};

Receiver& TheReceiver();

}  // namespace lpdhost
