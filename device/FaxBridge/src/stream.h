#pragma once
// The byte stream's state and entries, over the fax protocol library's
// entries that the loader bound.
#include <faxbridge/faxbridge.h>
#include <faxproto/faxproto.h>

#include <plat/ipc.h>
#include <plat/library.h>
#include <plat/process.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace faxbridge {

// The protocol entries the stream calls.
struct ProtoEntries {
  faxproto::MfpCtlStartFn start = nullptr;
  faxproto::MfpCtlEndFn end = nullptr;
  faxproto::MfpCtlDCOpenFn dcOpen = nullptr;
  faxproto::MfpCtlDCTransferFn dcTransfer = nullptr;
  faxproto::MfpCtlDCCloseFn dcClose = nullptr;
  faxproto::MfpCtlGetDevStatusFn devStatus = nullptr;
  faxproto::MfpCtlRecvDataFn recvData = nullptr;
  faxproto::MfpCtlLogFn log = nullptr;
};

// Binds the entries by name in the loader's order; false when one lacks.
bool BindProto(const plat::Library& library, ProtoEntries& out);

inline constexpr uint32_t kResponseSize = 2048;
// Replies beyond this many waiting bytes fail the write (nothing waiting is
// lost): a caller that never reads cannot make the buffer grow for ever.
inline constexpr uint32_t kMostResponseBytes = 1u << 20;
// Tries of a piece that the device takes nothing of, before the write fails.
inline constexpr uint32_t kMostEmptyTakes = 10;
// CallDirectChannelClose: a transfer runs.
inline constexpr int kCloseBusy = 100;

class Stream {
 public:
  explicit Stream(const ProtoEntries& proto) : proto_(proto) {}
  ~Stream();

  int open();
  int close();
  int dataAvailable(uint32_t* count);
  int read(uint8_t* buffer, uint32_t size, uint32_t* count);
  int write(const uint8_t* data, int32_t length, uint32_t* count);

  // For tests.
  uint32_t buffered() const { return buffered_; }
  uint32_t blockSize() const { return blockSize_; }
  bool noChannel() const { return noChannel_.load(); }
  bool lineEnd() const { return lineEnd_; }
  bool timerRunning() const { return timerRunning_.load(); }

 private:
  void log(int32_t code, const std::string& text);
  void dump(const uint8_t* data, uint32_t length);
  bool post(uint32_t message, uint64_t wParam);
  bool startTimerThread();
  void forgetTimerThread();
  bool appendReply(const uint8_t* reply, uint32_t length);
  int transfer(faxproto::MfpDcTransfer& record);
  uint32_t timerMain();
  int callDirectChannelClose(uint16_t job);
  void setThreadTimer(uint32_t& timerId, uint32_t milliseconds);
  void killThreadTimer(uint32_t& timerId);

  ProtoEntries proto_;
  // The check of the channel's state and a transfer, and the check and the
  // close, exclude each other.
  std::mutex channel_;
  std::vector<uint8_t> response_;
  bool haveResponse_ = false;
  uint32_t buffered_ = 0;
  uint32_t blockSize_ = 0;
  std::atomic<uint16_t> job_{0};
  uint16_t idleSeconds_ = 0;
  std::atomic<bool> noChannel_{true};
  bool lineEnd_ = true;
  std::atomic<bool> transferBusy_{false};
  std::atomic<bool> timerRunning_{false};
  bool readFlag_ = true;
  bool dc2_ = false;
  bool transferAllowed_ = false;
  plat::process::Thread timer_;
  uint32_t timerThreadId_ = 0;
  uint32_t intervalMs_ = 0;
};

}  // namespace faxbridge
