#pragma once
// The port time-out record applied to a serial port as the serial port
// object applies it: read interval, read multiplier, read constant, write
// multiplier, write constant; and the open of the plug-ins' line.
#include <mfp/port_block.h>
#include <plat/last_error.h>
#include <plat/port.h>

inline bool applySimTimeouts(plat::port::SerialPort& port, const mfp::MfpTimeoutRecord& t) {
  return port.setTimeouts(
      plat::port::CommTimeouts{t.ReceiveTimer1, t.ReceiveTimer2, t.ReceiveTimer3, t.SendTimer1, t.SendTimer2});
}

// Opens the line under the port name; a failure leaves why as the thread's
// last error, as the real drivers do.
inline bool openSimPort(plat::port::SerialPort& port, const char* portName) {
  if (port.open(portName)) return true;
  plat::SetLastError(port.lastError());
  return false;
}
