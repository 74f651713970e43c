#pragma once
// A raster stream read in large blocks. The CUPS raster library asks for its
// input a few hundred bytes (a line) at a time; a system call for each would
// cost more than the page's copy, so one read takes what the pipe holds and
// the library's requests are served from that block.  Header-only: the
// filters that use it link nothing else of the spooler.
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

  static ssize_t readSome(int fd, unsigned char* buf, size_t n) {
    for (;;) {
      const ssize_t got = ::read(fd, buf, n);
      if (got >= 0 || errno != EINTR) return got;
    }
  }
  // The read callback of cupsRasterOpenIO; ctx is the BlockInput.
  static ssize_t read(void* ctx, unsigned char* buf, size_t n) {
    auto& in = *static_cast<BlockInput*>(ctx);
    if (in.at == in.end) {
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
