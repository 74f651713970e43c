#pragma once
// The server's ports and whether it serves the network, as the tray's
// "Ports..." command offers them.
#include <cstdint>
#include <string>

namespace gatedb::tray {

struct PortsChoice {
  uint16_t request = 5001;
  uint16_t reply = 5002;
  bool network = false;  // false: the machine itself only (the loopback)
};

// The address the server listens on for a choice, keeping an address of the
// machine that the user set over "every address".
std::string listenAddressFor(bool network, const std::string& present);
bool servesNetwork(const std::string& listenAddress);

// The dialog; false when the user cancels.
bool askPorts(PortsChoice& choice);

}  // namespace gatedb::tray
