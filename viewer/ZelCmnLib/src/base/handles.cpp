#include "base/handles.h"

#include <mutex>
#include <unordered_map>

namespace zel::handles {
namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<uint32_t, std::unique_ptr<Object>> objects;
  uint32_t next = 1;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

uint32_t put(std::unique_ptr<Object> object) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  uint32_t id = t.next++;
  if (t.next == 0) t.next = 1;
  t.objects.emplace(id, std::move(object));
  return id;
}

Object* find(uint32_t id) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.objects.find(id);
  return it == t.objects.end() ? nullptr : it->second.get();
}

bool close(uint32_t id) {
  std::unique_ptr<Object> gone;
  Table& t = table();
  {
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(id);
    if (it == t.objects.end()) return false;
    gone = std::move(it->second);
    t.objects.erase(it);
  }
  return true;  // destroyed outside the lock
}

}  // namespace zel::handles
