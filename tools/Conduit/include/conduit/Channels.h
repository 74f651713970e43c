#pragma once
// One-way channels: a shared map holding a message queue, the named mutex
// that locks it and a manual-reset arrival event that is set while messages
// wait.  IPCReceiver creates the three objects and reads; any number of
// IPCSenders open them by name and write.  Every message carries the id of
// its sending end.
#include <conduit/Queues.h>

class PLAT_EXPORT IPCBase {
 public:
  IPCBase(const IPCBase&) = delete;
  IPCBase& operator=(const IPCBase&) = delete;

  // Closes the event, the queue and the map; 1 when all three closed.
  int Close();
  uint32_t GetID() const { return id_; }
  const char* GetSMapName() const { return map_.GetName(); }
  const char* GetLockName() const { return queue_.GetLockName(); }
  const char* GetEvName() const { return event_.GetName(); }
  // The arrival event, set while messages wait (null before it is made).
  CONDUIT_HANDLE GetEvHandle() const { return event_.GetHandle(); }
  void SetMsgQWait(uint32_t milliseconds) { queue_.SetWait(milliseconds); }
  uint32_t GetMsgQWait() const { return queue_.GetWait(); }

 protected:
  IPCBase();
  virtual ~IPCBase();
  void SetID(uint32_t id) { id_ = id; }

  uint32_t id_ = 0;
  SharMap map_;
  Event event_;
  MsgQ queue_;
};

class PLAT_EXPORT IPCSender : public IPCBase {
 public:
  IPCSender();
  ~IPCSender() override;
  int Open(uint32_t id, const char* mapName, const char* lockName, const char* eventName);
  int Send(const void* data, uint32_t length);
  // The message overtakes every message already waiting.
  int SendExpress(const void* data, uint32_t length);
};

class PLAT_EXPORT IPCReceiver : public IPCBase {
 public:
  IPCReceiver();
  ~IPCReceiver() override;
  int CreateNew(uint32_t id, const char* mapName, uint32_t size, const char* lockName, const char* eventName);
  // Waits up to the receive time-out for a message and takes it.
  int Recv(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId);
  // Reads the first message without waiting or removing it; 1 only for a
  // message of a length above 0.
  int Peek(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId);
  void SetRecvTimeout(uint32_t milliseconds) { timeout_ = milliseconds; }
  uint32_t GetRecvTimeout() const { return timeout_; }
  int LockRecvQ() { return queue_.Lock(); }
  int UnlockRecvQ() { return queue_.Unlock(); }

 protected:
  int Recv(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId, uint32_t milliseconds);

 private:
  uint32_t timeout_ = plat::ipc::INFINITE;
};
