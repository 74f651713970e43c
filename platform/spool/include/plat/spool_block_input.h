#pragma once
// A raster stream read in large blocks. The CUPS raster library asks for its
// input a few hundred bytes (a line) at a time; a system call for each would
// cost more than the page's copy, so one read takes what the pipe holds and
// the library's requests are served from that block.
//
// The rasteriser writes its pages the same way, a line per write().  A
// reader blocked on an empty pipe is woken by every one of them (some
// 3,300 a page at 300 dpi), and each wake-up costs the writer and the
// reader more than the line's bytes.  So on a pipe the reader, once the
// first bytes of a burst are there, lets the writer go on for moments
// (from 200 microseconds, longer while it keeps writing) while the pipe
// keeps filling, and reads when a quarter
// of the block is there, when the writer pauses (it renders its next page)
// or when it has ended.  Header-only: the filters that use it link nothing
// else of the spooler.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace plat::spool {

struct BlockInput {
  int fd = 0;
  std::vector<unsigned char> block = std::vector<unsigned char>(size_t(1) << 20);
  size_t at = 0, end = 0;
  int isPipe = -1;  // -1 until the first read asks

  static ssize_t readSome(int fd, unsigned char* buf, size_t n) {
    for (;;) {
      const ssize_t got = ::read(fd, buf, n);
      if (got >= 0 || errno != EINTR) return got;
    }
  }
  // Bytes waiting in the pipe, or -1.
  static int waiting(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
  }
  // Waits until `want` bytes are in the pipe, the writer has paused or
  // ended, or a few milliseconds have gone by since the first bytes came.
  static void awaitBurst(int fd, int want) {
    int before = waiting(fd);
    if (before < 0 || before >= want) return;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0)
      if (errno != EINTR) return;
    if (p.revents & (POLLHUP | POLLERR)) return;
    // Moments of 200 microseconds at first, twice as long each time the
    // writer went on writing (up to 1.6 ms): a quarter of the block takes
    // it 3 ms or so, and each wake-up takes a processor from it, which on
    // one processor is the writer's own.  At most 6.4 ms in all.
    constexpr long kFirstMoment = 200'000, kLongestMoment = 1'600'000, kMostWaited = 6'400'000;
    for (long moment = kFirstMoment, waited = 0; waited < kMostWaited;
         waited += moment, moment = std::min(2 * moment, kLongestMoment)) {
      before = waiting(fd);
      if (before < 0 || before >= want) return;
      timespec pause{0, moment};
      ::nanosleep(&pause, nullptr);
      const int after = waiting(fd);
      if (after <= before) return;
    }
  }
  // The read callback of cupsRasterOpenIO; ctx is the BlockInput.
  static ssize_t read(void* ctx, unsigned char* buf, size_t n) {
    auto& in = *static_cast<BlockInput*>(ctx);
    if (in.at == in.end) {
      if (in.isPipe < 0) {
        struct stat st{};
        in.isPipe = ::fstat(in.fd, &st) == 0 && S_ISFIFO(st.st_mode);
      }
      if (in.isPipe) awaitBurst(in.fd, int(in.block.size() / 4));
      // A request as large as the block goes straight to the caller's memory.
      if (n >= in.block.size()) return readSome(in.fd, buf, n);
      const ssize_t got = readSome(in.fd, in.block.data(), in.block.size());
      if (got <= 0) return got;
      in.at = 0;
      in.end = size_t(got);
    }
    const size_t give = std::min(n, in.end - in.at);
    std::memcpy(buf, in.block.data() + in.at, give);
    in.at += give;
    return ssize_t(give);
  }
};

}  // namespace plat::spool
