#pragma once
// The address check of a network device: the IPAddress of its registry
// entry as the 32-bit address that its registration carries.  The sockets
// library needs no loading on this platform; the dotted text goes through
// the tool library's strict IPv4 parse.
#include <cstdint>
#include <string>

namespace sentinel {

class CSoketUtil {
 public:
  // The address of a dotted four-part text in network byte order.  False,
  // with a trace line, for any other text and for 255.255.255.255, which
  // the device's address cannot be.
  static bool Inet_Addr(const std::string& text, uint32_t& address);
  // Starts the sockets once per process (traced the first time); true.
  static bool Startup();
};

}  // namespace sentinel
