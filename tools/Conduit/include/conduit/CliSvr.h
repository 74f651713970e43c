#pragma once
// The connection-oriented pair over the one-way channels: an IPCServer
// under a base name, with one receiving channel for all its clients, a
// connection point (a ConnectQ in a shared map with its lock and event) and
// an accept thread; and IPCClients that connect with a key and then talk
// with the server both ways.  IDManager is the server's book of ids.
#include <conduit/Channels.h>

#include <plat/process.h>

#include <atomic>
#include <mutex>
#include <vector>

// The base name of the device data service's server and the key its
// clients connect with.
inline constexpr const char* IPC_SERVER_NAME = "RQTN.Telvora.Multifunction.System.MFPStatus";
inline constexpr const char* IPC_CONNECT_KEY = "RQTN";

inline constexpr uint32_t CLISVR_MSG_DATA = 0;
inline constexpr uint32_t CLISVR_MSG_DISCONNECT = 0x00010000;
// The longest base name kept; the suffixes fill the rest of a name.
inline constexpr uint32_t CLISVR_BASE_NAME_MAX = 241;

#pragma pack(push, 1)
struct _stCliSvrMsgHeader {
  uint32_t kind;    // CLISVR_MSG_DATA or CLISVR_MSG_DISCONNECT
  uint32_t length;  // data bytes that follow
};
#pragma pack(pop)
static_assert(sizeof(_stCliSvrMsgHeader) == 8);

class PLAT_EXPORT IDManager {
 public:
  explicit IDManager(uint32_t invalidId);
  virtual ~IDManager();
  // The largest id in use + 1 (0 when none), never the invalid id; the
  // invalid id when exhausted.
  virtual uint32_t GetNew();
  virtual int Add(uint32_t id);
  virtual int Delete(uint32_t id);
  virtual int DeleteAll();
  virtual uint32_t GetCount();
  int IsExist(uint32_t id);
  int IsValid(uint32_t id) const { return id != invalid_ ? 1 : 0; }

 protected:
  int Find(uint32_t id);

 private:
  uint32_t invalid_;
  std::vector<uint32_t> ids_;  // ascending
};

class PLAT_EXPORT IPCCliSvrBase {
 public:
  virtual ~IPCCliSvrBase();
  IPCCliSvrBase(const IPCCliSvrBase&) = delete;
  IPCCliSvrBase& operator=(const IPCCliSvrBase&) = delete;

  virtual int Recv(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) = 0;
  virtual int Peek(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) = 0;
  virtual int GetConnSMapName(char* buffer, uint32_t size);
  virtual int GetConnLockName(char* buffer, uint32_t size);
  virtual int GetConnEvName(char* buffer, uint32_t size);

  void SetRecvTimeout(uint32_t milliseconds) { receiver_.SetRecvTimeout(milliseconds); }
  uint32_t GetRecvTimeout() const { return receiver_.GetRecvTimeout(); }
  // The receiving channel's arrival event, to wait on beside other objects.
  CONDUIT_HANDLE GetRecvEvHandle() const { return receiver_.GetEvHandle(); }
  uint32_t GetID() const { return id_; }
  const char* GetBaseName() const { return base_.get(); }

 protected:
  IPCCliSvrBase(const char* base, uint32_t receiveMapSize);
  int InitReceiver(const char* mapName, const char* lockName, const char* eventName);
  int Recv(_stCliSvrMsgHeader* header, void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId);
  int Peek(_stCliSvrMsgHeader* header, void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId);
  // base + suffix, and base + ".%08X" of id + suffix, into the caller's buffer.
  int BuildName(const char* suffix, char* buffer, uint32_t size) const;
  int BuildSideName(uint32_t id, const char* suffix, char* buffer, uint32_t size) const;
  int CloseConnection();
  // Receive and peek past disconnect notices, handing each to
  // OnDisconnectNotice; a peek holds the receive queue's lock throughout.
  int RecvData(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId);
  int PeekData(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId);
  virtual void OnDisconnectNotice(uint32_t senderId);
  // Takes (or, peeking, reads) one record and strips its header.
  int Unframe(_stCliSvrMsgHeader* header, void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId,
              bool peek);

  uint32_t id_ = 0;
  std::unique_ptr<char[]> base_;
  SharMap connMap_;
  Event connEvent_;
  ConnectQ connQueue_;
  IPCReceiver receiver_;
  uint32_t receiveMapSize_;
};

