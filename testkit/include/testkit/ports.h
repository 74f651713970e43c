#pragma once
// Loopback ports for servers that tests start.
namespace testkit {

// A TCP port on 127.0.0.1 that was free a moment ago (0 when none was found).
int freeLoopbackPort();
// Whether something accepts connections on 127.0.0.1 at the port.
bool loopbackPortAccepts(int port);

}  // namespace testkit
