#pragma once
// The service's long-lived threads.  A thread object owns a control block
// that the running thread gets as its only argument: the block carries the
// thread's stop event and, for threads that talk to their creator, two
// bounded message queues with an event each.  The creator (the master)
// posts into the master-to-slave queue and sets the slave event; the thread
// (the slave) posts into the slave-to-master queue and sets the master
// event.  Every operation returns 1 or 0 and traces its failures.
//
// Starting a thread: construct the object, fill the matching init info,
// Init, BeginThread (the thread waits until resumed), Resume.  Stopping it:
// TerminateThread sets the stop event and waits; a thread that does not end
// in time is left to itself (its block stays alive with it) and the caller
// goes on.
#include "datakeeper/message_queue.h"

#include <plat/ipc.h>
#include <plat/process.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace datakeeper {

inline constexpr uint32_t kThreadKindPlain = 0x1;
inline constexpr uint32_t kThreadKindItc = 0x2;
inline constexpr uint32_t kThreadStateSuspended = 0x4;
inline constexpr uint32_t kDefaultQueueCapacity = 10;
inline constexpr uint32_t kThreadStopWaitMs = 10000;

// ---- what the creator asks for

class CThreadInitInfo {
 public:
  virtual ~CThreadInitInfo();
  uint32_t m_dwKind = kThreadKindPlain;
};

class CItcThreadInitInfo : public CThreadInitInfo {
 public:
  CItcThreadInitInfo() { m_dwKind |= kThreadKindItc; }
  // 0 leaves the block's default of 10.
  uint32_t m_dwMasterToSlaveCapacity = 0;
  uint32_t m_dwSlaveToMasterCapacity = 0;
};

class CMainThreadInitInfo : public CThreadInitInfo {
 public:
  const char* m_pszTermEventName = nullptr;
};

// ---- what the framework gives a control block

class CTcbInitInfo {
 public:
  virtual ~CTcbInitInfo();
  uint32_t m_dwKind = kThreadKindPlain;
};

class CItcTcbInitInfo : public CTcbInitInfo {
 public:
  CItcTcbInitInfo() { m_dwKind |= kThreadKindItc; }
  uint32_t m_dwMasterToSlaveCapacity = kDefaultQueueCapacity;
  uint32_t m_dwSlaveToMasterCapacity = kDefaultQueueCapacity;
};

// ---- control blocks

class CThreadControlBlock {
 public:
  CThreadControlBlock();
  virtual ~CThreadControlBlock();
  CThreadControlBlock(const CThreadControlBlock&) = delete;
  CThreadControlBlock& operator=(const CThreadControlBlock&) = delete;

  // Creates the stop event (auto-reset, not set).
  int Init(const CTcbInitInfo& info);

  bool IsItc() const { return (m_dwKind & kThreadKindItc) != 0; }
  plat::ipc::Event& StopEvent() { return m_hStopEvent; }
  int SetStopEvent();

  uint32_t m_dwKind = kThreadKindPlain;
  char m_szSignature[4];
  std::recursive_mutex m_csLock;  // for the thread's own use
  std::atomic<uint32_t> m_dwThreadId{0};

 protected:
  plat::ipc::Event m_hStopEvent;
};

class CItcThreadControlBlock : public CThreadControlBlock {
 public:
  CItcThreadControlBlock();
  ~CItcThreadControlBlock() override;

  // Creates both queues with their capacities and both events; 0 unless
  // all four exist.
  int InitQueues(const CItcTcbInitInfo& info);

  // The master's side.
  int MasterSendMessage(const void* bytes, uint32_t length, bool signal = true);
  int MasterRecvMessage(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed, bool reset);
  int MasterPeekMessage(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed);
  int MasterDropMessage();

  // The slave's side.
  int SlaveSendMessage(const void* bytes, uint32_t length, bool signal = true);
  int SlaveRecvMessage(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed, bool reset);
  int SlavePeekMessage(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed);
  int SlaveDropMessage();

  plat::ipc::Event& MasterEvent() { return m_hMasterEvent; }  // set when the slave posts
  plat::ipc::Event& SlaveEvent() { return m_hSlaveEvent; }    // set when the master posts
  int SetMasterEvent();
  int ResetMasterEvent();
  int SetSlaveEvent();
  int ResetSlaveEvent();

