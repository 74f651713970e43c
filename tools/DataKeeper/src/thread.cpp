#include "datakeeper/thread.h"

#include "datakeeper/trace.h"

#include <condition_variable>
#include <cstring>

namespace datakeeper {

namespace ipc = plat::ipc;

namespace {
constexpr char kTcbSignature[4] = {'G', 'T', 'C', 'B'};
}  // namespace

CThreadInitInfo::~CThreadInitInfo() = default;
CTcbInitInfo::~CTcbInitInfo() = default;

// ---- CThreadControlBlock

CThreadControlBlock::CThreadControlBlock() { std::memcpy(m_szSignature, kTcbSignature, sizeof m_szSignature); }

CThreadControlBlock::~CThreadControlBlock() = default;

int CThreadControlBlock::Init(const CTcbInitInfo& info) {
  if (!(info.m_dwKind & kThreadKindPlain)) {
    DkTrace("CThreadControlBlock::Init: invalid init info (kind 0x%x)\n", info.m_dwKind);
    return 0;
  }
  if (m_hStopEvent.valid()) return 1;
  ipc::Result r = ipc::Event::create("", ipc::Event::Reset::Auto, false, m_hStopEvent);
  if (r != ipc::Result::Ok) {
    DkTrace("CThreadControlBlock::Init: stop event not created: %s %d\n", ipc::describe(r), ipc::lastError());
    return 0;
  }
  return 1;
}

int CThreadControlBlock::SetStopEvent() {
  return m_hStopEvent.valid() && m_hStopEvent.set() == ipc::Result::Ok ? 1 : 0;
}

// ---- CItcThreadControlBlock

CItcThreadControlBlock::CItcThreadControlBlock() { m_dwKind |= kThreadKindItc; }

CItcThreadControlBlock::~CItcThreadControlBlock() = default;

int CItcThreadControlBlock::InitQueues(const CItcTcbInitInfo& info) {
  if (!(info.m_dwKind & kThreadKindItc)) {
    DkTrace("CItcThreadControlBlock::InitQueues: invalid init info (kind 0x%x)\n", info.m_dwKind);
    return 0;
  }
  bool queues = m_MasterToSlave.Create(info.m_dwMasterToSlaveCapacity) != nullptr &&
                m_SlaveToMaster.Create(info.m_dwSlaveToMasterCapacity) != nullptr;
  if (!queues) {
    DkTrace("CItcThreadControlBlock::InitQueues: queues of %u and %u messages not created\n",
            info.m_dwMasterToSlaveCapacity, info.m_dwSlaveToMasterCapacity);
    return 0;
  }
  bool events = ipc::Event::create("", ipc::Event::Reset::Auto, false, m_hSlaveEvent) == ipc::Result::Ok &&
                ipc::Event::create("", ipc::Event::Reset::Auto, false, m_hMasterEvent) == ipc::Result::Ok;
  if (!events) {
    DkTrace("CItcThreadControlBlock::InitQueues: events not created: %d\n", ipc::lastError());
    return 0;
  }
  return 1;
}

int CItcThreadControlBlock::RecvFrom(CMessageQueue& queue, ipc::Event& event, void* buffer, uint32_t size,
                                     uint32_t* length, uint32_t* needed, bool reset) {
  if (!queue.Take(buffer, size, length, needed)) return 0;
  if (reset && queue.IsEmpty()) {
    if (!event.valid())
      DkTrace("CItcThreadControlBlock: invalid event handle\n");
    else
      event.reset();
  }
  return 1;
}

int CItcThreadControlBlock::MasterSendMessage(const void* bytes, uint32_t length, bool signal) {
  if (!m_MasterToSlave.Put(bytes, length)) return 0;
  if (signal) SetSlaveEvent();
  return 1;
}

int CItcThreadControlBlock::MasterRecvMessage(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed,
                                              bool reset) {
  return RecvFrom(m_SlaveToMaster, m_hMasterEvent, buffer, size, length, needed, reset);
}

int CItcThreadControlBlock::MasterPeekMessage(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed) {
  return m_SlaveToMaster.Peek(buffer, size, length, needed);
}

int CItcThreadControlBlock::MasterDropMessage() { return m_SlaveToMaster.DropFirst(); }

int CItcThreadControlBlock::SlaveSendMessage(const void* bytes, uint32_t length, bool signal) {
  if (!m_SlaveToMaster.Put(bytes, length)) return 0;
  if (signal) SetMasterEvent();
  return 1;
}

int CItcThreadControlBlock::SlaveRecvMessage(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed,
                                             bool reset) {
  return RecvFrom(m_MasterToSlave, m_hSlaveEvent, buffer, size, length, needed, reset);
}

int CItcThreadControlBlock::SlavePeekMessage(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed) {
  return m_MasterToSlave.Peek(buffer, size, length, needed);
}

int CItcThreadControlBlock::SlaveDropMessage() { return m_MasterToSlave.DropFirst(); }

namespace {
int SetItcEvent(ipc::Event& event, bool set) {
  if (!event.valid()) {
    DkTrace("CItcThreadControlBlock: invalid event handle\n");
    return 0;
  }
  return (set ? event.set() : event.reset()) == ipc::Result::Ok ? 1 : 0;
}
}  // namespace

int CItcThreadControlBlock::SetMasterEvent() { return SetItcEvent(m_hMasterEvent, true); }
int CItcThreadControlBlock::ResetMasterEvent() { return SetItcEvent(m_hMasterEvent, false); }
int CItcThreadControlBlock::SetSlaveEvent() { return SetItcEvent(m_hSlaveEvent, true); }
int CItcThreadControlBlock::ResetSlaveEvent() { return SetItcEvent(m_hSlaveEvent, false); }

// ---- CMainThreadControlBlock

CMainThreadControlBlock::~CMainThreadControlBlock() = default;

int CMainThreadControlBlock::CreateTerminateControlEvent(const char* name) {
  if (!name || !*name) {
    DkTrace("CreateTerminateControlEvent: no event name\n");
    return 0;
  }
  ipc::Result r = ipc::Event::createNew(name, ipc::Event::Reset::Manual, false, m_hTermEvent);
  if (r == ipc::Result::AlreadyExists) {
    DkTrace("CreateTerminateControlEvent: event %s already exists\n", name);
    return 0;
  }
  if (r != ipc::Result::Ok) {
    DkTrace("CreateTerminateControlEvent: event %s not created: %s %d\n", name, ipc::describe(r), ipc::lastError());
    return 0;
  }
  return 1;
}

// ---- CWin32Thread

// Holds a begun thread until it is resumed, or lets it go without running
// its function when the thread object goes away first.
struct CWin32Thread::StartGate {
  std::mutex lock;
  std::condition_variable opened;
  bool released = false;
  bool run = false;
};

CWin32Thread::CWin32Thread() = default;

CWin32Thread::~CWin32Thread() { ReleaseGate(false); }

int CWin32Thread::Init(const CThreadInitInfo& info) {
  if (!(info.m_dwKind & kThreadKindPlain)) {
    DkTrace("CWin32Thread::Init: invalid init info (kind 0x%x)\n", info.m_dwKind);
    return 0;
  }
  if (!m_pTcb)
    m_pTcb = std::make_shared<CThreadControlBlock>();
  else
    DkTrace("CWin32Thread::Init: control block already exists\n");
  CTcbInitInfo tcbInfo;
  if (!m_pTcb->Init(tcbInfo)) {
    m_pTcb.reset();
    return 0;
  }
  return 1;
}

void CWin32Thread::ReleaseGate(bool run) {
  if (!m_pGate) return;
  {
    std::lock_guard<std::mutex> lock(m_pGate->lock);
    m_pGate->released = true;
    m_pGate->run = run;
  }
  m_pGate->opened.notify_all();
  m_pGate.reset();
}

uint32_t CWin32Thread::BeginThread() {
  if (!m_pfnThread || !m_pTcb) {
    DkTrace("CWin32Thread::BeginThread: no thread function or control block\n");
    return 0;
  }
  if (m_hThread.valid()) {
    DkTrace("CWin32Thread::BeginThread: thread %u already begun\n", m_dwThreadId);
    return 0;
  }
  auto gate = std::make_shared<StartGate>();
  ThreadFunction function = m_pfnThread;
  std::shared_ptr<CThreadControlBlock> block = m_pTcb;
  ipc::Result r = plat::process::Thread::start(
      [gate, function, block]() -> uint32_t {
        {
          std::unique_lock<std::mutex> lock(gate->lock);
          gate->opened.wait(lock, [&] { return gate->released; });
          if (!gate->run) return 0;
        }
        return static_cast<uint32_t>(function(block.get()));
      },
      m_hThread);
  if (r != ipc::Result::Ok) {
    DkTrace("CWin32Thread::BeginThread: thread not made: %s %d\n", ipc::describe(r), ipc::lastError());
    return 0;
  }
  m_pGate = std::move(gate);
  m_dwThreadId = m_hThread.id();
  m_dwState |= kThreadStateSuspended;
  m_pTcb->m_dwThreadId = m_dwThreadId;
  return m_dwThreadId;
}

int CWin32Thread::Resume() {
  if (!m_hThread.valid() || !(m_dwState & kThreadStateSuspended)) return 0;
  m_dwState &= ~kThreadStateSuspended;
  ReleaseGate(true);
  return 1;
}

int CWin32Thread::TerminateThread() {
  if (!m_hThread.valid()) return 0;
  // A thread that was never resumed ends without running its function.
  ReleaseGate(false);
  m_dwState &= ~kThreadStateSuspended;
  if (m_pTcb) m_pTcb->SetStopEvent();
  ipc::WaitResult w = ipc::wait(m_hThread, m_dwStopWaitMs);
  if (w.signalled())
    DkTrace("Thread %u was terminated normally.\n", m_dwThreadId);
  else
    DkTrace("Warning: thread %u did not end within %u ms; it is left to end on its own.\n", m_dwThreadId,
            m_dwStopWaitMs);
  m_hThread.close();
  m_dwThreadId = 0;
  return 1;
}

int CWin32Thread::WaitForEnd() {
  if (!m_hThread.valid()) return 0;
  return ipc::wait(m_hThread).signalled() ? 1 : 0;
}

int CWin32Thread::ThreadMain(void* block) {
  if (!block) {
    DkTrace("ThreadMain: no control block\n");
    return -1;
  }
  auto* tcb = static_cast<CThreadControlBlock*>(block);
  if (std::memcmp(tcb->m_szSignature, kTcbSignature, sizeof kTcbSignature) != 0) {
    DkTrace("ThreadMain: invalid control block signature\n");
    return -1;
  }
  DkTrace("Thread %u started.\n", tcb->m_dwThreadId.load());
  return 0;
}

// ---- CWin32ItcThread

CWin32ItcThread::~CWin32ItcThread() = default;

int CWin32ItcThread::Init(const CThreadInitInfo& info) {
  if (!(info.m_dwKind & kThreadKindItc)) {
    DkTrace("CWin32ItcThread::Init: invalid init info (kind 0x%x)\n", info.m_dwKind);
    return 0;
  }
  if (m_pTcb && !m_pTcb->IsItc()) {
    DkTrace("CWin32ItcThread::Init: control block has the wrong type\n");
    return 0;
  }
  if (!m_pTcb) m_pTcb = std::make_shared<CItcThreadControlBlock>();
  CItcTcbInitInfo tcbInfo;
  if (const auto* itc = dynamic_cast<const CItcThreadInitInfo*>(&info)) {
    if (itc->m_dwMasterToSlaveCapacity) tcbInfo.m_dwMasterToSlaveCapacity = itc->m_dwMasterToSlaveCapacity;
    if (itc->m_dwSlaveToMasterCapacity) tcbInfo.m_dwSlaveToMasterCapacity = itc->m_dwSlaveToMasterCapacity;
  }
  if (!static_cast<CItcThreadControlBlock*>(m_pTcb.get())->InitQueues(tcbInfo)) {
    m_pTcb.reset();
    return 0;
  }
  return CWin32Thread::Init(info);
}

CItcThreadControlBlock* CWin32ItcThread::ItcBlock() const {
  return m_pTcb && m_pTcb->IsItc() ? static_cast<CItcThreadControlBlock*>(m_pTcb.get()) : nullptr;
}

int CWin32ItcThread::SendToSlave(const void* bytes, uint32_t length, bool signal) {
  CItcThreadControlBlock* block = ItcBlock();
  return block ? block->MasterSendMessage(bytes, length, signal) : 0;
}

int CWin32ItcThread::RecvFromSlave(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed, bool reset) {
  CItcThreadControlBlock* block = ItcBlock();
  return block ? block->MasterRecvMessage(buffer, size, length, needed, reset) : 0;
}

int CWin32ItcThread::PeekFromSlave(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed) {
  CItcThreadControlBlock* block = ItcBlock();
  return block ? block->MasterPeekMessage(buffer, size, length, needed) : 0;
}

int CWin32ItcThread::DropFromSlave() {
  CItcThreadControlBlock* block = ItcBlock();
  return block ? block->MasterDropMessage() : 0;
}

ipc::Event* CWin32ItcThread::MasterEvent() {
  CItcThreadControlBlock* block = ItcBlock();
  return block ? &block->MasterEvent() : nullptr;
}

ipc::Event* CWin32ItcThread::SlaveEvent() {
  CItcThreadControlBlock* block = ItcBlock();
  return block ? &block->SlaveEvent() : nullptr;
}

// ---- CWin32MainThread

CWin32MainThread::~CWin32MainThread() = default;

int CWin32MainThread::Init(const CThreadInitInfo& info) {
  const auto* mainInfo = dynamic_cast<const CMainThreadInitInfo*>(&info);
  if (!mainInfo || !(info.m_dwKind & kThreadKindPlain)) {
    DkTrace("CWin32MainThread::Init: invalid init info\n");
    return 0;
  }
  if (m_pTcb && !dynamic_cast<CMainThreadControlBlock*>(m_pTcb.get())) {
    DkTrace("CWin32MainThread::Init: control block has the wrong type\n");
    return 0;
  }
  if (!m_pTcb) {
    auto block = std::make_shared<CMainThreadControlBlock>();
    if (!block->CreateTerminateControlEvent(mainInfo->m_pszTermEventName)) return 0;
    m_pTcb = std::move(block);
  }
  return CWin32Thread::Init(info);
}

CMainThreadControlBlock* CWin32MainThread::MainBlock() const {
  return dynamic_cast<CMainThreadControlBlock*>(m_pTcb.get());
}

}  // namespace datakeeper
