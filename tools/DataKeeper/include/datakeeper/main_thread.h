#pragma once
// The service's main thread.  It owns everything that serves the tools: the
// Conduit server holder, the request list, the session table, the
// dispatcher, the printer manager and the port manager with its device
// worker (CMainThreadObjects), and runs them a pass at a time.  A pass waits
// up to 100 ms for the stop or terminate event, the worker's event or (when
// asked) a tool message; then it routes every message of the worker, ends
// a request the worker does not answer, lets the printer manager tick, takes
// one tool message, dispatches up to ten waiting entries and sends every
// built answer.
#include "datakeeper/ipc_msg.h"
#include "datakeeper/ipc_msg_dispatch.h"
#include "datakeeper/ipc_server_manage.h"
#include "datakeeper/port_manage.h"
#include "datakeeper/printer_manage.h"
#include "datakeeper/thread.h"

#include <functional>
#include <memory>

namespace datakeeper {

inline constexpr const char* TERM_EVENT_NAME = "RQTN.Telvora.Multifunction.System.DataKeeper.TermEvent";
inline constexpr uint32_t kMainLoopWaitMs = 100;
inline constexpr int kDispatchPerPass = 10;

class CMainThreadObjects {
 public:
  CMainThreadObjects();
  ~CMainThreadObjects();
  CMainThreadObjects(const CMainThreadObjects&) = delete;
  CMainThreadObjects& operator=(const CMainThreadObjects&) = delete;

  // Makes the objects in order: the server (listening), the list, the
  // printer manager, the session table, the dispatcher, the port manager
  // and its worker.  `port` stands in for the port manager (a test's
  // double).  0 with a trace on failure; what was made is destroyed.
  int InitializeObject(std::unique_ptr<CPortManage> port = nullptr);
  // Destroys them: server, list, session table, dispatcher, port manager
  // (its worker stopped), printer manager.
  void DestroyObject();
  // Wakes the pass when a tool message arrives, not only at its end.
  void SetWakeOnToolMessage(bool on) { m_bWakeOnToolMessage = on; }

  // One pass; 1 when `stop` or `term` was set (the loop ends).
  int RunPass(const plat::ipc::Waitable* stop, const plat::ipc::Waitable* term, uint32_t waitMs);
  // Sends every built answer not sent yet; a client whose queue is full
  // gets its answers in later passes, in list order.
  void SendLocalMsg();

  CIpcServerManage* Server() const { return m_pIpcServerManage.get(); }
  CIpcMsgList* List() const { return m_pMsgList.get(); }
  CIpcSessionTable* Sessions() const { return m_pSessions.get(); }
  CPrinterManage* Printer() const { return m_pPrinterManage.get(); }
  CPortManage* Port() const { return m_pPortManage.get(); }

 private:
  std::unique_ptr<CIpcServerManage> m_pIpcServerManage;
  std::unique_ptr<CIpcMsgList> m_pMsgList;
  std::unique_ptr<CPrinterManage> m_pPrinterManage;
  std::unique_ptr<CIpcSessionTable> m_pSessions;
  std::unique_ptr<CIpcMsgDispatch> m_pDispatch;
  std::unique_ptr<CPortManage> m_pPortManage;
  plat::ipc::Event* m_pWorkerEvent = nullptr;
  bool m_bWakeOnToolMessage = false;
};

class CDataKeeperMainThread : public CWin32MainThread {
 public:
  CDataKeeperMainThread();
  ~CDataKeeperMainThread() override;

  // Set before Init.  `ready` runs on the main thread once its objects
  // serve; it does not run when they cannot be made.
  void SetOnReady(std::function<void()> ready) { m_fnReady = std::move(ready); }
  void SetWakeOnToolMessage(bool on) { m_bWakeOnToolMessage = on; }

  // The framework's Init (the terminate event of the init info), with the
  // thread body below as the thread's function.
  int Init(const CThreadInitInfo& info) override;

  // The thread body: makes the objects, runs passes until the stop or the
  // terminate event, destroys the objects.  0, or -1 when it could not run.
  static int ThreadMain(CThreadControlBlock* block, const std::function<void()>& ready, bool wake);

 private:
  std::function<void()> m_fnReady;
  bool m_bWakeOnToolMessage = false;
};

}  // namespace datakeeper
