// The TIFF lock and the page merge.
#include <dispatcher/messages.h>
#include <faxtools/sheetkit_api.h>
#include <dispatcher/tiff_lock.h>

#include <plat/ui/message_box.h>

namespace dispatcher {

namespace mb = plat::ui::mb;

int32_t TiffLock::mutexCannotBeMade() const {
  messages_.show({"Message36"}, "MessageCaption13", mb::IconError);
  return 0;
}

// Gives the handle, or 0 once the lock timed out; only lockOrTell shows a box for that.
int32_t TiffLock::take(bool tellWhenHeld) const {
  net_.set();
  int32_t timeout = static_cast<int32_t>(timeoutMs_);
  const int32_t r = kit_.createObject(name_.c_str(), &timeout);
  // Released before either box is shown.
  net_.release();
  if (r == 0) return mutexCannotBeMade();
  if (r != IMG_LOCK_TIMEOUT) return r;
  if (tellWhenHeld) messages_.show({"Message77"}, "MessageCaption6", mb::IconInformation);
  return 0;
}

int32_t TiffLock::lock() const { return take(false); }

int32_t TiffLock::lockOrTell() const { return take(true); }

// One attempt with a timeout of 0; a failure of either kind gives 0 without a box.
int32_t TiffLock::tryLock() const {
  net_.set();
  int32_t timeout = 0;
  const int32_t r = kit_.createObject(name_.c_str(), &timeout);
  net_.release();
  return r > 0 ? r : 0;
}

// Tries until the result is something other than a timeout, with no limit on the number of rounds;
// net_ stays set throughout.
int32_t TiffLock::wait() const {
  net_.set();
  int32_t r = IMG_LOCK_TIMEOUT;
  while (r == IMG_LOCK_TIMEOUT) {
    int32_t timeout = kLockTryMs;
    r = kit_.createObject(name_.c_str(), &timeout);
  }
  net_.release();
  return r == 0 ? mutexCannotBeMade() : r;
}

void TiffLock::unlock(int32_t handle) const {
  net_.set();
  if (kit_.releaseObject(&handle) != 1) messages_.show({"Message38"}, "MessageCaption13", mb::IconError);
  net_.release();
}

// True means failure, already told to the user. The state carries on between calls:
// prepareCommandLineDocument merges the target and then the fitted pages into one file with the
// same state, so a new output file needs a fresh one.
bool mergeTiff(const SheetKitApi& kit, const Messages& messages, const std::string& source,
               const std::string& target, MergeState& state) {
  if (kit.tiffMerge(source.c_str(), target.c_str(), &state.linkOffset, &state.pageCounter) == IMG_OK) return false;
  messages.show({"Message17"}, "MessageCaption6", mb::IconError);
  return true;
}

}  // namespace dispatcher
