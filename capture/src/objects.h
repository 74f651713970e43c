#pragma once
// The process's table of objects that the job record names by 32-bit ids:
// files, file mappings, mapped views, semaphores, processes and the
// spooler's printer handles.  Id 0 is none; ids are never reused within a
// process, so a stale id finds nothing.
#include <plat/file.h>
#include <plat/ipc.h>
#include <plat/process.h>

#include <cstdint>
#include <memory>

namespace capture {

struct Object {
  virtual ~Object() = default;
};

template <class T>
struct Held : Object {
  T value;
};

// Puts an object into the table; its id.
uint32_t holdObject(std::unique_ptr<Object> object);
// The object of an id, or null.
Object* findObject(uint32_t id);
// Removes (and destroys) the object of an id; false when there was none.
bool dropObject(uint32_t id);

template <class T>
uint32_t hold(T&& value) {
  auto h = std::make_unique<Held<std::decay_t<T>>>();
  h->value = std::forward<T>(value);
  return holdObject(std::move(h));
}

template <class T>
T* find(uint32_t id) {
  auto* h = dynamic_cast<Held<T>*>(findObject(id));
  return h ? &h->value : nullptr;
}

// A raw pointer kept under an id (the spooler's printer handle, a module).
struct Pointer {
  void* p = nullptr;
};

}  // namespace capture
