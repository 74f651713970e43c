#pragma once
// The state PortLink keeps for its process: the open port, the bound driver
// entry points, the sequence counter and the receive total.
#include <portlink/port_drivers.h>

#include <plat/library.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace portlink {

struct ParallelDriver {
  plat::Library library;
  Ieee1284OpenDriverFn open = nullptr;
  Ieee1284CloseDriverFn close = nullptr;
  Ieee1284DataWriteFn write = nullptr;
  Ieee1284DataReadFn read = nullptr;
  Ieee1284SetTimeOutFn setTimeOut = nullptr;
  bool bound() const { return open && close && write && read && setTimeOut; }
};

struct UsbDriver {
  plat::Library library;
  UsbCountDeviceFn countDevice = nullptr;
  UsbOpenDriverFn open = nullptr;
  UsbCallBackInfoFn callBackInfo = nullptr;
  UsbSetTimeOutFn setTimeOut = nullptr;
  UsbWriteDataFn write = nullptr;
  UsbReadDataFn read = nullptr;
  UsbCloseDriverFn close = nullptr;
  bool bound() const { return countDevice && open && callBackInfo && setTimeOut && write && read && close; }
};

struct LinkState {
  bool open = false;
  int usbHandle = -1;
  // Remembered by the USB open for the callbacks.
  std::atomic<mfp::MfpPortBlock*> usbPort{nullptr};
  std::atomic<uint32_t> usbThreadId{0};
  uint32_t receiveTotal = 0;
  // Whether a byte has come from the port since it was last opened, and the
  // system error code of the last open that failed at the port itself.
  bool heard = false;
  uint32_t openError = 0;
  uint8_t sequence = 0;
  ParallelDriver lpt;
  UsbDriver usb;
  int attachResult = -1;  // -1: not attached yet
};

LinkState& state();

// The callbacks handed to the USB driver.
void OnUsbCableRemoved(int reason);
void OnUsbDeviceEvent(int kind, uint32_t count, const uint8_t* bytes);

// The port name of a block, also when it fills all 16 bytes.
inline std::string portNameOf(const mfp::MfpPortBlock* port) {
  size_t n = 0;
  while (n < sizeof port->PortName && port->PortName[n] != '\0') ++n;
  return std::string(port->PortName, n);
}

// The serial port through the port object.
int openSerial(mfp::MfpPortBlock* port);
int closeSerial(mfp::MfpPortBlock* port);

// Log helpers over the caller's port block.
void logText(const mfp::MfpPortBlock* port, int32_t code, const char* text);
void logDump(const mfp::MfpPortBlock* port, int32_t code, const uint8_t* data, uint32_t length);

}  // namespace portlink
