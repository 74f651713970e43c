/*
 * Keeps a fixed array of window entries in shared memory, with one lock and a handle counter in
 * front of it. current() opens and maps the table once per runtime folder, and the public
 * operations then lock it and walk the array from its start. An entry is in use exactly while its
 * hwnd is not 0, so freeing one is a single write that leaves its other fields stale. The owner is
 * known by process id and start time together, which lets any process free what an ended one left
 * behind.
 */
#include "window_table.h"

#include <plat/text.h>

#include "object.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace plat::message::detail {

using ipc::detail::Kind;
using ipc::detail::OpenMode;
using ipc::detail::Segment;
using ipc::detail::SegmentRequest;
using ipc::detail::Space;

// Fixes the size of the shared array, so every process using a table must agree on it. An Entry
// takes 24 + 512 + 8 * 40 = 856 bytes, and 512 of them 428 KB, plus the first page.
inline constexpr uint32_t kWindowCapacity = 512;
inline constexpr HWND kFirstHandle = 0x10000;

// A name holds at most 31 bytes and its terminator.
struct WindowTable::WindowProperty {
  char name[kPropertyNameBytes];
  int64_t value;
};

struct WindowTable::Shared {
  pthread_mutex_t lock;
  // Read and moved on only under the lock. It can wrap around, which add() allows for.
  uint32_t nextHandle;
};

// Holds no pointers, as each process may map the array at another address.
struct WindowTable::Entry {
  uint32_t hwnd;  // 0: free
  uint32_t pid;
  uint32_t tid;
  uint32_t reserved;
  uint64_t startTime;
  char className[256];
  char title[256];
  WindowProperty props[kWindowProperties];  // name "" : free
};

namespace {

// Held for a whole operation. alive() and liveEntry() take no lock themselves and count on the
// caller's.
class TableLock {
 public:
  explicit TableLock(pthread_mutex_t* m) : m_(m) { ipc::detail::lockRobust(m_); }
  ~TableLock() { pthread_mutex_unlock(m_); }

 private:
  pthread_mutex_t* m_;
};

uint64_t ownStartTime() {
  static const uint64_t t = ipc::detail::processStartTime(::getpid());
  return t;
}

// The tables stay open until the process ends (a window may be destroyed
// as late as a static destructor), so a table's name would outlive the
// last program of its root, with its 432 KB of shared memory.  At exit, in
// the process that opened them (not a forked child, which shares their
// locks), each table's name goes when no other process holds it; the
// mapping stays for what runs after.  The hold goes first: of two programs
// ending at once, the second removes the name.
std::mutex openedMutex;
// Never freed, so the list is still there for the exit handler whatever the order of static
// destruction.
std::vector<std::pair<pid_t, std::shared_ptr<Segment>>>& openedTables() {
  static auto* opened = new std::vector<std::pair<pid_t, std::shared_ptr<Segment>>>();
  return *opened;
}
void removeTableNamesAtExit() {
  std::lock_guard<std::mutex> lock(openedMutex);
  for (const auto& [opener, segment] : openedTables())
    if (opener == ::getpid()) segment->removeNameIfLastHolder(true);
}
void keepForExit(const std::shared_ptr<Segment>& segment) {
  std::lock_guard<std::mutex> lock(openedMutex);
  // An empty list marks the first table, so the handler is registered once however many folders
  // are used.
  if (openedTables().empty()) std::atexit(removeTableNamesAtExit);
  openedTables().emplace_back(::getpid(), segment);
}

}  // namespace

