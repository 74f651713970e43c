// Mutex, Event and Semaphore handles.
#include "sync.h"
#include "wait_access.h"

namespace plat::ipc {
namespace {

using detail::Kind;
using detail::OpenMode;
using detail::SegmentRequest;

// Closes out before the attempt, so a failed call leaves an invalid handle and not the old object.
// The created pointer may be null.
template <class T, class H>
Result openInto(const SegmentRequest& req, H& out, bool* created) {
  out.close();
  std::shared_ptr<T> object;
  Result r = detail::openObject(req, object, created);
  if (r == Result::Ok) WaitAccess::set(out, object);
  return r;
}

// The cast is unchecked: it holds because openInto fills each handle class with its own object
// type, and callers test valid() or a successful open first.
template <class T>
T* objectOf(const Waitable& w) {
  return static_cast<T*>(WaitAccess::get(w).get());
}

// Both handles then share one object, so a change made through one shows in the other. An invalid
// source leaves out as it was.
template <class H>
Result duplicateInto(const Waitable& from, H& out) {
  if (!from.valid()) return Result::InvalidArgument;
  WaitAccess::set(out, WaitAccess::get(from));
  return Result::Ok;
}

// The request keeps a view of the name, so the caller's text must live until the object is opened.
SegmentRequest request(std::string_view name, Kind kind, OpenMode mode) {
  SegmentRequest req;
  req.name = name;
  req.kind = kind;
  req.mode = mode;
  return req;
}

}  // namespace

// ---- Mutex

static Result makeMutex(std::string_view name, bool initialOwner, OpenMode mode, Mutex& out, bool* created) {
  SegmentRequest req = request(name, Kind::Mutex, mode);
  // Runs for a new object alone; an existing mutex keeps its state.
  req.init = [](detail::Segment& seg) { detail::MutexObject::init(seg); };
  // Kept locally because the ownership step below needs the answer even when the caller passes no
  // created pointer.
  bool isNew = false;
  Result r = openInto<detail::MutexObject>(req, out, &isNew);
  if (created) *created = isNew;
  // Initial ownership applies only to a mutex made by this call. If two processes both ask for it,
  // the second gets Ok with created false, and must wait for the mutex in the usual way.
  if (r == Result::Ok && isNew && initialOwner) objectOf<detail::MutexObject>(out)->tryAcquire(0, false);
  return r;
}

Result Mutex::create(std::string_view name, bool initialOwner, Mutex& out, bool* created) {
  return makeMutex(name, initialOwner, OpenMode::Create, out, created);
}

Result Mutex::createNew(std::string_view name, bool initialOwner, Mutex& out) {
  return makeMutex(name, initialOwner, OpenMode::CreateNew, out, nullptr);
}

// Does not create, so there is no init: an unused name gives NotFound and an empty one
// InvalidArgument.
Result Mutex::open(std::string_view name, Mutex& out) {
  return openInto<detail::MutexObject>(request(name, Kind::Mutex, OpenMode::Open), out, nullptr);
}

Result Mutex::release() {
  if (!valid()) return Result::InvalidArgument;
  return objectOf<detail::MutexObject>(*this)->release();
}

Result Mutex::duplicate(Mutex& out) const { return duplicateInto(*this, out); }

// ---- Event

static Result makeEvent(std::string_view name, Event::Reset reset, bool initiallySet, OpenMode mode, Event& out,
                        bool* created) {
  SegmentRequest req = request(name, Kind::Event, mode);
  bool manual = reset == Event::Reset::Manual;
  req.init = [=](detail::Segment& seg) { detail::EventObject::init(seg, manual, initiallySet); };
  return openInto<detail::EventObject>(req, out, created);
}

// An event that exists already keeps its own reset mode and state; the reset and initiallySet
// arguments then have no effect.
Result Event::create(std::string_view name, Reset reset, bool initiallySet, Event& out, bool* created) {
  return makeEvent(name, reset, initiallySet, OpenMode::Create, out, created);
}

Result Event::createNew(std::string_view name, Reset reset, bool initiallySet, Event& out) {
  return makeEvent(name, reset, initiallySet, OpenMode::CreateNew, out, nullptr);
}

Result Event::open(std::string_view name, Event& out) {
  return openInto<detail::EventObject>(request(name, Kind::Event, OpenMode::Open), out, nullptr);
}

Result Event::set() {
  if (!valid()) return Result::InvalidArgument;
  objectOf<detail::EventObject>(*this)->set();
  return Result::Ok;
}

// An invalid handle counts as having no sleepers rather than as an error.
uint32_t Event::sleepers() const { return valid() ? objectOf<detail::EventObject>(*this)->sleepers() : 0; }

Result Event::reset() {
  if (!valid()) return Result::InvalidArgument;
  objectOf<detail::EventObject>(*this)->reset();
  return Result::Ok;
}

Result Event::pulse() {
  if (!valid()) return Result::InvalidArgument;
  objectOf<detail::EventObject>(*this)->pulse();
  return Result::Ok;
}

Result Event::duplicate(Event& out) const { return duplicateInto(*this, out); }

// ---- Semaphore

static Result makeSemaphore(std::string_view name, int32_t initial, int32_t maximum, OpenMode mode,
                            Semaphore& out, bool* created) {
  // Tested before openInto, so a refused call leaves out untouched. Initial 0 of maximum 1 passes;
  // 3 of 2 does not.
  if (maximum <= 0 || initial < 0 || initial > maximum) return Result::InvalidArgument;
  SegmentRequest req = request(name, Kind::Semaphore, mode);
  req.init = [=](detail::Segment& seg) { detail::SemaphoreObject::init(seg, initial, maximum); };
  return openInto<detail::SemaphoreObject>(req, out, created);
}

Result Semaphore::create(std::string_view name, int32_t initial, int32_t maximum, Semaphore& out, bool* created) {
  return makeSemaphore(name, initial, maximum, OpenMode::Create, out, created);
}

// Needs no created pointer: Ok already means that the semaphore is new, and a name in use gives
// AlreadyExists.
Result Semaphore::createNew(std::string_view name, int32_t initial, int32_t maximum, Semaphore& out) {
  return makeSemaphore(name, initial, maximum, OpenMode::CreateNew, out, nullptr);
}

Result Semaphore::open(std::string_view name, Semaphore& out) {
  return openInto<detail::SemaphoreObject>(request(name, Kind::Semaphore, OpenMode::Open), out, nullptr);
}

Result Semaphore::release(int32_t count, int32_t* previous) {
  if (!valid()) return Result::InvalidArgument;
  return objectOf<detail::SemaphoreObject>(*this)->release(count, previous);
}

Result Semaphore::duplicate(Semaphore& out) const { return duplicateInto(*this, out); }

}  // namespace plat::ipc
