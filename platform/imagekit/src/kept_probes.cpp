#include "kept_probes.h"

#include <array>
#include <mutex>

namespace plat::imagekit::detail {

namespace {

struct Kept {
  plat::file::Identity id;
  uint32_t page = 0;
  Probe probe;
  bool used = false;
};

// A handful: a request probes one file at a time, a few pages of it.
constexpr size_t kKept = 8;
std::mutex keptLock;
std::array<Kept, kKept> kept;
size_t nextSlot = 0;

}  // namespace

bool keptProbe(const plat::file::Identity& id, uint32_t page, Probe& out) {
  std::lock_guard<std::mutex> hold(keptLock);
  for (const Kept& k : kept)
    if (k.used && k.page == page && k.id == id) {
      out = k.probe;
      return true;
    }
  return false;
}

void keepProbe(const plat::file::Identity& id, const timespec& readAt, uint32_t page, const Probe& probe) {
  if (!plat::file::settledAt(id, readAt)) return;
  std::lock_guard<std::mutex> hold(keptLock);
  kept[nextSlot] = {id, page, probe, true};
  nextSlot = (nextSlot + 1) % kKept;
}

}  // namespace plat::imagekit::detail