// Gives null when there is no runtime folder or the object cannot be opened or mapped. The slot
// then stays empty, and the next call tries again.
std::shared_ptr<WindowTable> WindowTable::current() {
  static std::mutex mutex;
  static auto* tables = new std::map<std::string, std::shared_ptr<WindowTable>>();
  std::string folder = ipc::detail::runtimeFolder();
  if (folder.empty()) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = (*tables)[folder];
  if (slot) return slot;

  SegmentRequest req;
  req.space = Space::System;
  req.name = "windows";
  req.kind = Kind::Mapping;
  req.mode = OpenMode::Create;
  req.dataSize = sizeof(Entry) * kWindowCapacity;
  // Sets up the lock and counter only: an array of zero bytes already reads as 512 free entries.
  req.init = [](Segment& seg) {
    auto* s = new (seg.state<Shared>()) Shared{};
    ipc::detail::initRobustMutex(&s->lock);
    s->nextHandle = kFirstHandle;
  };
  std::shared_ptr<Segment> seg;
  if (ipc::detail::openSegment(req, seg, nullptr, nullptr) != ipc::Result::Ok) return nullptr;
  // Mapped whole at once: every lookup walks the whole table, and one
  // call maps its pages faster than a fault for each.
  void* data = ::mmap(nullptr, req.dataSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, seg->fd,
                      static_cast<off_t>(ipc::pageSize()));
  if (data == MAP_FAILED) return nullptr;
  std::shared_ptr<WindowTable> table(new WindowTable());
  table->shared_ = seg->state<Shared>();
  table->data_ = data;
  table->dataBytes_ = req.dataSize;
  table->segment_ = seg;
  table->folder_ = folder;
  keepForExit(seg);
  slot = table;
  return table;
}

WindowTable::~WindowTable() {
  // Only the entries were mapped by this class; shared_ belongs to the segment.
  if (data_) ::munmap(data_, dataBytes_);
}

WindowTable::Entry* WindowTable::entries() const { return static_cast<Entry*>(data_); }

bool WindowTable::alive(const Entry& e) const {
  if (e.hwnd == 0) return false;
  // Answers for this process without asking the system. Otherwise the start time goes along, so
  // that a reused process id is not taken for the old owner.
  if (e.pid == static_cast<uint32_t>(::getpid()) && e.startTime == ownStartTime()) return true;
  return ipc::detail::processAlive(static_cast<pid_t>(e.pid), e.startTime);
}

HWND WindowTable::add(std::string_view className, std::string_view title) {
  TableLock lock(&shared_->lock);
  Entry* free = nullptr;
  // This process's windows are alive without asking (one process id read
  // for the whole walk).
  const uint32_t me = static_cast<uint32_t>(::getpid());
  // The walk goes on after a free slot is found, so each add also clears out every entry whose
  // process ended.
  for (uint32_t i = 0; i < kWindowCapacity; ++i) {
    Entry& e = entries()[i];
    const bool mine = e.pid == me && e.startTime == ownStartTime();
    if (e.hwnd != 0 && !mine && !alive(e)) e.hwnd = 0;  // its process ended
    if (e.hwnd == 0 && !free) free = &e;
  }
  if (!free) return 0;
  // A new handle, never one in use.
  HWND h = 0;
  for (;;) {
    h = shared_->nextHandle++;
    // After 0xFFFFFFFF the counter wraps to 0, and the values below 0x10000 are passed over. This
    // also keeps 0 from being given out, as it means no window.
    if (h < kFirstHandle) continue;
    bool used = false;
    for (uint32_t i = 0; i < kWindowCapacity && !used; ++i) used = entries()[i].hwnd == h;
    if (!used) break;
  }
  free->pid = static_cast<uint32_t>(::getpid());
  free->tid = static_cast<uint32_t>(::gettid());
  free->startTime = ownStartTime();
  text::copyToBuffer(free->className, sizeof free->className, className);
  text::copyToBuffer(free->title, sizeof free->title, title);
  // Freeing an entry leaves its properties in place, so the last window's would otherwise show up
  // on this one.
  std::memset(free->props, 0, sizeof free->props);
  // Written last: should the process die before this, the half-filled entry still counts as free.
  free->hwnd = h;
  return h;
}

void WindowTable::remove(HWND hwnd) {
  if (hwnd == 0) return;
  TableLock lock(&shared_->lock);
  for (uint32_t i = 0; i < kWindowCapacity; ++i) {
    if (entries()[i].hwnd == hwnd) entries()[i].hwnd = 0;
  }
}

