#include "datakeeper/message_queue.h"

#include <cstring>
#include <new>

namespace datakeeper {

CQueueObject::~CQueueObject() = default;

CMessageQueue::~CMessageQueue() = default;

CQueueObject* CMessageQueue::Create(uint32_t capacity) {
  m_pSlots.reset();
  m_dwCapacity = 0;
  m_dwReadPos = m_dwWritePos = 0;
  if (capacity == 0) return nullptr;
  m_pSlots.reset(new (std::nothrow) CQueueObject[capacity]);
  if (!m_pSlots) return nullptr;
  m_dwCapacity = capacity;
  return m_pSlots.get();
}

int CMessageQueue::Put(const void* bytes, uint32_t length) {
  if (!m_pSlots || (length && !bytes)) return 0;
  CQueueObject& slot = m_pSlots[m_dwWritePos];
  std::lock_guard<std::mutex> lock(slot.m_csLock);
  if (!slot.IsFree()) return 0;  // the oldest message still waits here: full
  // An empty message still owns a block, so that its slot reads as occupied.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[length ? length : 1]);
  if (!block) return 0;
  if (length) std::memcpy(block.get(), bytes, length);
  slot.m_pbyData = std::move(block);
  slot.m_dwLength = length;
  m_dwWritePos = (m_dwWritePos + 1) % m_dwCapacity;
  return 1;
}

int CMessageQueue::CopyFirst(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed, bool remove) {
  if (length) *length = 0;
  if (needed) *needed = 0;
  if (!m_pSlots) return 0;
  CQueueObject& slot = m_pSlots[m_dwReadPos];
  std::lock_guard<std::mutex> lock(slot.m_csLock);
  if (slot.IsFree()) return 0;
  if (size < slot.m_dwLength || (slot.m_dwLength && !buffer)) {
    if (needed) *needed = slot.m_dwLength;
    return 0;
  }
  if (slot.m_dwLength) std::memcpy(buffer, slot.m_pbyData.get(), slot.m_dwLength);
  if (length) *length = slot.m_dwLength;
  if (remove) {
    slot.m_pbyData.reset();
    slot.m_dwLength = 0;
    m_dwReadPos = (m_dwReadPos + 1) % m_dwCapacity;
  }
  return 1;
}

int CMessageQueue::Peek(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed) {
  return CopyFirst(buffer, size, length, needed, false);
}

int CMessageQueue::Take(void* buffer, uint32_t size, uint32_t* length, uint32_t* needed) {
  return CopyFirst(buffer, size, length, needed, true);
}

int CMessageQueue::DropFirst() {
  if (!m_pSlots) return 0;
  CQueueObject& slot = m_pSlots[m_dwReadPos];
  std::lock_guard<std::mutex> lock(slot.m_csLock);
  if (slot.IsFree()) return 0;
  slot.m_pbyData.reset();
  slot.m_dwLength = 0;
  m_dwReadPos = (m_dwReadPos + 1) % m_dwCapacity;
  return 1;
}

bool CMessageQueue::IsEmpty() {
  if (!m_pSlots) return true;
  CQueueObject& slot = m_pSlots[m_dwReadPos];
  std::lock_guard<std::mutex> lock(slot.m_csLock);
  return slot.IsFree();
}

}  // namespace datakeeper
