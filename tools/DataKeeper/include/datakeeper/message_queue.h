#pragma once
// A bounded queue of byte messages between two threads: one slot per
// message, each slot owning a copy of the bytes and guarded by its own lock.
// One thread puts and one thread takes; the write position is moved only by
// the putting side and the read position only by the taking side, so the two
// never wait for each other except on the one slot they share when the queue
// is empty or full.  A full queue refuses a put instead of growing.
#include <cstdint>
#include <memory>
#include <mutex>

namespace datakeeper {

class CQueueObject {
 public:
  virtual ~CQueueObject();

  bool IsFree() const { return !m_pbyData; }

  std::unique_ptr<uint8_t[]> m_pbyData;  // null while the slot is free
  uint32_t m_dwLength = 0;
  std::mutex m_csLock;
};

class CMessageQueue {
 public:
  CMessageQueue() = default;
  virtual ~CMessageQueue();
  CMessageQueue(const CMessageQueue&) = delete;
  CMessageQueue& operator=(const CMessageQueue&) = delete;

  // Makes `capacity` free slots (dropping what was there) and returns them;
  // null for capacity 0 or when memory runs out.
  virtual CQueueObject* Create(uint32_t capacity);

  // Copies the message into the write slot: 0 when the queue is full, not
  // created, or memory runs out.
  int Put(const void* bytes, uint32_t length);
  // Copies the first message out without removing it.  0 when the queue is
  // empty (needed 0) or the buffer is too small (length 0, needed the
  // message's length; the message stays).
  int Peek(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed);
  // Peek, then free the slot and advance.
  int Take(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed);
  // Frees the first message; 0 when the queue is empty.
  int DropFirst();
  bool IsEmpty();

  uint32_t Capacity() const { return m_dwCapacity; }

 private:
  int CopyFirst(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed, bool remove);

  uint32_t m_dwReadPos = 0;
  uint32_t m_dwWritePos = 0;
  uint32_t m_dwCapacity = 0;
  std::unique_ptr<CQueueObject[]> m_pSlots;
};

}  // namespace datakeeper