bool WindowTable::find(HWND hwnd, WindowInfo& out) {
  // Without this, 0 would match the first free entry.
  if (hwnd == 0) return false;
  TableLock lock(&shared_->lock);
  for (uint32_t i = 0; i < kWindowCapacity; ++i) {
    Entry& e = entries()[i];
    if (e.hwnd != hwnd) continue;
    if (!alive(e)) {
      e.hwnd = 0;
      return false;
    }
    out = {e.hwnd, e.pid, e.tid, e.className, e.title};
    return true;
  }
  return false;
}

HWND WindowTable::search(const char* className, const char* title) {
  TableLock lock(&shared_->lock);
  for (uint32_t i = 0; i < kWindowCapacity; ++i) {
    Entry& e = entries()[i];
    if (e.hwnd == 0) continue;
    // The names are compared first, so that alive() is asked only about matches. Ended entries
    // with other names stay until something else meets them.
    if (className && !text::iequals(className, e.className)) continue;
    if (title && !text::iequals(title, e.title)) continue;
    if (!alive(e)) {
      e.hwnd = 0;
      continue;
    }
    return e.hwnd;
  }
  return 0;
}

// The order is by slot, not by age, since add() reuses the first free slot. A window may be gone
// by the time the caller uses its handle.
std::vector<HWND> WindowTable::list() {
  TableLock lock(&shared_->lock);
  std::vector<HWND> out;
  for (uint32_t i = 0; i < kWindowCapacity; ++i) {
    Entry& e = entries()[i];
    if (e.hwnd == 0) continue;
    if (!alive(e)) {
      e.hwnd = 0;
      continue;
    }
    out.push_back(e.hwnd);
  }
  return out;
}

// The owner is not checked here; setWindowText does that before it calls.
bool WindowTable::setTitle(HWND hwnd, std::string_view title) {
  TableLock lock(&shared_->lock);
  for (uint32_t i = 0; i < kWindowCapacity; ++i) {
    if (entries()[i].hwnd == hwnd) {
      text::copyToBuffer(entries()[i].title, sizeof entries()[i].title, title);
      return true;
    }
  }
  return false;
}

// The pointer leads into the shared array and holds good only until the caller's lock is released.
WindowTable::Entry* WindowTable::liveEntry(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  for (uint32_t i = 0; i < kWindowCapacity; ++i) {
    Entry& e = entries()[i];
    if (e.hwnd != hwnd) continue;
    if (alive(e)) return &e;
    e.hwnd = 0;
    return nullptr;
  }
  return nullptr;
}

bool WindowTable::setProperty(HWND hwnd, std::string_view name, int64_t value) {
  if (name.empty() || name.size() >= kPropertyNameBytes) return false;
  TableLock lock(&shared_->lock);
  Entry* e = liveEntry(hwnd);
  if (!e || e->pid != static_cast<uint32_t>(::getpid())) return false;
  WindowProperty* free = nullptr;
  // All slots are looked at before a free one is taken. If slot 0 was emptied and slot 1 holds the
  // name, slot 1 is updated and no second copy is made.
  for (WindowProperty& p : e->props) {
    if (p.name[0] != 0 && text::iequals(name, p.name)) {
      p.value = value;
      return true;
    }
    if (p.name[0] == 0 && !free) free = &p;
  }
  if (!free) return false;
  text::copyToBuffer(free->name, sizeof free->name, name);
  free->value = value;
  return true;
}

// No value is distinct from a stored 0: findWindowWithProp relies on that, while getProp gives 0
// for both.
std::optional<int64_t> WindowTable::property(HWND hwnd, std::string_view name, bool remove) {
  if (name.empty()) return std::nullopt;
  TableLock lock(&shared_->lock);
  Entry* e = liveEntry(hwnd);
  if (!e || (remove && e->pid != static_cast<uint32_t>(::getpid()))) return std::nullopt;
  for (WindowProperty& p : e->props) {
    if (p.name[0] == 0 || !text::iequals(name, p.name)) continue;
    int64_t value = p.value;
    // Clearing the name is what frees the slot, so the value is copied out first.
    if (remove) std::memset(&p, 0, sizeof p);
    return value;
  }
  return std::nullopt;
}

}  // namespace plat::message::detail
