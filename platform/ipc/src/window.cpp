// Message windows: creation, lookup across processes, posting and sending.
#include "thread_state.h"

#include "object.h"
#include "runtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace plat::message {
namespace detail {
namespace {

std::mutex registryMutex;
std::map<HWND, WindowRecord>& registry() {
  static auto* map = new std::map<HWND, WindowRecord>();
  return *map;
}

// A blocked send looks at the target's liveness this often.
constexpr int kLivenessSliceMs = 100;

std::string payloadFile(const std::string& folder, uint32_t senderTid, uint64_t callId) {
  char leaf[64];
  std::snprintf(leaf, sizeof leaf, "/%u.%llu", senderTid, static_cast<unsigned long long>(callId));
  return folder + leaf;
}

bool writePayload(const std::string& file, const void* data, size_t size) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      ::close(fd);
      ::unlink(file.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

// Reads and removes a payload file; false when it is missing or short.
bool takePayload(const std::string& file, std::vector<char>& out, size_t size) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // The one who removes the file has it: a sender that timed out takes it
  // back by removing it first, and the message is then not handled.
  if (::unlink(file.c_str()) != 0) {
    ::close(fd);
    return false;
  }
  // The size comes from the sender's message: it is taken only when the
  // file holds just that, within the bound, so a false claim costs nothing.
  struct stat st {};
  if (size > kMostCopyDataBytes || ::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != size) {
    ::close(fd);
    return false;
  }
  out.resize(size);
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, out.data() + got, size - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return got == size;
}

void reply(const WireMessage& request, int64_t result) {
  WireMessage w{};
  w.kind = static_cast<uint32_t>(WireKind::Reply);
  w.callId = request.callId;
  w.lParam = result;
  w.senderTid = ipc::detail::currentTid();
  w.senderPid = ipc::detail::currentPid();
  std::string folder = ipc::detail::spaceFolder(ipc::detail::Space::Queues);
  if (!folder.empty()) deliver(folder, request.senderTid, w);  // a sender that gave up is gone: no matter
}

uint64_t newCallId() {
  static std::atomic<uint64_t> counter{1};
  return counter.fetch_add(1);
}

Result sendAcross(const WindowInfo& target, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t ms,
                  int64_t* result) {
  ThreadState* ts = threadState();
  if (!ts) return Result::SystemError;
  std::string queues = ts->ring.folder();
  WireMessage w{};
  w.kind = static_cast<uint32_t>(WireKind::Send);
  w.hwnd = target.hwnd;
  w.message = message;
  w.wParam = wParam;
  w.lParam = lParam;
  w.callId = newCallId();
  w.senderTid = ipc::detail::currentTid();
  w.senderPid = ipc::detail::currentPid();
  w.time = tickCount();
  std::string payload;
  if (message == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const CopyData*>(lParam);
    if (!cds || (cds->cbData > 0 && !cds->lpData) || cds->cbData > kMostCopyDataBytes) return Result::InvalidArgument;
    w.lParam = 0;
    w.dwData = cds->dwData;
    w.payloadSize = cds->cbData;
    // An empty copy has its (empty) file too: the file is what a sender
    // that timed out withdraws, and what tells the receiver it may handle
    // the copy.
    payload = payloadFile(ipc::detail::spaceFolder(ipc::detail::Space::Payloads), w.senderTid, w.callId);
    if (!writePayload(payload, cds->lpData, cds->cbData)) return ipc::detail::systemError();
  }
  ts->waiting.push_back({w.callId, false, 0});
  auto done = [&](Result r) {
    if (r != Result::Ok && !payload.empty()) ::unlink(payload.c_str());
    // The wait took posts for this thread off the ring, and with them the
    // bells on its descriptor (a post that came while it slept rang none):
    // an event loop that watches the descriptor is told they wait.
    if (!ts->posted.empty()) ts->ring.ringSelf();
    for (size_t i = ts->waiting.size(); i-- > 0;) {
      if (ts->waiting[i].callId == w.callId) {
        if (r == Result::Ok && result) *result = ts->waiting[i].result;
        ts->waiting.erase(ts->waiting.begin() + static_cast<long>(i));
        break;
      }
    }
    return r;
  };
  if (Result r = deliver(queues, target.tid, w); r != Result::Ok) return done(r);
  ipc::detail::Deadline deadline = ipc::detail::Deadline::after(ms);
  for (;;) {
    const uint32_t mark = ts->ring.wakeMark();
    pump(*ts);  // also runs sends that come to this thread meanwhile
    for (const auto& p : ts->waiting) {
      if (p.callId == w.callId && p.answered) return done(Result::Ok);
    }
    if (deadline.passed()) {
      // A timed-out copy's data is withdrawn, so that the receiver does not
      // handle it later when the sender has given up; a receiver that took
      // it first is handling it now: the copy was taken, and its answer
      // (which may be long in coming) is not waited for.
      if (payload.empty()) return done(Result::Timeout);
      const bool withdrawn = ::unlink(payload.c_str()) == 0 || errno != ENOENT;
      payload.clear();
      return done(withdrawn ? Result::Timeout : Result::Ok);
    }
    ipc::detail::Deadline slice = ipc::detail::Deadline::after(static_cast<uint32_t>(kLivenessSliceMs));
    if (!deadline.infinite && deadline.remainingMs() < kLivenessSliceMs) slice = deadline;
    if (!ts->ring.sleepUntilDelivery(mark, slice)) {
      WindowInfo still;
      if (!WindowTable::current() || !WindowTable::current()->find(target.hwnd, still)) return done(Result::Gone);
    }
  }
}

}  // namespace

bool findLocalWindow(HWND hwnd, WindowRecord& out) {
  std::lock_guard<std::mutex> lock(registryMutex);
  auto it = registry().find(hwnd);
  if (it == registry().end()) return false;
  out = it->second;
  return true;
}

void dropThreadWindows(uint32_t tid) {
  std::vector<WindowRecord> mine;
  {
    std::lock_guard<std::mutex> lock(registryMutex);
    for (auto it = registry().begin(); it != registry().end();) {
      if (it->second.ownerTid == tid) {
        mine.push_back(it->second);
        it = registry().erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& w : mine) w.table->remove(w.hwnd);
}

namespace {
// The process whose message the thread's window handler is handling now.
thread_local uint32_t handledSender = 0;
}  // namespace

int64_t callWindow(const WindowRecord& w, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t sender) {
  const uint32_t outer = std::exchange(handledSender, sender ? sender : ipc::detail::currentPid());
  const int64_t r = (*w.proc)(w.hwnd, message, wParam, lParam);
  handledSender = outer;
  return r;
}

uint32_t currentSender() { return handledSender; }

void handleIncomingSend(ThreadState&, const WireMessage& w) {
  WindowRecord target;
  int64_t result = 0;
  if (findLocalWindow(w.hwnd, target) && target.ownerTid == ipc::detail::currentTid()) {
    if (w.message == WM_COPYDATA) {
      std::vector<char> data;
      std::string file = payloadFile(ipc::detail::spaceFolder(ipc::detail::Space::Payloads), w.senderTid, w.callId);
      if (takePayload(file, data, w.payloadSize)) {
        CopyData cds{w.dwData, w.payloadSize, data.empty() ? nullptr : data.data()};
        result = callWindow(target, w.message, w.wParam, reinterpret_cast<int64_t>(&cds), w.senderPid);
      }
    } else {
      result = callWindow(target, w.message, w.wParam, w.lParam, w.senderPid);
    }
  }
  reply(w, result);
}

}  // namespace detail

using detail::WindowInfo;
using detail::WindowRecord;
using detail::WindowTable;

// ---- Window

Window::~Window() { destroy(); }

Window::Window(Window&& o) noexcept : hwnd_(std::exchange(o.hwnd_, 0)) {}

Window& Window::operator=(Window&& o) noexcept {
  if (this != &o) {
    destroy();
    hwnd_ = std::exchange(o.hwnd_, 0);
  }
  return *this;
}

Result Window::create(std::string_view className, std::string_view title, WindowProc proc, Window& out) {
  out.destroy();
  if (!proc) return Result::InvalidArgument;
  if (!detail::threadState()) return Result::SystemError;
  auto table = WindowTable::current();
  if (!table) return Result::AccessDenied;
  HWND h = table->add(className, title);
  if (h == 0) return Result::LimitExceeded;
  {
    std::lock_guard<std::mutex> lock(detail::registryMutex);
    detail::registry()[h] = {h, ipc::detail::currentTid(), std::make_shared<WindowProc>(std::move(proc)), table};
  }
  out.hwnd_ = h;
  return Result::Ok;
}

void Window::destroy() {
  if (hwnd_) destroyWindow(hwnd_);
  hwnd_ = 0;
}

HWND Window::release() { return std::exchange(hwnd_, 0); }

// ---- window functions

bool destroyWindow(HWND hwnd) {
  WindowRecord w;
  if (!detail::findLocalWindow(hwnd, w) || w.ownerTid != ipc::detail::currentTid()) return false;
  detail::callWindow(w, WM_DESTROY, 0, 0, 0);
  {
    std::lock_guard<std::mutex> lock(detail::registryMutex);
    if (detail::registry().erase(hwnd) == 0) return false;  // the handler destroyed it itself
  }
  w.table->remove(hwnd);
  if (detail::ThreadState* ts = detail::threadState()) {
    std::erase_if(ts->timers, [&](const detail::Timer& t) { return t.hwnd == hwnd; });
    std::erase_if(ts->posted, [&](const Msg& m) { return m.hwnd == hwnd; });
  }
  return true;
}

bool isWindow(HWND hwnd) {
  auto table = WindowTable::current();
  WindowInfo info;
  return table && table->find(hwnd, info);
}

HWND findWindow(const char* className, const char* title) {
  auto table = WindowTable::current();
  return table ? table->search(className, title) : 0;
}

std::vector<HWND> enumWindows() {
  auto table = WindowTable::current();
  return table ? table->list() : std::vector<HWND>{};
}

uint32_t windowThreadProcessId(HWND hwnd, uint32_t* processId) {
  auto table = WindowTable::current();
  WindowInfo info;
  if (!table || !table->find(hwnd, info)) {
    if (processId) *processId = 0;
    return 0;
  }
  if (processId) *processId = info.pid;
  return info.tid;
}

std::string windowText(HWND hwnd) {
  auto table = WindowTable::current();
  WindowInfo info;
  return table && table->find(hwnd, info) ? info.title : std::string();
}

std::string windowClassName(HWND hwnd) {
  auto table = WindowTable::current();
  WindowInfo info;
  return table && table->find(hwnd, info) ? info.className : std::string();
}

bool setWindowText(HWND hwnd, std::string_view title) {
  auto table = WindowTable::current();
  WindowInfo info;
  if (!table || !table->find(hwnd, info) || info.pid != static_cast<uint32_t>(::getpid())) return false;
  return table->setTitle(hwnd, title);
}

bool setProp(HWND hwnd, std::string_view name, int64_t value) {
  auto table = WindowTable::current();
  return table && table->setProperty(hwnd, name, value);
}

int64_t getProp(HWND hwnd, std::string_view name) {
  auto table = WindowTable::current();
  return table ? table->property(hwnd, name, false).value_or(0) : 0;
}

int64_t removeProp(HWND hwnd, std::string_view name) {
  auto table = WindowTable::current();
  return table ? table->property(hwnd, name, true).value_or(0) : 0;
}

HWND findWindowWithProp(std::string_view name) {
  auto table = WindowTable::current();
  if (!table) return 0;
  for (HWND hwnd : table->list()) {
    if (table->property(hwnd, name, false)) return hwnd;
  }
  return 0;
}

Result postMessage(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
  if (message == WM_COPYDATA) return Result::InvalidArgument;
  auto table = WindowTable::current();
  WindowInfo info;
  if (!table || !table->find(hwnd, info)) return Result::NotFound;
  return detail::postTo(info.tid, hwnd, message, wParam, lParam);
}

Result sendMessageTimeout(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t ms, int64_t* result) {
  if (result) *result = 0;
  auto table = WindowTable::current();
  WindowInfo info;
  if (!table || !table->find(hwnd, info)) return Result::NotFound;
  if (info.tid == ipc::detail::currentTid()) {
    WindowRecord w;
    if (!detail::findLocalWindow(hwnd, w)) return Result::NotFound;
    int64_t r = detail::callWindow(w, message, wParam, lParam, 0);
    if (result) *result = r;
    return Result::Ok;
  }
  return detail::sendAcross(info, message, wParam, lParam, ms, result);
}

Result sendMessage(HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam, int64_t* result) {
  return sendMessageTimeout(hwnd, message, wParam, lParam, ipc::INFINITE, result);
}

int64_t dispatchMessage(const Msg& msg) {
  WindowRecord w;
  if (msg.hwnd == 0 || !detail::findLocalWindow(msg.hwnd, w) || w.ownerTid != ipc::detail::currentTid()) return 0;
  return detail::callWindow(w, msg.message, msg.wParam, msg.lParam, msg.senderProcessId);
}

uint32_t messageSenderProcessId() { return detail::currentSender(); }

int64_t defWindowProc(HWND hwnd, uint32_t message, uint64_t, int64_t) {
  if (message == WM_CLOSE) destroyWindow(hwnd);
  return 0;
}

}  // namespace plat::message
