#include "datakeeper/trace_thread.h"

#include "datakeeper/file_map.h"
#include "datakeeper/trace.h"

#include <conduit/IpcTrace.h>

#include <plat/last_error.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace datakeeper {

namespace {

// Takes one message into `line` and appends it to the log; a message
// longer than a line is taken out and dropped.  False when none came.
bool ReceiveLine(IPCReceiver& receiver, FileMap& log) {
  char line[IPC_TRACE_LINE_MAX];
  uint32_t length = 0, sender = 0;
  plat::SetLastError(0);
  if (receiver.Recv(line, sizeof line, &length, &sender)) {
    if (length) log.Append(line, length);
    return true;
  }
  if (plat::GetLastError() != plat::winerr::ERROR_INSUFFICIENT_BUFFER) return false;
  std::vector<char> dropped(length);
  const uint32_t announced = length;
  if (!receiver.Recv(dropped.data(), announced, &length, &sender)) return false;
  DkTrace("MfpTraceThread: a line of %u bytes from process %u is dropped\n", announced, sender);
  return true;
}

}  // namespace

MfpTraceThread::MfpTraceThread(const std::string& logPath, const std::string& channel)
    : m_pShared(std::make_shared<Shared>()) {
  m_pShared->logPath = logPath;
  m_pShared->channel = channel;
  InitEvent(m_pShared->initComplete, "InitInitCompleteEv");
  InitEvent(m_pShared->termRequest, "InitTermEv");
  InitEvent(m_pShared->termComplete, "InitTermCompleteEv");
}

MfpTraceThread::~MfpTraceThread() {
  std::lock_guard<std::mutex> guard(m_pShared->lock);
  m_pShared->initComplete.close();
  m_pShared->termRequest.close();
  m_pShared->termComplete.close();
}

int MfpTraceThread::InitEvent(plat::ipc::Event& event, const char* what) {
  const plat::ipc::Result r = plat::ipc::Event::create("", plat::ipc::Event::Reset::Manual, false, event);
  if (r == plat::ipc::Result::Ok) return 1;
  DkTrace("MfpTraceThread::%s CreateEvent Failed. %d\n", what, plat::ipc::lastError());
  return 0;
}

int MfpTraceThread::BeginThread() {
  std::shared_ptr<Shared> shared = m_pShared;
  if (plat::process::Thread::start([shared] { return ThreadMain(shared); }, m_hThread) != plat::ipc::Result::Ok)
    return 0;
  m_dwThreadId = m_hThread.id();
  return 1;
}

int MfpTraceThread::WaitFor(const plat::ipc::Event& event, uint32_t milliseconds) {
  if (!event.valid()) return 0;
  if (!m_hThread.valid()) return plat::ipc::wait(event, milliseconds).signalled() ? 1 : 0;
  const plat::ipc::WaitResult w = plat::ipc::waitAny({&event, &m_hThread}, milliseconds);
  return w.signalled() && w.index == 0 ? 1 : 0;
}

int MfpTraceThread::WaitInitCompleteEv(uint32_t milliseconds) { return WaitFor(m_pShared->initComplete, milliseconds); }

int MfpTraceThread::SetTermEv() {
  std::lock_guard<std::mutex> guard(m_pShared->lock);
  if (!m_pShared->termRequest.valid()) return 0;
  return m_pShared->termRequest.set() == plat::ipc::Result::Ok ? 1 : 0;
}

int MfpTraceThread::WaitTermCompleteEv(uint32_t milliseconds) {
  // A thread that ended without setting the event has nothing left to do.
  if (m_hThread.valid() && plat::ipc::wait(m_hThread, 0).signalled()) return 1;
  return WaitFor(m_pShared->termComplete, milliseconds);
}

int MfpTraceThread::IsTermEvSet() { return IsTermEvSet(*m_pShared) ? 1 : 0; }

bool MfpTraceThread::IsTermEvSet(Shared& shared) {
  std::lock_guard<std::mutex> guard(shared.lock);
  // Events closed by the object's end ask the thread to end too.
  return !shared.termRequest.valid() || plat::ipc::wait(shared.termRequest, 0).signalled();
}

uint32_t MfpTraceThread::ThreadMain(const std::shared_ptr<Shared>& shared) {
  DkTrace("◆◆◆◆◆◆◆◆MfpTraceThread Thread ID◆◆◆◆◆◆◆◆\n");
  DkTrace("Thread ID : %u \n", plat::process::currentThreadId());
  DkTrace("◆◆◆◆◆◆◆◆MfpTraceThread Thread ID◆◆◆◆◆◆◆◆\n");
  IPCReceiver receiver;
  std::unique_ptr<FileMap> log;
  char map[IPC_TRACE_NAME_SIZE], lock[IPC_TRACE_NAME_SIZE], event[IPC_TRACE_NAME_SIZE];
  bool named;
  {
    std::lock_guard<std::mutex> guard(shared->lock);
    log = std::make_unique<FileMap>(shared->logPath.c_str(), kTraceLogMappingSize);
    named = IpcTraceNames(shared->channel.empty() ? nullptr : shared->channel.c_str(), map, lock, event);
  }
  if (!named || !receiver.CreateNew(IPC_TRACE_RECEIVER_ID, map, IPC_TRACE_MAP_SIZE, lock, event)) {
    DkTrace("MfpTrace Initial error Receiver\n");
    return 0;
  }
  DkTrace("MfpTrace トレース受信オブジェクトの初期化完了\n");
  receiver.SetRecvTimeout(kTraceRecvWaitMs);
  if (!log->Open()) {
    std::fputs("MfpTrace Initial error Receiver\n", stderr);
    return 0;
  }
  DkTrace("◆◆◆ MfpTraceThread::ThreadMain loging start...◆◆◆\n");
  {
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->initComplete.set();
  }
  DkTrace("MfpTraceThread 初期化完了イベントセット\n");

  // From ten seconds after logging began the log is flushed (and closed
  // until the next line) in every pass.
  const auto began = std::chrono::steady_clock::now();
  while (!IsTermEvSet(*shared)) {
    ReceiveLine(receiver, *log);
    if (std::chrono::steady_clock::now() - began > std::chrono::milliseconds(kTraceFlushAfterMs)) log->Flush();
  }
  DkTrace("◆◆◆ MfpTraceThread::ThreadMain is terminating...◆◆◆\n");
  receiver.SetRecvTimeout(0);
  while (ReceiveLine(receiver, *log)) {
  }
  log->Flush();
  {
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->termComplete.set();
  }
  return 0;
}

}  // namespace datakeeper
