// DevSimLpt: a parallel-port driver plug-in that reaches the simulated
// device through the pseudo-terminal registered under the port name.
#include "sim_timeouts.h"

#include <portlink/port_drivers.h>

#include <plat/export.h>

namespace {
plat::port::SerialPort& simLptPort() {
  static plat::port::SerialPort port;
  return port;
}
}  // namespace

NV_ENTRY int Ieee1284OpenDriver(const char* portName) {
  return portName != nullptr && openSimPort(simLptPort(), portName);
}

NV_ENTRY int Ieee1284CloseDriver() { return simLptPort().close(); }

NV_ENTRY int Ieee1284DataWrite(const void* buffer, uint32_t length, uint32_t* written) {
  uint32_t n = 0;
  const bool ok = simLptPort().write(buffer, length, n) && n == length;
  if (written) *written = n;
  return ok;
}

NV_ENTRY int Ieee1284DataRead(void* buffer, uint32_t length, uint32_t* got) {
  if (buffer == nullptr || got == nullptr) return kIeee1284ParameterError;
  uint32_t n = 0;
  if (!simLptPort().read(buffer, length, n)) return 3;
  *got = n;
  return n == 0 && length > 0 ? kIeee1284TimeOut : kIeee1284ReadOk;
}

NV_ENTRY int Ieee1284SetTimeOut(mfp::MfpTimeoutRecord timeouts) { return applySimTimeouts(simLptPort(), timeouts); }
