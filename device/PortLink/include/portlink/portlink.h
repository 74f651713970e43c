#pragma once
// PortLink: the port transport of the device stack.  It opens the port that
// "Port Name" names (parallel and USB through driver plug-ins, serial through
// its own port object), carries command blocks in link frames with the
// device's acknowledge, resend and abort rules, and offers raw reads and
// writes.  Everything it needs comes from the caller's port block.
#include <mfp/port_block.h>

#include <cstdint>

// Results of SwitchboardSend.
inline constexpr int kLinkOk = 0;
inline constexpr int kLinkCancelled = 4;
inline constexpr int kLinkAborted = 24;
inline constexpr int kLinkTimeout = -400;

extern "C" {

// The first argument of each is ignored.
int MfpPortOpen(void* ignored, mfp::MfpPortBlock* port);
int MfpPortClose(void* ignored, mfp::MfpPortBlock* port);
// `frame` holds 4 bytes of room, the `dataLength` bytes of the command
// block, and one byte of room; `response` receives the whole response frame
// (capacity Sbuffsize), `responseLength` its length.
int SwitchboardSend(void* ignored, mfp::MfpPortBlock* port, uint32_t dataLength, uint8_t* frame,
                    uint32_t* responseLength, uint8_t* response);
int SwitchboardRead(void* ignored, mfp::MfpPortBlock* port, uint8_t* buffer, uint32_t wanted, uint32_t* got);
int SwitchboardWrite(void* ignored, mfp::MfpPortBlock* port, const uint8_t* data, uint32_t count, void* ignored2);

// Binds the port driver that the settings name; 0 refuses the load.  The
// library loader calls it at the first load; a program that links PortLink
// calls it once at start.  Further calls do nothing and repeat the result.
int NvLibraryAttach();

// The serial port object.
int fjCreate();
int fjDelete();
int fjOpen(const char* name);
int fjClose();
int fjSetup(uint32_t inQueue, uint32_t outQueue);
int fjRead(void* buffer, uint32_t count, uint32_t* got);
int fjWrite(const void* buffer, uint32_t count, uint32_t* written);
uint32_t fjGetErrorCode();
int fjReadIntervalTimeout(uint32_t value);
int fjReadTotalTimeoutMultiplier(uint32_t value);
int fjReadTotalTimeoutConstant(uint32_t value);
int fjWriteTotalTimeoutMultiplier(uint32_t value);
int fjWriteTotalTimeoutConstant(uint32_t value);
int fjGetReadIntervalTimeout(uint32_t* value);
int fjGetReadTotalTimeoutMultiplier(uint32_t* value);
int fjGetReadTotalTimeoutConstant(uint32_t* value);
int fjGetWriteTotalTimeoutMultiplier(uint32_t* value);
int fjGetWriteTotalTimeoutConstant(uint32_t* value);
int fjBaudRate(uint32_t value);
int fjCtsFlow(uint32_t value);
int fjRtsFlow(uint32_t value);
int fjByteSizeAndStopBits(uint8_t byteSize, uint8_t stopBits);
int fjParity(uint8_t value);
int fjDsrFlow(uint32_t value);
int fjDtrControl(uint32_t value);
int fjDsrSensitivity(uint32_t value);
int fjGetBaudRate(uint32_t* value);
int fjGetCtsFlow(uint32_t* value);
int fjGetRtsFlow(uint32_t* value);
int fjGetByteSizeAndStopBits(uint8_t* byteSize, uint8_t* stopBits);
int fjGetParity(uint8_t* value);
int fjGetDsrFlow(uint32_t* value);
int fjGetDtrControl(uint32_t* value);
int fjGetDsrSensitivity(uint32_t* value);
int fjHexDump(char* text, uint32_t textSize, const uint8_t* data, uint32_t count);

}  // extern "C"
