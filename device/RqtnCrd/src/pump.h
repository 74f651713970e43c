#pragma once
// The port pump: answers the driver's open and close requests, carries what
// the fax program wrote to the port to the byte stream and what the device
// sent back into the port's receive buffer, and raises the communication
// events.
#include "port_block.h"

#include <rqtncrd/rqtncrd.h>

#include <atomic>
#include <cstdint>

namespace rqtncrd {

struct PumpState {
  std::atomic<bool> link{true};  // cleared by a failed write until the next close
  std::atomic<bool> stop{false};
  std::atomic<int> openPorts{0};
};

// Runs until the stop event is set while no port is open (a port open at
// the stop is closed first).
void RunPump(PortBlock& block, const RealPort& port, PumpState& state);

// True when the text "\r\nRING\r\n" stands anywhere in the bytes.
bool HoldsRing(const uint8_t* data, uint32_t length);

}  // namespace rqtncrd
