#pragma once
// A full disk for the calls a test makes while a `FullDisk` lives: a file
// size limit on the process, so that a write past `bytes` of any file fails
// with EFBIG (which the file layer takes for a full disk) instead of
// raising SIGXFSZ.  The limit and the signal's handling are put back at
// the end.  It holds for every thread of the process: nothing else should
// be writing meanwhile.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace testkit {

class FullDisk {
 public:
  explicit FullDisk(uint64_t bytes) {
    ok_ = ::getrlimit(RLIMIT_FSIZE, &was_) == 0;
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    struct ::rlimit small = was_;
    small.rlim_cur = bytes;
    ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FullDisk() { end(); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // False when the limit could not be set.
  bool ok() const { return ok_; }
  // The disk has room again (before the end of the scope).
  void end() {
    if (ended_) return;
    ended_ = true;
    ::setrlimit(RLIMIT_FSIZE, &was_);
    ::signal(SIGXFSZ, oldSignal_);
  }

 private:
  struct ::rlimit was_ {};
  void (*oldSignal_)(int) = SIG_DFL;
  bool ok_ = false;
  bool ended_ = false;
};

}  // namespace testkit
