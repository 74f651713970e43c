// The port pump over the byte stream.
#include "pump.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace rqtncrd {

namespace {

class Pump {
 public:
  Pump(PortBlock& b, const RealPort& p, PumpState& s) : b_(b), port_(p), s_(s) {}
  void run();

 private:
  // Sets a notification event and waits for the driver's acknowledgement
  // (or the end of its thread).
  void notify(size_t event) {
    b_.event(event).set();
    plat::ipc::waitAny({&b_.event(kAckEvent), &b_.driverGone()});
  }
  void answer(uint32_t value, bool setEvent) {
    b_.put(kAnswer, value);
    if (setEvent) b_.event(kAnswerEvent).set();
  }
  bool stopping() const { return s_.stop.load() || plat::ipc::wait(b_.event(kStopEvent), 0).signalled(); }
  // Step 1: true when a port was opened, false when the pump is to end.
  bool waitForOpen();
  // Step 3: true when the port was closed.
  bool close();
  void transmit();
  void drop();
  // Steps 5 and 6: true when bytes came.
  bool receive(uint32_t& counter);

  PortBlock& b_;
  const RealPort& port_;
  PumpState& s_;
};

bool Pump::waitForOpen() {
  for (;;) {
    const plat::ipc::WaitResult w = plat::ipc::waitAny({&b_.event(kCommandEvent), &b_.event(kStopEvent)});
    if (!w.signalled() || w.index == 1) return false;
    const uint32_t code = b_.get(kCommandCode);
    if (code == kCommandOpen) {
      const bool ok = port_.open() != 0;
      answer(ok ? 1 : 0, true);
      if (!ok) continue;
      ++s_.openPorts;
      return true;
    }
    if (code == kCommandClose) continue;
    return true;  // another code: straight to the pump loop
  }
}

bool Pump::close() {
  s_.link = true;
  b_.put(kWaitPending, 0);
  --s_.openPorts;
  const bool ok = port_.close() != 0;
  answer(ok ? 1 : 0, true);
  return ok;
}

void Pump::drop() {
  answer(0, false);
  b_.put(kTxWaiting, 0);
  b_.unlock();
  notify(kTransmitDoneEvent);
  b_.lock();
  s_.link = false;
}

void Pump::transmit() {
  while (b_.get(kTxWaiting) > 0) {
    answer(1, false);
    if (!s_.link) {
      drop();
      break;
    }
    const uint32_t waiting = std::min(b_.get(kTxWaiting), kBufferBytes);
    uint32_t written = 0;
    b_.put(kWriteInProgress, 1);
    const bool ok = port_.write(b_.txBuffer(), static_cast<int32_t>(waiting), &written) != 0;
    b_.put(kWriteInProgress, 0);
    if (!ok) {
      drop();
      break;
    }
    written = std::min(written, waiting);
    std::memmove(b_.txBuffer(), b_.txBuffer() + written, waiting - written);
    b_.put(kTxWaiting, waiting - written);
    b_.put(kEventWord, kEventWriteDone);
    if (b_.get(kTxWaiting) == 0) {
      b_.unlock();
      notify(kTransmitDoneEvent);
      b_.lock();
      b_.put(kEventWord, b_.get(kEventWord) | EV_TXEMPTY);
    }
    if ((b_.get(kEventWord) & b_.get(kEventMask)) != 0 && b_.get(kWaitPending) != 0) {
      b_.unlock();
      notify(kCommEventEvent);
      b_.lock();
      b_.put(kEventWord, 0);
    }
    if (written == 0) break;  // nothing moved: try again at the next poll
  }
}

bool Pump::receive(uint32_t& counter) {
  if (!s_.link || b_.get(kRxWaiting) != 0) return false;
  uint32_t available = 0;
  if (port_.dataAvailable(&available) == 0 || available == 0) return false;
  counter = 0;
  b_.lock();
  const uint32_t waiting = b_.get(kRxWaiting);
  const uint32_t room = kBufferBytes - std::min(waiting, kBufferBytes);
  uint32_t got = 0;
  if (room > 0 && port_.read(b_.rxBuffer() + waiting, room, &got) != 0 && got > 0) {
    got = std::min(got, room);
    const uint32_t now = waiting + got;
    b_.put(kRxWaiting, now);
    uint32_t word = b_.get(kEventWord);
    if ((b_.get(kEventMask) & EV_RXCHAR) != 0) word |= EV_RXCHAR;
    if (HoldsRing(b_.rxBuffer(), now)) word |= EV_RING;
    const uint8_t eventChar = b_.bytes()[kEventChar];
    if (std::memchr(b_.rxBuffer(), eventChar, now) != nullptr) word |= EV_RXFLAG;
    b_.put(kEventWord, word & ~EV_RXCHAR);
    b_.unlock();
    notify(kReceiveDataEvent);
    b_.lock();
    // The driver reports data itself; the other events go to a waiting
    // fax program.
    if ((word & b_.get(kEventMask)) != 0 && b_.get(kWaitPending) != 0) {
      b_.put(kEventWord, word);
      b_.unlock();
      notify(kCommEventEvent);
      b_.lock();
    }
    b_.put(kEventWord, 0);
    b_.unlock();
    return true;
  }
  b_.unlock();
  return false;
}

void Pump::run() {
  while (waitForOpen()) {
    uint32_t counter = 0;
    bool open = true;
    while (open) {
      const uint32_t interval = counter < b_.get(kIdleCount) ? b_.get(kShortPoll) : b_.get(kLongPoll);
      ++counter;
      const plat::ipc::WaitResult w =
          plat::ipc::waitAny({&b_.event(kCommandEvent), &b_.event(kStopEvent)}, interval);
      if (w.status == plat::ipc::WaitResult::Failed) return;
      if (w.signalled()) {
        const uint32_t code = b_.get(kCommandCode);
        if (code == kCommandClose || stopping()) {
          counter = 0;
          if (close()) open = false;
          if (stopping()) return;
        } else if (code == kCommandOpen) {
          answer(0, true);
        }
        continue;
      }
      b_.lock();
      transmit();
      b_.put(kEventWord, 0);
      b_.unlock();
      if (receive(counter)) continue;
      if (b_.get(kRxWaiting) > 0) {
        // The fax program has not taken what waits: tell the driver again.
        notify(kReceiveDataEvent);
        counter = 0;
      } else if (counter == 10 && b_.get(kReadIntervalTimeout) != kNoReadInterval &&
                 b_.get(kReadIntervalTimeout) != 0) {
        notify(kReceiveDataEvent);
      }
    }
  }
}

}  // namespace

bool HoldsRing(const uint8_t* data, uint32_t length) {
  const std::string_view text(reinterpret_cast<const char*>(data), length);
  return text.find("\r\nRING\r\n") != std::string_view::npos;
}

void RunPump(PortBlock& block, const RealPort& port, PumpState& state) { Pump(block, port, state).run(); }

}  // namespace rqtncrd
