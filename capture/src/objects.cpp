/*
 * Keeps objects of differing types in one locked table and hands out numeric ids for them. The
 * table owns each object from hold to drop; a find only lends a pointer, which dies with the drop.
 */
#include "objects.h"

#include <mutex>
#include <unordered_map>

namespace capture {

namespace {

struct ObjectTable {
  std::mutex lock;
  uint32_t next = 0x100;
  std::unordered_map<uint32_t, std::unique_ptr<Object>> objects;
};

ObjectTable& objectTable() {
  // A plain static: a module that is unloaded leaves nothing behind.
  static ObjectTable t;
  return t;
}

}  // namespace

uint32_t holdObject(std::unique_ptr<Object> object) {
  ObjectTable& t = objectTable();
  std::lock_guard<std::mutex> g(t.lock);
  uint32_t id = t.next++;
  // Id 0 means no object, so a wrapped counter restarts at 0x100.
  if (t.next == 0) t.next = 0x100;
  t.objects[id] = std::move(object);
  return id;
}

Object* findObject(uint32_t id) {
  if (id == 0) return nullptr;
  ObjectTable& t = objectTable();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(id);
  return it == t.objects.end() ? nullptr : it->second.get();
}

bool dropObject(uint32_t id) {
  // Declared outside the locked block so the object's destructor runs after the lock is released.
  std::unique_ptr<Object> gone;
  {
    ObjectTable& t = objectTable();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(id);
    if (it == t.objects.end()) return false;
    gone = std::move(it->second);
    t.objects.erase(it);
  }
  return true;
}

}  // namespace capture