class PLAT_EXPORT IPCClient : public IPCCliSvrBase {
 public:
  IPCClient(const char* base, uint32_t receiveMapSize);
  ~IPCClient() override;

  int Recv(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) override;
  int Peek(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) override;
  virtual int Connect(const char* key);
  // Tells the server, then closes both channel ends.
  virtual int Disconnect();
  virtual int Send(const void* data, uint32_t length);
  virtual int SendExpress(const void* data, uint32_t length);

 protected:
  virtual int Connect(const char* mapName, const char* lockName, const char* eventName, const char* key);
  virtual int ConnectInit(const char* mapName, const char* lockName, const char* eventName);
  virtual int InitReceiver(const _stConnectResult* result);
  virtual int InitSender(const _stConnectResult* result);

 private:
  int SendFramed(const void* data, uint32_t length, bool express);
  IPCSender sender_;
};

struct _stClientInfo {
  uint32_t clientId;
  _stConnectResult result;
  std::unique_ptr<IPCSender> sender;  // null until the first send
};

inline constexpr uint32_t ACCEPT_STATUS_SET = 0;
inline constexpr uint32_t ACCEPT_STATUS_STARTED = 1;
inline constexpr uint32_t ACCEPT_STATUS_WAIT_FAILED = 2;
inline constexpr uint32_t ACCEPT_STATUS_WAITING = 3;
inline constexpr uint32_t ACCEPT_STATUS_STOPPED = 4;

class PLAT_EXPORT IPCServer : public IPCCliSvrBase {
 public:
  IPCServer(const char* base, uint32_t receiveMapSize);
  ~IPCServer() override;

  int Recv(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) override;
  int Peek(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId) override;
  // Serves every waiting connection request; the number accepted.
  virtual uint32_t Accept();

  int InitReceiver();
  int StartAccept(uint32_t slots);
  int StopAccept();
  int Send(uint32_t clientId, const void* data, uint32_t length);
  int SendExpress(uint32_t clientId, const void* data, uint32_t length);

  uint32_t GetAcceptStatus();
  void SetAcceptStatus(uint32_t status);
  uint32_t GetAcceptTimeout();
  void SetAcceptTimeout(uint32_t milliseconds);
  CONDUIT_HANDLE GetAcceptEvHandle() { return connEvent_.GetHandle(); }
  int ResetAcceptEv() { return connEvent_.Reset(); }
  int IsAcceptContinue();

 protected:
  virtual int StartAccept(const char* mapName, uint32_t slots, const char* lockName, const char* eventName);
  virtual int InitAccept(const char* mapName, uint32_t slots, const char* lockName, const char* eventName);
  virtual int CloseAccept();
  virtual int Certificate(const char* key);
  virtual void OnClientAccepted(uint32_t clientId, const char* key);
  virtual void OnClientDisconnected(uint32_t clientId);
  virtual int GetClientId(const char* key, uint32_t* id);
  virtual int GetClientRecvSMapName(const char* key, uint32_t clientId, char* buffer, uint32_t size);
  virtual int GetClientRecvLockName(const char* key, uint32_t clientId, char* buffer, uint32_t size);
  virtual int GetClientRecvEvName(const char* key, uint32_t clientId, char* buffer, uint32_t size);

  void OnDisconnectNotice(uint32_t senderId) override;
  void SetAcceptContinue(int on);
  _stClientInfo* FindClientInfo(uint32_t clientId);
  _stClientInfo* NewClientInfo(uint32_t clientId, const _stConnectResult& result);
  int DeleteClientInfo(uint32_t clientId);
  void DeleteAllClientInfo();
  std::unique_ptr<IPCSender> CreateSender(const _stConnectResult& result);

 private:
  int SendFramed(uint32_t clientId, const void* data, uint32_t length, bool express);
  // Removes a disconnect notice's client record; the receiving thread.
  void ClientLeft(uint32_t clientId);
  uint32_t AcceptThreadBody();

  plat::process::Thread thread_;
  // A thread that did not stop within StopAccept's sleeps: waited for on
  // destruction, since it still uses the connection point.
  plat::process::Thread straggler_;
  uint32_t threadId_ = 0;
  std::recursive_mutex section_;
  std::atomic<uint32_t> acceptTimeout_{200};
  std::atomic<int> continue_{0};
  std::atomic<uint32_t> status_{ACCEPT_STATUS_SET};
  std::unique_ptr<IDManager> ids_;
  std::vector<std::unique_ptr<_stClientInfo>> clients_;
};
