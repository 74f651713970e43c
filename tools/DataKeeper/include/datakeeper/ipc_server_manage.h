#pragma once
// The holder of the service's Conduit server: made on IPC_SERVER_NAME with
// an 8 MB receive map and receives that never wait, listening with 255
// slots.  The main thread takes one tool message per pass through Receive
// and sends the answers through Send.
#include <conduit/CliSvr.h>

#include <cstdint>
#include <memory>

namespace datakeeper {

inline constexpr uint32_t kIpcReceiveMapSize = 0x800000;
inline constexpr uint32_t kIpcListenSlots = 255;

class CIpcServerManage {
 public:
  // `base` is the server's base name (tests give their own).
  explicit CIpcServerManage(const char* base = IPC_SERVER_NAME, uint32_t receiveMapSize = kIpcReceiveMapSize);
  virtual ~CIpcServerManage();
  CIpcServerManage(const CIpcServerManage&) = delete;
  CIpcServerManage& operator=(const CIpcServerManage&) = delete;

  // Makes the server and its receiving channel (closing an old one first),
  // trying again every kCreateStepMs for up to kCreateWaitMs while the
  // channel's objects are still held by clients of a stopped service.
  static constexpr int kCreateWaitMs = 5000, kCreateStepMs = 100;
  int Create();
  int Listen(uint32_t slots);
  // Takes at most one data message, into a block of exactly its length that
  // the caller owns; empty messages on the way are read and dropped (with a
  // trace line), disconnect notices consumed.  0 when none waits.
  int Receive(std::unique_ptr<uint8_t[]>& buffer, uint32_t* length, uint32_t* clientId);
  // 0 with ERROR_INSUFFICIENT_BUFFER for a full client queue,
  // ERROR_CONNECTION_INVALID for a client without a record.
  int Send(uint32_t clientId, const void* data, uint32_t length);
  int Close();

  // The server's arrival event (null without a server).
  CONDUIT_HANDLE ArrivalEvent() const { return m_pServer ? m_pServer->GetRecvEvHandle() : nullptr; }
  IPCServer* Server() const { return m_pServer.get(); }

 private:
  std::unique_ptr<IPCServer> m_pServer;
  char m_szBaseName[260];
  uint32_t m_dwReceiveMapSize;
};

}  // namespace datakeeper
