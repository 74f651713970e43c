#include "datakeeper/main_thread.h"

#include "datakeeper/trace.h"

#include <plat/last_error.h>

#include <new>
#include <vector>

namespace datakeeper {

CMainThreadObjects::CMainThreadObjects() = default;

CMainThreadObjects::~CMainThreadObjects() { DestroyObject(); }

int CMainThreadObjects::InitializeObject(std::unique_ptr<CPortManage> port) {
  auto fail = [&](const char* what) {
    if (what) DkTrace("CDataKeeperMainThread::InitializeObject() － %s failed...\n", what);
    DestroyObject();
    return 0;
  };
  m_pIpcServerManage.reset(new (std::nothrow) CIpcServerManage);
  if (!m_pIpcServerManage || !m_pIpcServerManage->Create()) return fail("m_pIpcServerManage->Create()");
  if (!m_pIpcServerManage->Listen(kIpcListenSlots)) return fail("m_pIpcServerManage->Listen()");
  m_pMsgList.reset(new (std::nothrow) CIpcMsgList);
  m_pPrinterManage.reset(new (std::nothrow) CPrinterManage);
  if (!m_pMsgList || !m_pPrinterManage || !m_pPrinterManage->SetMsgList(m_pMsgList.get())) return fail(nullptr);
  m_pSessions.reset(new (std::nothrow) CIpcSessionTable);
  if (!m_pSessions) return fail(nullptr);
  m_pDispatch.reset(new (std::nothrow) CIpcMsgDispatch(*m_pMsgList, *m_pSessions, *m_pPrinterManage));
  m_pPortManage = port ? std::move(port) : std::unique_ptr<CPortManage>(new (std::nothrow) CPortManage);
  if (!m_pDispatch || !m_pPortManage) return fail(nullptr);
  m_pWorkerEvent = m_pPortManage->Create(m_pPrinterManage.get());
  if (!m_pWorkerEvent) return fail("m_pPortManage->Create()");
  m_pPrinterManage->SetPortManage(m_pPortManage.get());
  return 1;
}

void CMainThreadObjects::DestroyObject() {
  if (m_pIpcServerManage) m_pIpcServerManage->Close();
  m_pIpcServerManage.reset();
  if (m_pMsgList) m_pMsgList->RemoveAll();
  m_pMsgList.reset();
  m_pSessions.reset();
  m_pDispatch.reset();
  m_pPortManage.reset();
  m_pWorkerEvent = nullptr;
  m_pPrinterManage.reset();
}

int CMainThreadObjects::RunPass(const plat::ipc::Waitable* stop, const plat::ipc::Waitable* term, uint32_t waitMs) {
  if (!m_pPortManage || !m_pMsgList) return 1;
  std::vector<const plat::ipc::Waitable*> handles;
  for (const plat::ipc::Waitable* h : {stop, term}) {
    if (h) handles.push_back(h);
  }
  const size_t ends = handles.size();
  if (m_pWorkerEvent) handles.push_back(m_pWorkerEvent);
  if (m_bWakeOnToolMessage && m_pIpcServerManage->ArrivalEvent()) handles.push_back(m_pIpcServerManage->ArrivalEvent());
  const plat::ipc::WaitResult w = plat::ipc::waitAny(std::span<const plat::ipc::Waitable* const>(handles), waitMs);
  const int leave = w.signalled() && w.index < ends ? 1 : 0;

  // One wake of the worker's event can stand for several messages, and a
  // pass that timed out may find some too.
  while (m_pPortManage->ReceiveData()) {
  }
  m_pPortManage->CheckAnswerTimeout();
  m_pPrinterManage->StatusTick();

  std::unique_ptr<uint8_t[]> bytes;
  uint32_t length = 0, clientId = 0;
  if (m_pIpcServerManage->Receive(bytes, &length, &clientId)) m_pMsgList->Add(std::move(bytes), length, clientId);

  for (int i = 0; i < kDispatchPerPass; ++i) {
    CIpcMsgListObject* entry = m_pMsgList->FirstWaiting();
    if (!entry) break;
    m_pDispatch->DispatchMsg(*entry);
  }
  m_pMsgList->ClearStatusOfAll(IPC_MSG_STATUS_EXEC_ERROR);
  SendLocalMsg();
  return leave;
}

void CMainThreadObjects::SendLocalMsg() {
  if (!m_pMsgList || !m_pIpcServerManage) return;
  std::vector<uint32_t> blocked;  // clients whose queue was full in this pass
  auto isBlocked = [&](uint32_t client) {
    for (uint32_t c : blocked)
      if (c == client) return true;
    return false;
  };
  m_pMsgList->ForEach([&](CIpcMsgListObject& entry) {
    if (!entry.Has(IPC_MSG_STATUS_EXECUTED) ||
        entry.Has(IPC_MSG_STATUS_SENT | IPC_MSG_STATUS_SEND_ERROR | IPC_MSG_STATUS_INVALID_MSG))
      return;
    const CIpcMsgObject& answer = entry.Answer();
    // Later answers to a full queue wait behind the first, in list order.
    if (isBlocked(answer.ClientId())) {
      entry.AddStatus(IPC_MSG_STATUS_SEND_ERROR);
      return;
    }
    if (m_pIpcServerManage->Send(answer.ClientId(), answer.Bytes(), answer.Length())) {
      answer.Dump("CDataKeeperMainThread::SendLocalMsg() - ");
      entry.AddStatus(IPC_MSG_STATUS_SENT);
      return;
    }
    const uint32_t error = plat::GetLastError();
    if (error == plat::winerr::ERROR_INSUFFICIENT_BUFFER)
      blocked.push_back(answer.ClientId());
    else
      entry.AddStatus(IPC_MSG_STATUS_INVALID_MSG);
    answer.Dump("CDataKeeperMainThread::SendLocalMsg() failed! - ");
    if (!m_pSessions->Check(answer.ClientId(), answer.SessionId())) entry.AddStatus(IPC_MSG_STATUS_INVALID_MSG);
    entry.AddStatus(IPC_MSG_STATUS_SEND_ERROR);
  });
  m_pMsgList->RemoveWith(IPC_MSG_STATUS_SENT);
  m_pMsgList->RemoveWith(IPC_MSG_STATUS_INVALID_MSG);
  m_pMsgList->ClearStatusOfAll(IPC_MSG_STATUS_SEND_ERROR);
}

// ---- CDataKeeperMainThread

CDataKeeperMainThread::CDataKeeperMainThread() = default;
CDataKeeperMainThread::~CDataKeeperMainThread() = default;

int CDataKeeperMainThread::Init(const CThreadInitInfo& info) {
  if (!CWin32MainThread::Init(info)) return 0;
  SetThreadFunction([ready = m_fnReady, wake = m_bWakeOnToolMessage](CThreadControlBlock* block) {
    return ThreadMain(block, ready, wake);
  });
  return 1;
}

int CDataKeeperMainThread::ThreadMain(CThreadControlBlock* block, const std::function<void()>& ready, bool wake) {
  if (CWin32Thread::ThreadMain(block) != 0) return -1;
  auto* main = dynamic_cast<CMainThreadControlBlock*>(block);
  if (!main) {
    DkTrace("CDataKeeperMainThread::ThreadMain() - no main thread control block\n");
    return -1;
  }
  CMainThreadObjects objects;
  objects.SetWakeOnToolMessage(wake);
  if (!objects.InitializeObject()) return -1;
  if (ready) ready();
  while (!objects.RunPass(&main->StopEvent(), &main->TerminateEvent(), kMainLoopWaitMs)) {
  }
  DkTrace("CDataKeeperMainThread::ThreadMain() - the loop ends\n");
  objects.DestroyObject();
  return 0;
}

}  // namespace datakeeper
