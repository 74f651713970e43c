// The named lock with which the fax sender keeps its processes apart on the
// send files.  The caller holds a lock by a number from this process's table
// of open locks.
#include <plat/ipc.h>
#include <sheetkit/sheetkit.h>

#include <map>
#include <mutex>
#include <utility>

namespace {

class LockTable {
 public:
  int32_t add(plat::ipc::Mutex mutex) {
    std::lock_guard<std::mutex> g(lock_);
    int32_t id = next_++;
    if (next_ <= 0) next_ = 1;
    locks_.emplace(id, std::move(mutex));
    return id;
  }
  // Takes the lock of `id` out of the table (an invalid mutex when none).
  plat::ipc::Mutex remove(int32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = locks_.find(id);
    if (it == locks_.end()) return plat::ipc::Mutex();
    plat::ipc::Mutex m = std::move(it->second);
    locks_.erase(it);
    return m;
  }

 private:
  std::mutex lock_;
  std::map<int32_t, plat::ipc::Mutex> locks_;
  int32_t next_ = 1;
};

LockTable& table() {
  static LockTable t;
  return t;
}

}  // namespace

NV_ENTRY int32_t ImgCreateObject(const char* lockName, int32_t* timeoutMs) {
  return plat::guardedEntry<int32_t>(IMG_ERR_MEMORY, [&]() -> int32_t {
    plat::ipc::Mutex mutex;
    if (plat::ipc::Mutex::create(lockName ? lockName : "", false, mutex) != plat::ipc::Result::Ok) return 0;
    uint32_t timeout = timeoutMs ? uint32_t(*timeoutMs) : 0;
    plat::ipc::WaitResult w = plat::ipc::wait(mutex, timeout);
    if (w.status == plat::ipc::WaitResult::Timeout) return IMG_LOCK_TIMEOUT;
    if (!w.signalled()) return 0;
    return table().add(std::move(mutex));
  });
}

NV_ENTRY int32_t ImgReleaseObject(int32_t* lockHandle) {
  return plat::guardedEntry<int32_t>(IMG_ERR_MEMORY, [&]() -> int32_t {
    if (!lockHandle) return 0;
    plat::ipc::Mutex mutex = table().remove(*lockHandle);
    if (!mutex) return 0;
    bool released = mutex.release() == plat::ipc::Result::Ok;
    mutex.close();
    return released ? 1 : 0;
  });
}
