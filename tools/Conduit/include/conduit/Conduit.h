#pragma once
// The tool IPC library: named kernel objects and shared maps, queues in
// shared memory, one-way channels, the client and server over them, and the
// trace channel's sender.
#include <conduit/CliSvr.h>
#include <conduit/IpcTrace.h>
