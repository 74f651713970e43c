#pragma once
// The tool IPC library: named kernel objects and shared maps, queues in
// shared memory, one-way channels, and the client and server over them.
#include <conduit/CliSvr.h>
