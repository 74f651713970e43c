#include "kept_probes.h"

#include <array>
#include <mutex>

namespace plat::imagekit::detail {

namespace {

struct Kept {
  plat::file::Identity id;
  uint32_t page = 0;
  Probe probe;
  std::shared_ptr<const std::vector<uint64_t>> directories;
  bool used = false;
};

// A handful: a request probes one file at a time, a few pages of it.
constexpr size_t kKept = 8;
std::mutex keptLock;
std::array<Kept, kKept> kept;
size_t nextSlot = 0;

// The page a TIFF probe reads for `page`: 0 and pages past the last are
// read as the first and the last page, so one kept probe answers for all
// of them (every probe of the file counts its pages).
uint32_t pageRead(uint32_t page, uint32_t pages) {
  if (pages == 0) return page;
  return page == 0 ? 1 : page > pages ? pages : page;
}

}  // namespace

bool keptProbe(const plat::file::Identity& id, uint32_t page, Probe& out) {
  std::lock_guard<std::mutex> hold(keptLock);
  for (const Kept& k : kept)
    if (k.used && k.page == pageRead(page, k.probe.pages) && k.id == id) {
      out = k.probe;
      return true;
    }
  return false;
}

TiffChain keptChain(const plat::file::Identity& id) {
  std::lock_guard<std::mutex> hold(keptLock);
  TiffChain chain;
  for (const Kept& k : kept)
    if (k.used && k.id == id) {
      chain.pages = k.probe.pages;
      if (k.directories) chain.directories = k.directories;
    }
  return chain;
}

void keepProbe(const plat::file::Identity& id, const timespec& readAt, uint32_t page, const Probe& probe,
               std::shared_ptr<const std::vector<uint64_t>> directories) {
  if (!plat::file::settledAt(id, readAt)) return;
  std::lock_guard<std::mutex> hold(keptLock);
  for (const Kept& k : kept)
    if (!directories && k.used && k.id == id) directories = k.directories;
  kept[nextSlot] = {id, pageRead(page, probe.pages), probe, std::move(directories), true};
  nextSlot = (nextSlot + 1) % kKept;
}

}  // namespace plat::imagekit::detail
