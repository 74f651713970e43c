#pragma once
// The objects behind the handles of <plat/ipc.h>.  A named object is a file
// in the runtime folder whose first page holds a header and the object's
// state; every process that holds a handle keeps the file open with a shared
// open-file-description lock.  The last closer (the one that can turn its
// lock exclusive) removes the file; a file that nobody locks any more (its
// holders crashed) counts as absent.  Each process maps an object once and
// shares the mapping between all its handles.
#include <plat/ipc.h>

#include "futex.h"
#include "runtime.h"

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat::ipc::detail {

enum class Kind : uint32_t { Mutex = 1, Event = 2, Semaphore = 3, Mapping = 4, Process = 5 };

inline constexpr uint32_t kObjectMagic = 0x4f564e4eu;  // "NNVO"
inline constexpr size_t kStateOffset = 512;            // where the state starts in the first page

struct ObjectHeader {
  uint32_t magic;
  uint32_t kind;
  uint64_t dataSize;  // mappings: bytes of data after the first page
  uint32_t nameLength;
  char name[268];
};
static_assert(sizeof(ObjectHeader) <= kStateOffset);

// The first page of an object: mapped, and for named objects the open file
// with its lock.  Closing it (the destructor) removes the name when this was
// its last holder anywhere.
class Segment {
 public:
  ~Segment();
  // Removes the name when this process is its last holder anywhere; the
  // segment stays mapped and open (the destructor's check, for a segment
  // that lives until the process ends).  At the end of the process
  // `letGoFirst` drops its own hold first, so that of two holders ending at
  // once the second finds the name free and removes it.
  void removeNameIfLastHolder(bool letGoFirst = false);
  void* page = nullptr;  // the first page
  size_t pageBytes = 0;
  int fd = -1;       // the object's file (named) or memfd (unnamed)
  std::string path;  // "" for unnamed objects
  dev_t dev = 0;
  ino_t ino = 0;

  ObjectHeader* header() const { return static_cast<ObjectHeader*>(page); }
  template <class T>
  T* state() const {
    return reinterpret_cast<T*>(static_cast<char*>(page) + kStateOffset);
  }
};

// A waitable object.  Waits go: prepare() every object (a snapshot of what to
// sleep on), tryAcquire() them, sleep on the snapshots when none was taken.
class Object {
 public:
  virtual ~Object() = default;
  virtual Kind kind() const = 0;
  // The word to sleep on and its value now.  `start` is the value at the
  // first pass of the wait (pulses after it count).
  virtual FutexWait prepare() = 0;
  // 0: not available; 1: taken; 2: taken, abandoned by its last owner.
  // `slept`: the wait has slept at least once.
  virtual int tryAcquire(uint32_t start, bool slept) = 0;
  // Gives back what tryAcquire took (a wait for all that could not finish).
  virtual void undo() = 0;
  // A descriptor that becomes readable when the object is signalled, for
  // objects that have no word to sleep on (processes); -1 otherwise.
  virtual int pollFd() const { return -1; }
  // After a wake through this object's word that did not take it: pass the
  // wake on to the next sleeper.
  virtual void passWake() {}
};

enum class OpenMode { Create, CreateNew, Open };

// Creates or opens the segment of a named object (an empty name: an
// unnamed one).  `init` fills the state of a new object; `dataSize` is the
// size of a mapping's data.  For an object that this process has open
// already, `cached` returns the live object and `out` stays empty.
struct SegmentRequest {
  Space space = Space::Objects;
  std::string_view name;
  Kind kind;
  OpenMode mode;
  uint64_t dataSize = 0;
  std::function<void(Segment&)> init;
};
Result openSegment(const SegmentRequest& req, std::shared_ptr<Segment>& out, bool* created,
                   std::shared_ptr<void>* cached);

// The per-process table of open named objects, keyed by file identity.
std::shared_ptr<void> findCached(dev_t dev, ino_t ino);
void addCached(dev_t dev, ino_t ino, const std::shared_ptr<void>& object);

// Makes a process-shared robust mutex in shared memory (a holder that dies
// leaves it to the next locker, who is told so).
void initRobustMutex(pthread_mutex_t* m);
// Locks such a mutex, taking it over from a holder that died.
void lockRobust(pthread_mutex_t* m);

// Records errno for lastError() and returns SystemError.
Result systemError();

// Name checks: strips "Global\" and "Local\"; InvalidArgument when too long.
Result normaliseName(std::string_view name, std::string_view& out);

}  // namespace plat::ipc::detail
