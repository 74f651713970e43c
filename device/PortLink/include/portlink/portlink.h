#pragma once
// PortLink: the port transport of the device stack.  It opens the port that
// "Port Name" names (parallel and USB through driver plug-ins, serial through
// its own port object), carries command blocks in link frames with the
// device's acknowledge, resend and abort rules, and offers raw reads and
// writes.  Everything it needs comes from the caller's port block.
#include <mfp/link_results.h>  // the results of SwitchboardSend
#include <mfp/port_block.h>
#include <plat/export.h>

#include <cstdint>

extern "C" {

// The first argument of each is ignored.
PLAT_EXPORT int MfpPortOpen(void* ignored, mfp::MfpPortBlock* port);
PLAT_EXPORT int MfpPortClose(void* ignored, mfp::MfpPortBlock* port);
// `frame` holds 4 bytes of room, the `dataLength` bytes of the command
// block, and one byte of room; `response` receives the whole response frame
// (capacity Sbuffsize), `responseLength` its length.
PLAT_EXPORT int SwitchboardSend(void* ignored, mfp::MfpPortBlock* port, uint32_t dataLength, uint8_t* frame,
                                uint32_t* responseLength, uint8_t* response);
PLAT_EXPORT int SwitchboardRead(void* ignored, mfp::MfpPortBlock* port, uint8_t* buffer, uint32_t wanted,
                                uint32_t* got);
PLAT_EXPORT int SwitchboardWrite(void* ignored, mfp::MfpPortBlock* port, const uint8_t* data, uint32_t count,
                                 void* ignored2);

// 1 when a byte has come from the port since it was last opened, else 0:
// an exchange that timed out on a port that never gave a byte found no
// device there, one on a port that did lost a device that answered.
PLAT_EXPORT int MfpPortHeard();
// The system error code of the last MfpPortOpen that failed at the port
// itself (ERROR_SHARING_VIOLATION: another program holds it); 0 after an
// open that succeeded or failed for another reason.
PLAT_EXPORT uint32_t MfpPortOpenError();

// Binds the port driver that the settings name; 0 refuses the load.  The
// library loader calls it at the first load; a program that links PortLink
// calls it once at start.  Further calls do nothing and repeat the result.
PLAT_EXPORT int NvLibraryAttach();

// The serial port object.
PLAT_EXPORT int fjCreate();
PLAT_EXPORT int fjDelete();
PLAT_EXPORT int fjOpen(const char* name);
PLAT_EXPORT int fjClose();
PLAT_EXPORT int fjSetup(uint32_t inQueue, uint32_t outQueue);
PLAT_EXPORT int fjRead(void* buffer, uint32_t count, uint32_t* got);
PLAT_EXPORT int fjWrite(const void* buffer, uint32_t count, uint32_t* written);
PLAT_EXPORT uint32_t fjGetErrorCode();
PLAT_EXPORT int fjReadIntervalTimeout(uint32_t value);
PLAT_EXPORT int fjReadTotalTimeoutMultiplier(uint32_t value);
PLAT_EXPORT int fjReadTotalTimeoutConstant(uint32_t value);
PLAT_EXPORT int fjWriteTotalTimeoutMultiplier(uint32_t value);
PLAT_EXPORT int fjWriteTotalTimeoutConstant(uint32_t value);
PLAT_EXPORT int fjGetReadIntervalTimeout(uint32_t* value);
PLAT_EXPORT int fjGetReadTotalTimeoutMultiplier(uint32_t* value);
PLAT_EXPORT int fjGetReadTotalTimeoutConstant(uint32_t* value);
PLAT_EXPORT int fjGetWriteTotalTimeoutMultiplier(uint32_t* value);
PLAT_EXPORT int fjGetWriteTotalTimeoutConstant(uint32_t* value);
PLAT_EXPORT int fjBaudRate(uint32_t value);
PLAT_EXPORT int fjCtsFlow(uint32_t value);
PLAT_EXPORT int fjRtsFlow(uint32_t value);
PLAT_EXPORT int fjByteSizeAndStopBits(uint8_t byteSize, uint8_t stopBits);
PLAT_EXPORT int fjParity(uint8_t value);
PLAT_EXPORT int fjDsrFlow(uint32_t value);
PLAT_EXPORT int fjDtrControl(uint32_t value);
PLAT_EXPORT int fjDsrSensitivity(uint32_t value);
PLAT_EXPORT int fjGetBaudRate(uint32_t* value);
PLAT_EXPORT int fjGetCtsFlow(uint32_t* value);
PLAT_EXPORT int fjGetRtsFlow(uint32_t* value);
PLAT_EXPORT int fjGetByteSizeAndStopBits(uint8_t* byteSize, uint8_t* stopBits);
PLAT_EXPORT int fjGetParity(uint8_t* value);
PLAT_EXPORT int fjGetDsrFlow(uint32_t* value);
PLAT_EXPORT int fjGetDtrControl(uint32_t* value);
PLAT_EXPORT int fjGetDsrSensitivity(uint32_t* value);
PLAT_EXPORT int fjHexDump(char* text, uint32_t textSize, const uint8_t* data, uint32_t count);

}  // extern "C"
