#pragma once
// A few results worked out from files, each kept with the identity of the
// file state it came from, so that a later reader of the same state takes
// the result instead of reading the file again.  A result is kept only when
// it was read after the file had settled (file_identity.h); a new result
// for a file replaces the one kept for it, and the oldest goes when the
// room is full.  Safe to use from several threads.
#include <plat/file_identity.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace plat::file {

template <class Result>
class KeptByIdentity {
 public:
  explicit KeptByIdentity(size_t room) : room_(room) {}

  std::optional<Result> find(const Identity& id) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Kept& k : kept_)
      if (k.id == id) return k.result;
    return std::nullopt;
  }

  // Keeps `result`, read from the file state `id` at `readAt` (real time).
  void keep(const Identity& id, Result result, const timespec& readAt) {
    if (!settledAt(id, readAt)) return;
    std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(kept_, [&](const Kept& k) { return k.id.device == id.device && k.id.inode == id.inode; });
    if (kept_.size() >= room_) kept_.erase(kept_.begin());
    kept_.push_back({id, std::move(result)});
  }

 private:
  struct Kept {
    Identity id;
    Result result;
  };
  const size_t room_;
  mutable std::mutex lock_;
  std::vector<Kept> kept_;  // the latest last
};

}  // namespace plat::file
