// The virtual COM port's driver side on a pseudo-terminal.
#include "pty_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace rqtncrd {

namespace {

// How long the driver waits for the pump's answer to an open or close.
constexpr uint32_t kAnswerWaitMs = 10000;
constexpr uint32_t kServeTickMs = 5;

}  // namespace

PtyDriver::~PtyDriver() { close(); }

bool PtyDriver::create(const std::string& linkPath) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return false;
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
  const char* name = ::ptsname(master_);
  if (name == nullptr) return false;
  slavePath_ = name;
  // Opened once to make it raw; its close puts the master into the hang-up
  // state that shows that no program holds the port.
  const int slave = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return false;
  termios t{};
  if (::tcgetattr(slave, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
  }
  ::close(slave);
  if (!linkPath.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(linkPath).parent_path(), ec);
    std::filesystem::remove(linkPath, ec);
    std::filesystem::create_symlink(slavePath_, linkPath, ec);
    if (ec) return false;
    linkPath_ = linkPath;
  }
  return true;
}

bool PtyDriver::attach(PortBlock& block) {
  if (master_ < 0 || !block.valid()) return false;
  block_ = &block;
  block.put(kRxBufferSize, kBufferBytes);
  block.put(kReadIntervalTimeout, kNoReadInterval);
  block.put(kAttachAck, kAttachAcknowledged);
  if (plat::process::Thread::start([this] { return serve(); }, thread_) != plat::ipc::Result::Ok) {
    block.put(kAttachAck, 0);
    return false;
  }
  return true;
}

void PtyDriver::close() {
  if (thread_.valid()) {
    // The thread ends on the stop event.
    if (block_ != nullptr) block_->event(kStopEvent).set();
    plat::ipc::wait(thread_);
    thread_ = plat::process::Thread();
  }
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  if (!linkPath_.empty()) {
    std::error_code ec;
    std::filesystem::remove(linkPath_, ec);
    linkPath_.clear();
  }
}

bool PtyDriver::request(uint32_t code) {
  PortBlock& b = *block_;
  b.put(kCommandCode, code);
  b.event(kCommandEvent).set();
  // Notifications that come meanwhile are acknowledged, or the pump could
  // not see the request.
  for (uint32_t waited = 0; waited < kAnswerWaitMs; waited += kServeTickMs) {
    const plat::ipc::WaitResult w =
        plat::ipc::waitAny({&b.event(kAnswerEvent), &b.event(kStopEvent), &b.event(kReceiveDataEvent),
                            &b.event(kTransmitDoneEvent), &b.event(kCommEventEvent)},
                           kServeTickMs);
    if (!w.signalled()) continue;
    if (w.index == 0) return b.get(kAnswer) == 1;
    if (w.index == 1) return false;
    b.event(kAckEvent).set();
  }
  return false;
}

void PtyDriver::moveBytes() {
  PortBlock& b = *block_;
  b.lock();
  // What the program wrote, as far as the transmit buffer has room.
  const uint32_t waiting = b.get(kTxWaiting);
  if (waiting < kBufferBytes) {
    const ssize_t n = ::read(master_, b.txBuffer() + waiting, kBufferBytes - waiting);
    if (n > 0) b.put(kTxWaiting, waiting + static_cast<uint32_t>(n));
  }
  // What the device sent, as far as the program's side takes it.
  const uint32_t received = b.get(kRxWaiting);
  if (received > 0) {
    const ssize_t n = ::write(master_, b.rxBuffer(), received);
    if (n > 0) {
      std::memmove(b.rxBuffer(), b.rxBuffer() + n, received - static_cast<uint32_t>(n));
      b.put(kRxWaiting, received - static_cast<uint32_t>(n));
    }
  }
  b.unlock();
}

uint32_t PtyDriver::serve() {
  PortBlock& b = *block_;
  for (;;) {
    const plat::ipc::WaitResult w =
        plat::ipc::waitAny({&b.event(kStopEvent), &b.event(kReceiveDataEvent), &b.event(kTransmitDoneEvent),
                            &b.event(kCommEventEvent)},
                           kServeTickMs);
    if (w.signalled() && w.index == 0) break;
    // Every notification is acknowledged, whatever it finds; at once, so
    // that an open or close request below never waits on a pump that waits
    // here.
    if (w.signalled()) b.event(kAckEvent).set();
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, 0);
    const bool held = (p.revents & POLLHUP) == 0;
    if (held != programHasPort_) {
      programHasPort_ = held;
      if (held) {
        accepted_ = request(kCommandOpen);
      } else {
        if (accepted_) request(kCommandClose);
        accepted_ = false;
        // Bytes of a program that went are not sent.
        b.lock();
        b.put(kTxWaiting, 0);
        b.put(kRxWaiting, 0);
        b.unlock();
      }
    }
    if (programHasPort_ && accepted_) moveBytes();
  }
  b.event(kStoppedEvent).set();
  b.driverGone().set();
  return 0;
}

}  // namespace rqtncrd
