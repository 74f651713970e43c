#pragma once
// The entry points of the port driver plug-ins that "Lpt DLL Name" and
// "USB DLL Name" name, bound by name.
#include <mfp/port_block.h>

#include <cstdint>

extern "C" {

// Parallel (IEEE 1284 with the reverse channel).
using Ieee1284OpenDriverFn = int (*)(const char* portName);                                   // non-zero: open
using Ieee1284CloseDriverFn = int (*)();                                                      // non-zero: closed
using Ieee1284DataWriteFn = int (*)(const void* buffer, uint32_t length, uint32_t* written);  // non-zero: ok
using Ieee1284DataReadFn = int (*)(void* buffer, uint32_t length, uint32_t* got);
using Ieee1284SetTimeOutFn = int (*)(mfp::MfpTimeoutRecord timeouts);  // non-zero: ok

// Results of Ieee1284DataRead.
inline constexpr int kIeee1284ReadOk = 0;
inline constexpr int kIeee1284ParameterError = 1;
inline constexpr int kIeee1284TimeOut = 2;

// USB; negative results are errors.
struct UsbDeviceList {
  int32_t count;
  char firstName[260];
};
using UsbCableRemovedCallback = void (*)(int reason);
using UsbEventCallback = void (*)(int kind, uint32_t count, const uint8_t* bytes);
using UsbCountDeviceFn = int (*)(UsbDeviceList* list);
using UsbOpenDriverFn = int (*)(const char* deviceName, UsbCableRemovedCallback removed);
using UsbCallBackInfoFn = int (*)(int handle, int kind, UsbEventCallback event, int reserved);
using UsbSetTimeOutFn = int (*)(int handle, mfp::MfpTimeoutRecord timeouts);
using UsbWriteDataFn = int (*)(int handle, const void* buffer, uint32_t length, uint32_t* written, int reserved);
using UsbReadDataFn = int (*)(int handle, void* buffer, uint32_t length, uint32_t* got, int reserved);
using UsbCloseDriverFn = int (*)(int handle);

}  // extern "C"
