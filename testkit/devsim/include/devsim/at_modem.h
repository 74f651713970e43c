#pragma once
// A short modem dialogue behind the simulated device's direct channels: the
// device answers command lines ("AT..." ended by CR) with "OK", a dial
// ("ATD...") with "CONNECT", keeps the data that follow the connect, and
// gives the bytes it has to offer (a "\r\nRING\r\n", data for the caller)
// with its next answer or poll.  A test reads and changes the dialogue
// under the device's lock (FaxDevice::with).
#include <devsim/fax_device.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devsim {

struct AtModem {
  std::vector<std::string> commands;  // the command lines, without their CR
  std::string data;                   // bytes taken after the connect
  std::string offer;                  // bytes given with the next answer or poll
  bool connected = false;
  uint32_t polls = 0;          // empty blocks taken
  std::vector<size_t> blocks;  // the size of every block with bytes
  std::string line;    // a command line not yet ended
};

// Installs the dialogue as the device's channel service.
std::shared_ptr<AtModem> ServeAtModem(FaxDevice& fax);

}  // namespace devsim
