// Fixed global memory: blocks in a table of the process under one lock.
#include <plat/global_memory.h>

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace plat::memory {

namespace {

struct Block {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
};

struct Table {
  std::mutex lock;
  std::unordered_map<Global, Block> blocks;
  Global next = 0;
};

Table& table() {
  static Table* t = new Table;  // lives to the very end of the process
  return *t;
}

}  // namespace

Global globalAlloc(size_t bytes) {
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes ? bytes : 1]());
  if (!block) return 0;
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  // The next handle that names no block, never 0.
  do {
    ++t.next;
  } while (t.next == 0 || t.blocks.count(t.next));
  t.blocks[t.next] = Block{std::move(block), bytes};
  return t.next;
}

uint8_t* globalLock(Global handle) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  const auto it = t.blocks.find(handle);
  return it == t.blocks.end() ? nullptr : it->second.bytes.get();
}

size_t globalSize(Global handle) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  const auto it = t.blocks.find(handle);
  return it == t.blocks.end() ? 0 : it->second.size;
}

void globalFree(Global handle) {
  Table& t = table();
  std::unique_ptr<uint8_t[]> freed;
  std::lock_guard<std::mutex> g(t.lock);
  const auto it = t.blocks.find(handle);
  if (it == t.blocks.end()) return;
  freed = std::move(it->second.bytes);
  t.blocks.erase(it);
}

}  // namespace plat::memory