 private:
  static int RecvFrom(CMessageQueue& queue, plat::ipc::Event& event, void* buffer, uint32_t size,
                      uint32_t* length, uint32_t* needed, bool reset);

  CMessageQueue m_MasterToSlave;
  CMessageQueue m_SlaveToMaster;
  plat::ipc::Event m_hSlaveEvent;
  plat::ipc::Event m_hMasterEvent;
};

class CMainThreadControlBlock : public CThreadControlBlock {
 public:
  ~CMainThreadControlBlock() override;
  // Creates the named manual-reset terminate event, not set.  0 when the
  // name exists already (another main thread holds it) or creation fails.
  int CreateTerminateControlEvent(const char* name);
  plat::ipc::Event& TerminateEvent() { return m_hTermEvent; }

 private:
  plat::ipc::Event m_hTermEvent;
};

// ---- threads

// A thread function gets the control block and returns 0, or -1 when it
// could not run.
using ThreadFunction = std::function<int(CThreadControlBlock*)>;

class CWin32Thread {
 public:
  CWin32Thread();
  virtual int Init(const CThreadInitInfo& info);
  virtual ~CWin32Thread();
  CWin32Thread(const CWin32Thread&) = delete;
  CWin32Thread& operator=(const CWin32Thread&) = delete;

  // Begins the thread suspended: it runs its function only after Resume.
  // 0 without a thread function, or when the thread cannot be made; else
  // the thread id.
  uint32_t BeginThread();
  int Resume();
  // Sets the stop event and waits up to the stop wait (10,000 ms).  A thread
  // that ends in time is traced as terminated normally; one that does not is
  // traced with a warning and left running on its own.  0 without a thread.
  int TerminateThread();
  // Waits for the thread to end, without limit; 0 without a thread.
  int WaitForEnd();

  // The start check of every thread function: -1 (traced) when the block is
  // null or not signed "GTCB", else traces the start and gives 0.
  static int ThreadMain(void* block);

  bool HasThread() const { return m_hThread.valid(); }
  // The thread's handle, signalled when it has ended (to wait on beside
  // other objects).
  const plat::process::Thread& Handle() const { return m_hThread; }
  uint32_t ThreadId() const { return m_dwThreadId; }
  uint32_t State() const { return m_dwState; }
  CThreadControlBlock* ControlBlock() const { return m_pTcb.get(); }
  void SetThreadFunction(ThreadFunction function) { m_pfnThread = std::move(function); }
  // For callers that cannot wait 10 seconds (tests).
  void SetStopWait(uint32_t milliseconds) { m_dwStopWaitMs = milliseconds; }

 protected:
  // Shared with the running thread, so that a thread left running after a
  // stop that timed out still has its block.
  std::shared_ptr<CThreadControlBlock> m_pTcb;
  ThreadFunction m_pfnThread;

 private:
  struct StartGate;

  void ReleaseGate(bool run);

  plat::process::Thread m_hThread;
  uint32_t m_dwThreadId = 0;
  uint32_t m_dwState = 0;
  uint32_t m_dwStopWaitMs = kThreadStopWaitMs;
  std::shared_ptr<StartGate> m_pGate;
};

class CWin32ItcThread : public CWin32Thread {
 public:
  int Init(const CThreadInitInfo& info) override;
  ~CWin32ItcThread() override;

  int SendToSlave(const void* bytes, uint32_t length, bool signal = true);
  int RecvFromSlave(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed, bool reset);
  int PeekFromSlave(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed);
  int DropFromSlave();
  // Null unless the block is an inter-thread one.
  plat::ipc::Event* MasterEvent();
  plat::ipc::Event* SlaveEvent();
  CItcThreadControlBlock* ItcBlock() const;
};

// The base of the service's main thread: its block carries the named
// terminate event that ends the service from outside.
class CWin32MainThread : public CWin32Thread {
 public:
  int Init(const CThreadInitInfo& info) override;
  ~CWin32MainThread() override;
  CMainThreadControlBlock* MainBlock() const;
};

}  // namespace datakeeper
