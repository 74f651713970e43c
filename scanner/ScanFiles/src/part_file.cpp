#include "writers.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scanfiles {

bool ColourMap::rampOf(uint8_t bits, bool rising) const {
  if (bits > 8) return false;
  const unsigned n = 1u << bits;
  if (count != n) return false;
  for (unsigned k = 0; k < n; ++k) {
    const unsigned level = (rising ? k : n - 1 - k) * 255 / (n - 1);
    if (entries[k][0] != level || entries[k][1] != level || entries[k][2] != level) return false;
  }
  return true;
}

PartFile::~PartFile() { remove(); }

bool PartFile::create(const std::string& target) {
  target_ = target;
  std::string name = target + ".XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  part_ = name;
  ::fchmod(fd_, 0644);
  return true;
}

int PartFile::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool PartFile::commit() {
  bool ok = true;
  if (fd_ >= 0) ok = ::close(release()) == 0;
  ok = ok && !part_.empty() && std::rename(part_.c_str(), target_.c_str()) == 0;
  if (ok) part_.clear();
  return ok;
}

void PartFile::remove() {
  if (fd_ >= 0) ::close(release());
  if (!part_.empty()) ::unlink(part_.c_str());
  part_.clear();
}

}  // namespace scanfiles
