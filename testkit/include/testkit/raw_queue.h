#pragma once
// Queues of the private daemon (testkit/cupsd.h) whose jobs a test reads
// back unchanged: a raw queue whose device is a socket listener of the test
// on 127.0.0.1, and a queue whose device is a file.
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

// A queue whose device is file://`output`.  CUPS runs no program at all for
// a raw queue on a file device (it has no backend, and a raw queue has no
// filter), so the job ends at once and nothing is written; this queue
// therefore has a small PPD whose only filter passes PDF and raw documents
// through unchanged.  Each job replaces the file.
class FileQueue {
 public:
  FileQueue(const std::string& queue, std::string output);
  bool ready() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }
  const std::string& output() const { return output_; }
  // Waits until `n` jobs of the queue completed (false after `seconds`, or
  // when a job was stopped, cancelled or aborted).
  bool waitForCompletedJobs(int n, int seconds = 30) const;

 private:
  std::string queue_;
  std::string output_;
  std::string failure_;
};

}  // namespace testkit
