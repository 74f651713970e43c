#pragma once
// Named kernel objects shared between processes: file mappings (shared
// memory, and mappings of real files), mutexes, events and semaphores, and
// the waits on them.
//
// Lifetime is that of Win32: a name exists while any handle
// to it is open in any process, and disappears with the last close, also
// when the last holder crashed.  Names live in a namespace of the current
// suite root (two suite roots never share an object) and are reachable by
// the owning user only.  Names are case-sensitive; a "Global\" or "Local\"
// prefix is accepted and ignored.  Mutexes, events, semaphores and mappings
// share one namespace: opening a name as another kind fails with WrongType.
//
// Handles are move-only RAII objects; closing (or destroying) a handle is
// CloseHandle.  An empty name makes an unnamed object, shared only through
// its handle (and its copies, see duplicate()).
#include <plat/export.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace plat::ipc {

namespace detail {
class Object;
class MappingCore;
}  // namespace detail

// Time-outs in milliseconds, and the codes of WaitForSingleObject.
inline constexpr uint32_t INFINITE = 0xFFFFFFFFu;
inline constexpr uint32_t WAIT_OBJECT_0 = 0x00000000u;
inline constexpr uint32_t WAIT_ABANDONED_0 = 0x00000080u;
inline constexpr uint32_t WAIT_TIMEOUT = 0x00000102u;
inline constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;
// The most handles one wait takes (as on Win32).
inline constexpr size_t MAXIMUM_WAIT_OBJECTS = 64;

// Results of the cross-process layer (ipc, process, message, service).
enum class Result {
  Ok = 0,
  AlreadyExists,    // createNew on a taken name (create opens it instead)
  NotFound,         // no object, program, thread, window or service of that name or id
  WrongType,        // the name belongs to an object of another kind
  InvalidArgument,  // bad name, size, count or handle
  NotOwner,         // release of a mutex the calling thread does not own
  LimitExceeded,    // a semaphore's maximum count, or a queue or table that is full
  Timeout,          // a send or control request that was not answered in time
  Gone,             // the peer (process, thread, window) ended
  AccessDenied,     // the runtime folder or a file is not ours
  SystemError,      // an unexpected failure of the system; lastError() has errno
};

// Text of a result, for logs.
PLAT_EXPORT const char* describe(Result r);

// The errno of the calling thread's last SystemError.
PLAT_EXPORT int lastError();

// The outcome of a wait: which object (index in the list, 0 for one object)
// and how.  code() gives Win32's value.
struct WaitResult {
  enum Status { Signalled, Abandoned, Timeout, Failed };
  Status status = Failed;
  uint32_t index = 0;

  bool signalled() const { return status == Signalled || status == Abandoned; }
  uint32_t code() const {
    switch (status) {
      case Signalled: return WAIT_OBJECT_0 + index;
      case Abandoned: return WAIT_ABANDONED_0 + index;
      case Timeout: return WAIT_TIMEOUT;
      default: return WAIT_FAILED;
    }
  }
};

// Anything a thread can wait on: mutexes, events, semaphores, processes,
// threads.
class PLAT_EXPORT Waitable {
 public:
  Waitable();
  ~Waitable();
  Waitable(Waitable&&) noexcept;
  Waitable& operator=(Waitable&&) noexcept;
  Waitable(const Waitable&) = delete;
  Waitable& operator=(const Waitable&) = delete;

  bool valid() const { return object_ != nullptr; }
  explicit operator bool() const { return valid(); }
  // CloseHandle.
  void close();

 protected:
  friend struct WaitAccess;
  std::shared_ptr<detail::Object> object_;
};

// WaitForSingleObject.
PLAT_EXPORT WaitResult wait(const Waitable& object, uint32_t milliseconds = INFINITE);
// WaitForMultipleObjects: the first signalled object (lowest index wins), or
// all of them at once.  More than MAXIMUM_WAIT_OBJECTS handles, none, or an
// invalid one fail.
PLAT_EXPORT WaitResult waitAny(std::span<const Waitable* const> objects, uint32_t milliseconds = INFINITE);
PLAT_EXPORT WaitResult waitAll(std::span<const Waitable* const> objects, uint32_t milliseconds = INFINITE);
inline WaitResult waitAny(std::initializer_list<const Waitable*> objects, uint32_t ms = INFINITE) {
  return waitAny(std::span<const Waitable* const>(objects.begin(), objects.size()), ms);
}
inline WaitResult waitAll(std::initializer_list<const Waitable*> objects, uint32_t ms = INFINITE) {
  return waitAll(std::span<const Waitable* const>(objects.begin(), objects.size()), ms);
}

