#pragma once
// A raw CUPS queue of the private daemon (testkit/cupsd.h) whose device is
// a socket listener of the test on 127.0.0.1: what the queue's jobs send
// reaches `bytes()` unchanged.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testkit {

class RawQueuePeer {
 public:
  // Listens, then adds the queue `queue` with the device
  // socket://127.0.0.1:<port>, accepting and enabled.  `failure()` says why
  // not.
  explicit RawQueuePeer(const std::string& queue);
  ~RawQueuePeer();
  RawQueuePeer(const RawQueuePeer&) = delete;
  RawQueuePeer& operator=(const RawQueuePeer&) = delete;

  bool ready() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }
  // Connections that ended, and every byte they sent, in order.
  int finishedConnections() const { return finished_; }
  std::string bytes() const;
  // Waits until `n` connections ended (false after `seconds`).
  bool waitForConnections(int n, int seconds = 30) const;

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex lock_;
  std::string bytes_;
  std::atomic<int> finished_{0};
  std::atomic<bool> stop_{false};
  std::string failure_;
};

}  // namespace testkit
