#pragma once
// The shared part of a thread's message queue: a ring of fixed-size records
// in a file of the runtime folder ("<tid>.q"), written by any process under
// a robust lock, and a datagram socket ("<tid>.s") on which senders ring a
// doorbell after writing.  Only the owner thread reads the ring; its socket
// is what it (or an event loop) sleeps on.  A sender's connected socket
// fails once the owner's socket is gone, which tells it that the thread
// ended.
#include <plat/ipc.h>

#include "futex.h"

#include <pthread.h>

#include <cstdint>
#include <string>

namespace plat::message::detail {

enum class WireKind : uint32_t { Post = 1, Send = 2, Reply = 3 };

struct WireMessage {
  uint32_t kind;
  uint32_t hwnd;
  uint32_t message;
  uint32_t senderTid;
  uint64_t wParam;
  int64_t lParam;     // the result, in a reply
  uint64_t callId;    // sends and their replies
  uint32_t senderPid;
  uint32_t time;
  uint32_t payloadSize;  // bytes of a WM_COPYDATA payload in its payload file
  uint32_t reserved;
  uint64_t dwData;       // WM_COPYDATA
};
static_assert(sizeof(WireMessage) == 64);

// The calling thread's ring and socket.
class OwnRing {
 public:
  OwnRing() = default;
  ~OwnRing();
  OwnRing(const OwnRing&) = delete;
  OwnRing& operator=(const OwnRing&) = delete;

  ipc::Result create(const std::string& folder, uint32_t tid);
  int fd() const { return socket_; }
  const std::string& folder() const { return folder_; }
  // Takes the doorbells senders counted in the ring off the socket (call
  // before reading the ring): no system call when none was rung.  Now and
  // then it empties the socket whatever the count says, so that a datagram
  // nobody counted (its sender died between sending and counting) cannot
  // keep an event loop's descriptor readable for long.
  void drainDoorbell();
  // The oldest record; false when the ring is empty.
  bool pop(WireMessage& out);
  // Makes the socket readable (for an event loop watching it).
  void ringSelf();

  // The owner's own sleep, on a word of the ring rather than the socket (a
  // futex wakes faster than a readable socket): take the mark before looking
  // at the ring, then sleep while the mark still holds, until the deadline.
  // Every delivery moves the mark; senders wake the sleeper only when there
  // is one.
  // sleepUntilDelivery() is false when the deadline passed.
  uint32_t wakeMark() const;
  bool sleepUntilDelivery(uint32_t mark, const ipc::detail::Deadline& deadline);

  struct Header;

 private:
  Header* header_ = nullptr;
  size_t bytes_ = 0;
  int socket_ = -1;
  int bell_ = -1;  // connected to our own socket, for ringSelf()
  uint32_t quietDrains_ = 0;  // drains since the socket was last emptied
  bool lifeHeld_ = false;     // this thread holds the ring's life lock
  std::string folder_;
  std::string ringPath_;
  std::string socketPath_;
};

// Writes a record into the ring of thread `tid` in the runtime folder
// `folder` and rings its doorbell (a datagram, counted in the ring once it
// is sent, so that the reader knows without asking how many wait).  NotFound: no such queue; Gone: its
// thread ended; LimitExceeded: the ring is full.
ipc::Result deliver(const std::string& folder, uint32_t tid, const WireMessage& msg);

// The two files of a thread's queue.
std::string ringFile(const std::string& folder, uint32_t tid);
std::string socketFile(const std::string& folder, uint32_t tid);

}  // namespace plat::message::detail
