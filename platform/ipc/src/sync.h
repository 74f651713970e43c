#pragma once
// The state of mutexes, events and semaphores in their object page, and the
// objects that wait on them.
#include "object.h"

#include <pthread.h>

namespace plat::ipc::detail {

// A mutex's ownership is a robust process-shared pthread mutex (the token)
// that the owner thread holds: when the owner ends, the kernel marks the
// token's word "owner died" and wakes a sleeper, which then takes it as
// abandoned.  Recursion is counted beside it by the owner.
struct MutexState {
  pthread_mutex_t token;
  uint32_t ownerTid;
  uint32_t recursion;
};

struct EventState {
  CountedWord seq;  // changes whenever waiters should look again
  std::atomic<uint32_t> signalled;
  uint32_t manual;
  std::atomic<uint32_t> pulseSeq;     // seq value of the last pulse
  std::atomic<uint32_t> pulseTokens;  // auto-reset pulse: 1 until one waiter took it
};

struct SemaphoreState {
  CountedWord seq;
  std::atomic<int32_t> count;
  int32_t maximum;
};

class SegmentObject : public Object {
 public:
  explicit SegmentObject(std::shared_ptr<Segment> seg) : segment_(std::move(seg)) {}
  const std::shared_ptr<Segment>& segment() const { return segment_; }

 protected:
  std::shared_ptr<Segment> segment_;
};

class MutexObject : public SegmentObject {
 public:
  using SegmentObject::SegmentObject;
  ~MutexObject() override;
  Kind kind() const override { return Kind::Mutex; }
  FutexWait prepare() override;
  int tryAcquire(uint32_t start, bool slept) override;
  void undo() override { release(); }
  void passWake() override;
  Result release();
  static void init(Segment& seg);

 private:
  MutexState* state() const { return segment_->state<MutexState>(); }
  std::atomic<uint32_t>* word() const;
};

class EventObject : public SegmentObject {
 public:
  using SegmentObject::SegmentObject;
  Kind kind() const override { return Kind::Event; }
  FutexWait prepare() override;
  int tryAcquire(uint32_t start, bool slept) override;
  void undo() override;
  void set();
  void reset();
  void pulse();
  bool isSet() const;
  uint32_t sleepers() const { return state()->seq.sleepers.load(std::memory_order_acquire); }
  static void init(Segment& seg, bool manual, bool initiallySet);

 private:
  EventState* state() const { return segment_->state<EventState>(); }
};

class SemaphoreObject : public SegmentObject {
 public:
  using SegmentObject::SegmentObject;
  Kind kind() const override { return Kind::Semaphore; }
  FutexWait prepare() override;
  int tryAcquire(uint32_t start, bool slept) override;
  void undo() override { release(1, nullptr); }
  Result release(int32_t count, int32_t* previous);
  static void init(Segment& seg, int32_t initial, int32_t maximum);

 private:
  SemaphoreState* state() const { return segment_->state<SemaphoreState>(); }
};

// Opens or creates a named (or unnamed) object of type T.
template <class T>
Result openObject(const SegmentRequest& req, std::shared_ptr<T>& out, bool* created) {
  std::shared_ptr<Segment> seg;
  std::shared_ptr<void> cached;
  Result r = openSegment(req, seg, created, &cached);
  if (r != Result::Ok) return r;
  if (cached) {
    out = std::static_pointer_cast<T>(cached);
    return r;
  }
  auto object = std::make_shared<T>(seg);
  if (!seg->path.empty()) addCached(seg->dev, seg->ino, object);
  out = std::move(object);
  return r;
}

// A new unnamed manual-reset event (thread handles use one).
std::shared_ptr<EventObject> makeUnnamedEvent(bool manual);

}  // namespace plat::ipc::detail
