#pragma once
// The port time-out record applied to a serial port as the serial port
// object applies it: read interval, read multiplier, read constant, write
// multiplier, write constant.
#include <mfp/port_block.h>
#include <plat/port.h>

inline bool applySimTimeouts(plat::port::SerialPort& port, const mfp::MfpTimeoutRecord& t) {
  return port.setTimeouts(
      plat::port::CommTimeouts{t.ReceiveTimer1, t.ReceiveTimer2, t.ReceiveTimer3, t.SendTimer1, t.SendTimer2});
}
