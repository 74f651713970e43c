#pragma once
// The trace thread: the only receiver of the trace channel.  It creates the
// channel (id 1, a 2,000,000-byte map) and appends every line that arrives
// to the wrap-around log "MfpTrace.log" (FileMap), and tells its
// creator through three manual-reset events: initialised (the channel and
// the log are open), terminate requested, terminated.  When the channel's
// names are taken (a process still holds the channel of an earlier run)
// the thread ends without setting "initialised".
//
// A message longer than a line (no sender makes one) is dropped whole.
#include <plat/ipc.h>
#include <plat/process.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace datakeeper {

inline constexpr uint32_t kTraceInitWaitMs = 30000;
inline constexpr uint32_t kTraceTermWaitMs = 10000;
inline constexpr uint32_t kTraceRecvWaitMs = 200;
inline constexpr uint32_t kTraceFlushAfterMs = 10000;

class MfpTraceThread {
 public:
  MfpTraceThread(const std::string& logPath, const std::string& channel);
  virtual ~MfpTraceThread();
  MfpTraceThread(const MfpTraceThread&) = delete;
  MfpTraceThread& operator=(const MfpTraceThread&) = delete;

  // 1 when the thread was made.
  int BeginThread();
  // 1 when the thread is initialised within the wait; 0 when the wait ran
  // out or the thread ended without being initialised.
  int WaitInitCompleteEv(uint32_t milliseconds);
  int SetTermEv();
  // 1 when the thread has ended its work within the wait.
  int WaitTermCompleteEv(uint32_t milliseconds);
  int IsTermEvSet();

 private:
  // What the thread shares with its creator.
  struct Shared {
    std::mutex lock;  // guards the three events
    plat::ipc::Event initComplete, termRequest, termComplete;
    std::string logPath, channel;
  };
  static uint32_t ThreadMain(const std::shared_ptr<Shared>& shared);
  static bool IsTermEvSet(Shared& shared);
  static int InitEvent(plat::ipc::Event& event, const char* what);
  // Waits for the event; 0 when the wait runs out or the thread ends first.
  int WaitFor(const plat::ipc::Event& event, uint32_t milliseconds);

  std::shared_ptr<Shared> m_pShared;
  plat::process::Thread m_hThread;
  uint32_t m_dwThreadId = 0;
};

}  // namespace datakeeper
