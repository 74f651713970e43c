#pragma once
// The client's side of a session: the hand-shake on the server's well-known
// ports, the two session connections and the answer to the challenge.
#include <string>

#include "gatedb/wire.h"

namespace gatedb {

struct SessionPorts {
  uint16_t request = 0;
  uint16_t reply = 0;
};

// Asks the listener for a session's ports.
HRESULT RequestSession(const char* host, uint16_t requestPort, uint16_t replyPort, SessionPorts& out,
                       int timeoutMs);
// Connects to a session and answers its challenge.
HRESULT JoinSession(CClientProtocol& session, const char* host, const SessionPorts& ports,
                    const std::string& secret, int timeoutMs);
// Both steps.
HRESULT ConnectSession(CClientProtocol& session, const char* host, uint16_t requestPort,
                       uint16_t replyPort, const std::string& secret, int timeoutMs);

}  // namespace gatedb
