#pragma once
// Queues in shared memory, each locked by a named mutex that every user of
// the region takes for each operation: MsgQ, a byte ring of variable-length
// messages, and ConnectQ, the table of connection slots through which
// clients ask a server for a connection.  The layouts are shared between
// processes: integers 32-bit little-endian, no padding but what is listed.
#include <conduit/SyncObjects.h>

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the queue layouts are read in place as little-endian");

#pragma pack(push, 1)

struct _stMsgQControl {
  uint32_t version;   // CONDUIT_VERSION
  uint32_t capacity;  // size of the data area: region size - 24
  uint32_t tail;      // where the next record is appended
  uint32_t head;      // where the next record is read
  uint32_t used;      // bytes of the data area in use, headers included
  uint32_t count;     // records in the queue
};

struct _stMsgQRecordHeader {
  uint32_t version;
  uint32_t length;    // message bytes that follow
  uint32_t senderId;
};

struct _stConnectQHeader {
  uint32_t version;
  uint32_t slotCount;
};

struct _stConnectResult {
  uint32_t version;
  uint32_t result;  // 1 accepted, 0xFFFFFFFF refused
  char errorText[68];
  uint32_t serverId;
  char serverMap[261];
  char serverLock[261];
  char serverEvent[261];
  uint8_t pad1;
  uint32_t clientId;
  char clientMap[261];
  char clientLock[261];
  char clientEvent[261];
  uint8_t pad2;
};

struct _stConnectReq {
  uint32_t version;
  uint32_t state;  // CONNECT_REQ_FREE, _REQUESTED or _ANSWERED
  char key[261];
  uint8_t pad[3];
  _stConnectResult result;
};

#pragma pack(pop)

static_assert(sizeof(_stMsgQControl) == 24);
static_assert(sizeof(_stMsgQRecordHeader) == 12);
static_assert(sizeof(_stConnectResult) == 1652);
static_assert(sizeof(_stConnectReq) == 1924);

inline constexpr uint32_t CONNECT_REQ_FREE = 0;
inline constexpr uint32_t CONNECT_REQ_REQUESTED = 1;
inline constexpr uint32_t CONNECT_REQ_ANSWERED = 0x00010000;
inline constexpr uint32_t CONNECT_RESULT_ACCEPTED = 1;
inline constexpr uint32_t CONNECT_RESULT_REFUSED = 0xFFFFFFFFu;

// A region of memory with the named mutex that guards it.
class PLAT_EXPORT MemView {
 public:
  MemView();
  ~MemView();
  MemView(const MemView&) = delete;
  MemView& operator=(const MemView&) = delete;

  // Creates the lock (a taken name fails), stores the region and zeroes it.
  int CreateNew(void* memory, uint32_t size, const char* lockName, int initialOwner);
  int Open(void* memory, uint32_t size, const char* lockName);
  virtual int Close();
  int Lock(uint32_t milliseconds);
  int Lock() { return Lock(wait_); }
  int Unlock();
  // 1 when [p, p + n) lies in the region.
  int Assert(const void* p, uint32_t n) const;

  void SetWait(uint32_t milliseconds) { wait_ = milliseconds; }
  uint32_t GetWait() const { return wait_; }
  const char* GetLockName() const { return lock_.GetName(); }
  void* GetMem() const { return memory_; }
  uint32_t GetSize() const { return size_; }

 protected:
  // The layout's own check of its head, made under the lock.
  virtual int AssertControl() { return 1; }
  // Opens the lock over the region and checks the head under it; a region
  // below `minimum` bytes or an unsound head fails.
  int OpenChecked(void* memory, uint32_t size, const char* lockName, uint32_t minimum);

  uint8_t* memory_ = nullptr;
  uint32_t size_ = 0;
  uint8_t* end_ = nullptr;
  Mutex lock_;
  uint32_t wait_ = plat::ipc::INFINITE;
};

class PLAT_EXPORT MsgQ : public MemView {
 public:
  MsgQ();
  int Close() override;

  int Create(void* memory, uint32_t size, const char* lockName);
  int Open(void* memory, uint32_t size, const char* lockName);
  // Appends at the tail.
  int Put(const void* data, uint32_t length, uint32_t senderId);
  // Inserts before the head: the message is the next one read.
  int PutTop(const void* data, uint32_t length, uint32_t senderId);
  // Reads the message at the head (removes it when remove is 1).  An empty
  // queue gives 1 with *length 0; a buffer too small gives 0 with
  // ERROR_INSUFFICIENT_BUFFER, the length and sender, and keeps the message.
  int Get(void* buffer, uint32_t size, uint32_t* length, uint32_t* senderId, int remove);
  int IsExist();

 protected:
  int AssertControl() override;

 private:
  _stMsgQControl* control() const { return reinterpret_cast<_stMsgQControl*>(memory_); }
  uint8_t* data() const { return memory_ + sizeof(_stMsgQControl); }
  int PutRecord(const void* bytes, uint32_t length, uint32_t senderId, bool atHead);
};

class PLAT_EXPORT ConnectQ : public MemView {
 public:
  ConnectQ();
  int Close() override;
  virtual ~ConnectQ();

  // slots x 1924 + 8; 0 when that passes 32 bits.
  static uint32_t GetRequiredSize(uint32_t slots);
  int Create(void* memory, uint32_t size, const char* lockName, uint32_t slots);
  int Open(void* memory, uint32_t size, const char* lockName);
  int PutReq(const char* key, uint32_t* index);
  int CancelReq(uint32_t index);
  int GetReqByStatus(uint32_t state, uint32_t* index, _stConnectReq** slot, uint32_t start);
  int PutResult(uint32_t index, const _stConnectResult* result);
  // 0 answered (copied, slot freed), 4 still requested, 8 anything else.
  int GetResult(uint32_t index, _stConnectResult* result, uint32_t size);

 protected:
  void InitRequest(_stConnectReq* slot);
  int GetReqByStatus2(uint32_t state, uint32_t* index, _stConnectReq** slot, uint32_t start);
  _stConnectReq* GetReqById(uint32_t index);
  int AssertControl() override;

 private:
  _stConnectQHeader* header() const { return reinterpret_cast<_stConnectQHeader*>(memory_); }
};
