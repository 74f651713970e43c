#pragma once
// The command client: the five port operations of the port transport,
// carried out by the port server in another process.  The first client to
// open starts the server from the program folder; the last to close asks it
// to end.  Requests go as thread messages; commands and answers through the
// shared buffers.
//
// No wait is unbounded: a client gives up when the server has ended, and
// the server's start is given a time limit.
#include <mfp/command_buffers.h>
#include <mfp/port_block.h>

#include <cstdint>

namespace mfp {

// Library load: creates (or opens) the count buffer, a new one set to
// 0, -1, 0; tried up to 100 times 50 ms apart.  True on success.
bool AttachCommandClient();
// Library unload: a counter of 0 that this process set to start the server
// becomes -1 (the claim is given back), and the view is released.  A 0 of
// another process is left: it may be the last close's, whose client still
// has to post the quit.
void DetachCommandClient();

// The five forwarding operations, as the port transport's.  -1 when the
// client part fails (SwitchboardSend then also sets ErrorCode to -1).
int ClientPortOpen(MfpPortBlock* table);
int ClientPortClose(MfpPortBlock* table);
int ClientSend(MfpPortBlock* table, uint32_t dataLength, uint8_t* frame, uint32_t* responseLength, uint8_t* response);
int ClientRead(MfpPortBlock* table, uint8_t* buffer, uint32_t wanted, uint32_t* got);
int ClientWrite(MfpPortBlock* table, const uint8_t* data, uint32_t count, uint32_t* written);

// How the calling thread's last port operation ended: its answer came from
// the server (whatever the answer was); no server could be started, reached
// or stayed to answer; or the server refuses opens while its port is not
// connected.  Read on the thread that made the call, right after it.
enum class ClientOutcome { Served, NoServer, Refused };
ClientOutcome ClientLastOutcome();
// What the port told of the calling thread's last operation, when the server
// answered it (kPortFault of the demand buffer); kPortFaultNone otherwise.
PortFault ClientLastPortFault();

// Why the last command or port open did not reach the device, beside its
// ErrorCode 0xFFFF: the port server not running or gone, no answer in the
// command time from a device that answered before, the device breaking the
// exchange off (CAN CAN CAN), no device at the configured port (nothing has
// ever come from it), the port held by another program, or a port the user
// has no right to open.  kLinkCarried when it did, or when it failed inside
// this process.
enum LinkFailure : int32_t {
  kLinkCarried = 0,
  kLinkStackDown = 1,
  kLinkSilent = 2,
  kLinkBrokenOff = 3,
  kLinkNoDevice = 4,
  kLinkPortInUse = 5,
  kLinkPortDenied = 6
};
// The failure of a port open the server refused or failed: the port held
// by another program, one the user may not open, or else no device there.
LinkFailure OpenFailureOf(PortFault fault);

// Whether this process holds opens and every one of them died with a
// server that has ended since without their close (killed): its commands
// fail until it opens again.  A caller that goes on with the device closes
// such an open (which reaches no server) and opens again.
bool OpenDiedWithServer();

// Open security attributes: named objects here are reachable by the owning
// user only, which is what every device-stack process runs as; nothing is
// to be built.  True.
bool MakeOpenSecurityAttributes(const MfpPortBlock* table);
// Desktop access: there are no window stations; messages reach every
// process of the user.  True, and nothing changes.
bool DesktopAccess(const MfpPortBlock* table, bool on);

}  // namespace mfp
