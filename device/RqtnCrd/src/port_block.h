#pragma once
// The port block shared by the pump and the driver side of the port: 368
// bytes whose offsets are the interface, at the start of one page-aligned,
// zero-filled mapping that also holds the two 16 KB data buffers.  Where the
// block holds a buffer's address it holds its offset from the block's start
// instead; where it holds an event's handle it holds the event's number
// (1 to 9) in the table of events that goes with the block.
#include <plat/ipc.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace rqtncrd {

inline constexpr size_t kBlockBytes = 368;
inline constexpr uint32_t kBufferBytes = 16384;
inline constexpr uint32_t kAttachAcknowledged = 368;

enum BlockOffset : size_t {
  kPortName = 0,  // 20 bytes of text
  kRxBufferSize = 52,
  kTxWaiting = 56,
  kRxWaiting = 60,
  kEventMask = 64,
  kEventWord = 68,
  kWaitPending = 80,
  kAttachAck = 236,
  kEventChar = 265,  // one byte
  kEventHandles = 268,
  kShortPoll = 304,
  kLongPoll = 308,
  kIdleCount = 312,
  kReadIntervalTimeout = 316,
  kTxSize = 324,
  kRxSize = 328,
  kTxBuffer = 332,
  kRxBuffer = 336,
  kWriteInProgress = 356,
  kCommandCode = 360,
  kAnswer = 364,
};

// The nine events in the order of the block.
enum EventNumber : size_t {
  kLockEvent,
  kCommandEvent,
  kAnswerEvent,
  kReceiveDataEvent,
  kTransmitDoneEvent,
  kCommEventEvent,
  kStopEvent,
  kAckEvent,
  kStoppedEvent,
  kEventCount
};

inline constexpr uint32_t kCommandOpen = 0;
inline constexpr uint32_t kCommandClose = 1;
inline constexpr uint32_t kNoReadInterval = 0xFFFFFFFFu;

class PortBlock {
 public:
  PortBlock() = default;
  ~PortBlock();
  PortBlock(const PortBlock&) = delete;
  PortBlock& operator=(const PortBlock&) = delete;

  // Maps the block and its buffers and creates the events (only stop is
  // manual-reset; none is set).  False when any of it fails.
  bool create();
  // Unmaps the memory; the events stay until the object goes.
  void release();
  bool valid() const { return base_ != nullptr; }

  uint8_t* bytes() const { return base_; }
  uint32_t get(size_t offset) const {
    uint32_t v;
    std::memcpy(&v, base_ + offset, 4);
    return v;
  }
  void put(size_t offset, uint32_t v) { std::memcpy(base_ + offset, &v, 4); }
  uint8_t* txBuffer() const { return base_ + get(kTxBuffer); }
  uint8_t* rxBuffer() const { return base_ + get(kRxBuffer); }
  std::string portName() const;
  void setPortName(const std::string& name);

  plat::ipc::Event& event(size_t n) { return events_[n]; }
  // The lock around every access to the shared counters and buffers.
  void lock() { plat::ipc::wait(events_[kLockEvent]); }
  void unlock() { events_[kLockEvent].set(); }
  // Set by the driver side when its thread has ended, so that no wait for
  // its acknowledgement outlasts it.
  plat::ipc::Event& driverGone() { return gone_; }

 private:
  uint8_t* base_ = nullptr;
  size_t size_ = 0;
  std::array<plat::ipc::Event, kEventCount> events_;
  plat::ipc::Event gone_;
};

}  // namespace rqtncrd
