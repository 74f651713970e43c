#pragma once
// FaxBridge: the device's direct channel as a plain byte stream for a
// modem-like caller.  The caller opens the stream, writes AT command lines
// and fax data, asks for and reads what the device sent back, and closes it;
// the library opens a channel of type 2 on the first write (or takes over the
// one the device opens when it offers data) and closes it from a timer
// thread of its own when the stream has been idle for "DCClose Wait Timer"
// seconds.  Every entry gives nonzero for success and 0 for failure.
#include <cstdint>

namespace faxbridge {

using FaxOpenFn = int (*)();
using FaxCloseFn = int (*)();
using FaxDataAvailableFn = int (*)(uint32_t* count);
using FaxReadFn = int (*)(uint8_t* buffer, uint32_t size, uint32_t* count);
using FaxWriteFn = int (*)(const uint8_t* data, int32_t length, uint32_t* count);
using FaxRcvReqFn = int (*)();

// Thread messages of the idle timer thread.
inline constexpr uint32_t UM_TIMER_ON = 1025;
inline constexpr uint32_t UM_TIMER_OFF = 1026;
inline constexpr uint32_t UM_TIMER_STOP = 1027;

}  // namespace faxbridge
