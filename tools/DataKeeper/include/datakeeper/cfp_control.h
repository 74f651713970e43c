#pragma once
// The device worker: the one thread that touches the device.  The port
// manager posts DIC requests into its in-queue; the worker hands each to the
// request executor and posts the executor's answer (and, on the way, its
// progress messages) into its out-queue, whose event wakes the main thread.
// A request the executor cannot answer is traced and nothing is posted for
// it; the count of finished requests tells the port manager so.
#include "datakeeper/thread.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace datakeeper {

class CCfplibIf;

inline constexpr uint32_t kThreadKindCfpCtrl = 0x4;
inline constexpr uint32_t kCfpQueueCapacity = 10;
// How long the worker waits for room in a full out-queue before it looks at
// its stop event again.
inline constexpr uint32_t kCfpPostRetryMs = 10;

class CCfpCtrlThreadInitInfo : public CItcThreadInitInfo {
 public:
  CCfpCtrlThreadInitInfo() { m_dwKind |= kThreadKindCfpCtrl; }
  ~CCfpCtrlThreadInitInfo() override;
  void SetQueueCapacities(uint32_t toWorker, uint32_t fromWorker) {
    m_dwMasterToSlaveCapacity = toWorker;
    m_dwSlaveToMasterCapacity = fromWorker;
  }
};

// The base of the device interface threads.
class CDeviceIfControl : public CWin32ItcThread {
 public:
  ~CDeviceIfControl() override;
};

class CCfpControl : public CDeviceIfControl {
 public:
  // Runs its requests through `executor` (not owned; it must outlive the
  // thread), the process's executor when null.
  explicit CCfpControl(CCfplibIf* executor = nullptr);
  ~CCfpControl() override;

  // The framework's Init, then ThreadMain as the thread's function.
  int Init(const CThreadInitInfo& info) override;

  CCfplibIf& Executor() const { return *m_pExecutor; }
  // Requests taken from the in-queue and finished, answered or not.
  uint32_t RequestsDone() const { return m_pDone->load(); }

  // The thread body: waits up to a second at a time for a request or the
  // stop event, and carries out every waiting request.
  static int ThreadMain(CThreadControlBlock* block, CCfplibIf& executor, std::atomic<uint32_t>& done);

 private:
  CCfplibIf* m_pExecutor;
  std::shared_ptr<std::atomic<uint32_t>> m_pDone;
};

}  // namespace datakeeper
