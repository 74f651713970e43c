#pragma once
// The server's log, which both hosts write: "<suite root>/logs/Telvora
// Gateway Server.log", one line per event with its UTC time; "" and no log
// without a suite root.
#include <string>

namespace gatedb {

std::string serverLogFile();
void appendServerLog(const std::string& line);

// Why the well-known ports could not be had, for a person: the port and the
// system's reason (`code` an errno value).
std::string listenFailureText(const std::string& address, uint16_t requestPort, uint16_t replyPort, int code);

}  // namespace gatedb