// A mutex: recursive for its owner thread.  When the owner thread ends
// without releasing it, the mutex is abandoned: the next waiter acquires it
// and the wait says Abandoned.
class PLAT_EXPORT Mutex : public Waitable {
 public:
  // CreateMutex: creates the mutex or opens an existing one (`created`
  // tells which; `initialOwner` only applies to a new one).
  static Result create(std::string_view name, bool initialOwner, Mutex& out, bool* created = nullptr);
  // Fails with AlreadyExists when the name is taken.
  static Result createNew(std::string_view name, bool initialOwner, Mutex& out);
  static Result open(std::string_view name, Mutex& out);

  // ReleaseMutex: one level of the owner's recursion.
  Result release();
  Result duplicate(Mutex& out) const;
};

// An event, manual-reset (stays set until reset) or auto-reset (a wait that
// is satisfied resets it; exactly one waiter wakes per set).
class PLAT_EXPORT Event : public Waitable {
 public:
  enum class Reset { Manual, Auto };
  static Result create(std::string_view name, Reset reset, bool initiallySet, Event& out, bool* created = nullptr);
  static Result createNew(std::string_view name, Reset reset, bool initiallySet, Event& out);
  static Result open(std::string_view name, Event& out);

  Result set();
  Result reset();
  // PulseEvent: releases the threads waiting at this moment (one of them for
  // an auto-reset event) and leaves the event reset.
  Result pulse();
  Result duplicate(Event& out) const;
  // Threads asleep in a wait on the event, or about to sleep there (a set
  // from now on wakes them): for tests that must know a thread waits.
  uint32_t sleepers() const;
};

// A counting semaphore with a maximum.
class PLAT_EXPORT Semaphore : public Waitable {
 public:
  static Result create(std::string_view name, int32_t initialCount, int32_t maximumCount, Semaphore& out,
                       bool* created = nullptr);
  static Result createNew(std::string_view name, int32_t initialCount, int32_t maximumCount, Semaphore& out);
  static Result open(std::string_view name, Semaphore& out);

  // ReleaseSemaphore: LimitExceeded (and no change) when the count would
  // pass the maximum.
  Result release(int32_t count = 1, int32_t* previousCount = nullptr);
  Result duplicate(Semaphore& out) const;
};

// A mapped view of a file mapping; unmapped on destruction.  The view keeps
// its mapping alive, as on Win32.
class PLAT_EXPORT MappedView {
 public:
  MappedView();
  ~MappedView();
  MappedView(MappedView&&) noexcept;
  MappedView& operator=(MappedView&&) noexcept;
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;

  bool valid() const { return data_ != nullptr; }
  explicit operator bool() const { return valid(); }
  uint8_t* data() const { return static_cast<uint8_t*>(data_); }
  size_t size() const { return size_; }
  // FlushViewOfFile: writes a file-backed view to its file.
  Result flush();
  void unmap();

 private:
  friend class FileMapping;
  void* base_ = nullptr;  // page-aligned start of the mmap
  size_t baseSize_ = 0;
  void* data_ = nullptr;
  size_t size_ = 0;
  std::shared_ptr<detail::MappingCore> core_;
};

// A file mapping: named shared memory of a given size, or a mapping of a
// real file.
class PLAT_EXPORT FileMapping {
 public:
  FileMapping();
  ~FileMapping();
  FileMapping(FileMapping&&) noexcept;
  FileMapping& operator=(FileMapping&&) noexcept;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // CreateFileMapping on the paging file: `size` bytes, zero-filled.  An
  // existing mapping is opened with its own size (`created` tells which).
  static Result create(std::string_view name, uint64_t size, FileMapping& out, bool* created = nullptr);
  static Result createNew(std::string_view name, uint64_t size, FileMapping& out);
  // OpenFileMapping.
  static Result open(std::string_view name, FileMapping& out);
  // A mapping of a real file (unnamed).  `size` 0 maps the file as it is; a
  // larger size sets the file's end there first.  To grow a mapped file, set
  // its end (or ask a larger size) and map again.
  static Result openFile(const std::string& path, uint64_t size, bool writable, FileMapping& out);
  // A writable mapping of a file that another process named: only a regular
  // file reached without a symbolic link at its end, of exactly `size`
  // bytes (InvalidArgument otherwise).
  static Result openNamedFile(const std::string& path, uint64_t size, FileMapping& out);

  bool valid() const { return core_ != nullptr; }
  explicit operator bool() const { return valid(); }
  uint64_t size() const;
  // MapViewOfFile: `length` 0 maps from `offset` to the end; `offset` must be
  // a multiple of the page size.
  Result map(MappedView& out, uint64_t offset = 0, size_t length = 0) const;
  void close();

 private:
  std::shared_ptr<detail::MappingCore> core_;
};

// The size of a memory page (the granularity of view offsets).
PLAT_EXPORT size_t pageSize();

}  // namespace plat::ipc

// Removes the runtime folder of the current suite root and every name in it,
// for when the suite root itself is removed.  Looked up by name by the test
// kit, hence a plain C entry.
NV_ENTRY void NvIpcRemoveRuntimeFolder();
