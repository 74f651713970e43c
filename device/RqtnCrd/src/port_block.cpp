// The port block's memory and events.
#include "port_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace rqtncrd {

PortBlock::~PortBlock() { release(); }

bool PortBlock::create() {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  size_ = page + 2 * size_t{kBufferBytes};
  void* m = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return false;
  base_ = static_cast<uint8_t*>(m);
  using plat::ipc::Event;
  for (size_t n = 0; n < kEventCount; ++n) {
    const Event::Reset reset = n == kStopEvent ? Event::Reset::Manual : Event::Reset::Auto;
    if (Event::create("", reset, false, events_[n]) != plat::ipc::Result::Ok) return false;
    put(kEventHandles + 4 * n, static_cast<uint32_t>(n + 1));
  }
  if (Event::create("", Event::Reset::Manual, false, gone_) != plat::ipc::Result::Ok) return false;
  put(kAnswer, 0);
  put(kTxSize, kBufferBytes);
  put(kRxSize, kBufferBytes);
  put(kTxBuffer, static_cast<uint32_t>(page));
  put(kRxBuffer, static_cast<uint32_t>(page + kBufferBytes));
  return true;
}

void PortBlock::release() {
  if (base_ != nullptr) ::munmap(base_, size_);
  base_ = nullptr;
}

std::string PortBlock::portName() const {
  const char* c = reinterpret_cast<const char*>(base_ + kPortName);
  return std::string(c, strnlen(c, 20));
}

void PortBlock::setPortName(const std::string& name) {
  std::memset(base_ + kPortName, 0, 20);
  std::memcpy(base_ + kPortName, name.data(), std::min<size_t>(name.size(), 19));
}

}  // namespace rqtncrd
