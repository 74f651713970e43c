#pragma once
// The TIFF lock: the named mutex ("OBJECT NAME") that every reader and
// writer of the document TIFF holds, taken and released between Ledger's
// MfpSetNetwork and MfpReleaseNetwork; and the page merge that joins TIFF
// files under it.
#include <cstdint>
#include <string>

namespace dispatcher {

struct SheetKitApi;
struct NetworkApi;
class Messages;

// A try of the waiting lock waits this long inside the mutex wait, so a
// freed lock is taken at once and a held one costs no busy loop.
inline constexpr int32_t kLockTryMs = 100;

class TiffLock {
 public:
  TiffLock(const SheetKitApi& kit, const NetworkApi& net, const Messages& messages, std::string name,
           uint32_t timeoutMs)
      : kit_(kit), net_(net), messages_(messages), name_(std::move(name)), timeoutMs_(timeoutMs) {}

  // LockTiffFile: the handle, or 0 after the time-out (silent) or when the
  // mutex cannot be made (Message36).
  int32_t lock() const;
  // The lock for a command the user gave: as lock(), and after the time-out
  // the user is told (Message77) that the pages are in use and nothing was
  // done.
  int32_t lockOrTell() const;
  // The lock without waiting (time-out 0): the handle, or 0 when it is
  // held elsewhere or cannot be made, silently.
  int32_t tryLock() const;
  // WaitTiffLock: waits until the lock is free, in tries of kLockTryMs;
  // gives up with Message36 (0) when the mutex cannot be made.
  int32_t wait() const;
  // UnlockTiffFile: releases and closes; Message38 when that fails.
  void unlock(int32_t handle) const;

 private:
  int32_t mutexCannotBeMade() const;
  int32_t take(bool tellWhenHeld) const;
  const SheetKitApi& kit_;
  const NetworkApi& net_;
  const Messages& messages_;
  std::string name_;
  uint32_t timeoutMs_;
};

// The state of appends into one target: the link offset and the page
// counter, both 0 before the first append (which makes the target anew).
struct MergeState {
  int32_t linkOffset = 0;
  int32_t pageCounter = 0;
};
// MergeCoverSheet: appends the source's pages to the target; false on
// success, true on failure (after Message17 under MessageCaption6).
bool mergeTiff(const SheetKitApi& kit, const Messages& messages, const std::string& source,
               const std::string& target, MergeState& state);

}  // namespace dispatcher
