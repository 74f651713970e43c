// The process-wide table of record numbers: numbers from 1 in the order the
// objects are first named, never reused, so that a number read back from a
// record always names the object it was made for.
#include <plat/export.h>
#include <zelmain/record_handles.h>

#include <map>
#include <mutex>
#include <vector>

namespace {

struct Table {
  std::mutex lock;
  std::map<const void*, uint32_t> numbers;
  std::vector<void*> objects;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

NV_ENTRY uint32_t ZelMainRecordHandle(const void* object) {
  if (!object) return 0;
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto [at, made] = t.numbers.try_emplace(object, uint32_t(t.objects.size() + 1));
  if (made) t.objects.push_back(const_cast<void*>(object));
  return at->second;
}

NV_ENTRY void* ZelMainRecordObject(uint32_t handle) {
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  return handle >= 1 && handle <= t.objects.size() ? t.objects[handle - 1] : nullptr;
}
