#include "datakeeper/ipc_server_manage.h"

#include "datakeeper/trace.h"

#include <plat/last_error.h>

#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

namespace datakeeper {

CIpcServerManage::CIpcServerManage(const char* base, uint32_t receiveMapSize) : m_dwReceiveMapSize(receiveMapSize) {
  std::snprintf(m_szBaseName, sizeof m_szBaseName, "%s", base ? base : "");
}

CIpcServerManage::~CIpcServerManage() = default;

int CIpcServerManage::Create() {
  // A service started again right after a stop may find its server's
  // channels still held by clients of the stopped one; they let go within
  // a second of the stop (the setting tools' service watch), so the server
  // is tried again for a while before the start fails.
  constexpr int kAttempts = kCreateWaitMs / kCreateStepMs;
  for (int attempt = 1;; ++attempt) {
    if (m_pServer) Close();
    m_pServer.reset(new (std::nothrow) IPCServer(m_szBaseName, m_dwReceiveMapSize));
    if (!m_pServer) return 0;
    const int made = m_pServer->InitReceiver();
    m_pServer->SetRecvTimeout(0);
    if (made || attempt == kAttempts) return made;
    if (attempt == 1) DkTrace("CIpcServerManage::Create: the server's channels are still held; trying again\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(kCreateStepMs));
  }
}

int CIpcServerManage::Listen(uint32_t slots) { return m_pServer ? m_pServer->StartAccept(slots) : 0; }

int CIpcServerManage::Receive(std::unique_ptr<uint8_t[]>& buffer, uint32_t* length, uint32_t* clientId) {
  buffer.reset();
  *length = 0;
  *clientId = 0;
  if (!m_pServer) return 0;
  for (;;) {
    uint32_t size = 0, from = 0;
    // The last error tells a waiting data message from an empty queue.
    plat::SetLastError(0);
    if (m_pServer->Peek(nullptr, 0, &size, &from)) {
      // Only a message without data fits a buffer of size 0.
      if (!m_pServer->Recv(nullptr, 0, &size, &from)) return 0;
      DkTrace("CIpcServerManage::Receive ｸﾗｲｱﾝﾄ%uから%uﾊﾞｲﾄのﾒｯｾｰｼﾞを受信しましたが、読み捨てます\n", from, size);
      continue;
    }
    if (plat::GetLastError() != plat::winerr::ERROR_INSUFFICIENT_BUFFER) return 0;
    buffer.reset(new (std::nothrow) uint8_t[size]);
    if (!buffer) {
      DkTrace("CIpcServerManage::Receive: %u bytes not allocated\n", size);
      return 0;
    }
    if (m_pServer->Recv(buffer.get(), size, length, clientId)) return 1;
    buffer.reset();
    *length = 0;
    *clientId = 0;
    return 0;
  }
}

int CIpcServerManage::Send(uint32_t clientId, const void* data, uint32_t length) {
  return m_pServer ? m_pServer->Send(clientId, data, length) : 0;
}

int CIpcServerManage::Close() {
  if (!m_pServer) return 0;
  const int stopped = m_pServer->StopAccept();
  m_pServer.reset();
  return stopped;
}

}  // namespace datakeeper
