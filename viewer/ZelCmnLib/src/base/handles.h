#pragma once
// The 32-bit handles the library hands out for files, file mappings and
// processes (HANDLE of zelcmn/win32.h): ids of one process-wide table.  Id 0
// is none; ids are not reused within a process, so a stale id finds nothing.
#include <cstdint>
#include <memory>
#include <utility>

namespace zel::handles {

struct Object {
  virtual ~Object() = default;
};

template <class T>
struct Held : Object {
  explicit Held(T v) : value(std::move(v)) {}
  T value;
};

uint32_t put(std::unique_ptr<Object> object);
Object* find(uint32_t id);
// Closes the handle (destroying its object); false when there was none.
bool close(uint32_t id);

template <class T>
uint32_t hold(T value) {
  return put(std::make_unique<Held<T>>(std::move(value)));
}

template <class T>
T* get(uint32_t id) {
  auto* h = dynamic_cast<Held<T>*>(find(id));
  return h ? &h->value : nullptr;
}

}  // namespace zel::handles
