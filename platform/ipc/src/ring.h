#pragma once
// The shared part of a thread's message queue: a ring of fixed-size records
// in a file of the runtime folder ("<tid>.q"), written by any process under
// a robust lock, and a datagram socket ("<tid>.s") on which senders ring a
// doorbell after writing.  Only the owner thread reads the ring; its socket
// is what it (or an event loop) sleeps on.  A sender's connected socket
// fails once the owner's socket is gone, which tells it that the thread
// ended.
#include <plat/ipc.h>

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
  // Takes the doorbells off the socket (call before reading the ring).
  void drainDoorbell();
  // The oldest record; false when the ring is empty.
  bool pop(WireMessage& out);
  // Makes the socket readable (for an event loop watching it).
  void ringSelf();

  struct Header;

 private:
  Header* header_ = nullptr;
  size_t bytes_ = 0;
  int socket_ = -1;
  int bell_ = -1;  // connected to our own socket, for ringSelf()
  std::string folder_;
  std::string ringPath_;
  std::string socketPath_;
};

// Writes a record into the ring of thread `tid` in the runtime folder
// `folder` and rings its doorbell.  NotFound: no such queue; Gone: its
// thread ended; LimitExceeded: the ring is full.
ipc::Result deliver(const std::string& folder, uint32_t tid, const WireMessage& msg);

// The two files of a thread's queue.
std::string ringFile(const std::string& folder, uint32_t tid);
std::string socketFile(const std::string& folder, uint32_t tid);

}  // namespace plat::message::detail
