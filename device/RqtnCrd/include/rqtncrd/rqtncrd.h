#pragma once
// RqtnCrd: the device as a fax modem on a virtual COM port.  Loading the
// library binds the fax byte stream of FaxBridge (from the library's own
// folder), sets up the shared port block with the driver side of the port
// and starts the port pump; unloading stops both.  The only export,
// Interface, gives the binding.
#include <faxbridge/faxbridge.h>

#include <cstdint>

namespace rqtncrd {

// The binding to the byte stream: the module, then the five entries.
struct RealPort {
  void* module = nullptr;
  faxbridge::FaxOpenFn open = nullptr;
  faxbridge::FaxWriteFn write = nullptr;
  faxbridge::FaxReadFn read = nullptr;
  faxbridge::FaxDataAvailableFn dataAvailable = nullptr;
  faxbridge::FaxCloseFn close = nullptr;
  bool complete() const { return module && open && write && read && dataAvailable && close; }
};

using InterfaceFn = RealPort* (*)();

// Communication events of the port's event word, and the private bit of a
// write that reached the device.
inline constexpr uint32_t EV_RXCHAR = 0x0001;
inline constexpr uint32_t EV_RXFLAG = 0x0002;
inline constexpr uint32_t EV_TXEMPTY = 0x0004;
inline constexpr uint32_t EV_RING = 0x0100;
inline constexpr uint32_t kEventWriteDone = 0x4000;

}  // namespace rqtncrd
