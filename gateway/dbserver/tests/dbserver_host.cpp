// The server core in a process of its own, for the tests: serves on the
// configured address and ports until SIGTERM.
#include <csignal>
#include <cstdio>

#include "gatedb/server.h"

namespace {
gatedb::ServerContext* gHostContext = nullptr;
extern "C" void stopHost(int) {
  if (gHostContext) gHostContext->stop.raise();
}
}  // namespace

int main() {
  static gatedb::ServerContext context;
  if (!gatedb::loadServerSettings(context.settings)) {
    std::fprintf(stderr, "dbserver_host: the settings cannot be read\n");
    return 2;
  }
  gHostContext = &context;
  std::signal(SIGTERM, stopHost);
  std::signal(SIGPIPE, SIG_IGN);
  return gatedb::DBServer_Run(context) == gatedb::S_OK ? 0 : 1;
}
