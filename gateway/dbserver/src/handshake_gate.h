#pragma once
// The hand-shake and the challenge of every client, on one thread, before
// any session has a thread of its own.
//
// A client connects its reply connection to the well-known reply port, its
// request connection to the well-known request port, and names its reply
// connection's local port in two bytes; it gets the session ports, closes
// both, and joins on them: reply connection first, which gets the
// challenge, then the request connection, which answers it.  All sessions
// share one pair of session ports; the answer itself (an HMAC of the
// challenge that connection got) pairs a request connection with its reply
// connection.  Only a client that closed its hand-shake connections may
// join, and only once per hand-shake.
//
// Every connection not yet authenticated is one entry here, with a time
// limit; there are at most kMaxPendingHandshakes of them, and at most
// kMaxPendingPerPeer from one address: a connection beyond its address's
// share is closed at once, and when all places are taken the oldest of the
// address holding the most goes.
#include <functional>

#include <plat/socket.h>

#include "gatedb/server.h"

namespace gatedb {

struct GatePorts {
  plat::net::Listener* requests = nullptr;  // the well-known ports
  plat::net::Listener* replies = nullptr;
  plat::net::Listener* sessionRequests = nullptr;  // the ports sessions join on
  plat::net::Listener* sessionReplies = nullptr;
};

// An authenticated client's two connections: its session starts.
using StartSession = std::function<void(plat::net::Socket request, plat::net::Socket reply)>;

// Serves hand-shakes and challenges until `context.stop` is raised.
void runHandshakeGate(const GatePorts& ports, ServerContext& context, const StartSession& start);

}  // namespace gatedb
