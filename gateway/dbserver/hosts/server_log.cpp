#include "server_log.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <plat/log.h>
#include <plat/path.h>

namespace gatedb {

namespace {
constexpr char kServerLogName[] = "Telvora Gateway Server.log";
}  // namespace

std::string serverLogFile() {
  const std::string folder = plat::path::suiteFolder("logs");
  return folder.empty() ? "" : plat::path::join(folder, kServerLogName);
}

void appendServerLog(const std::string& line) {
  const std::string folder = plat::log::suiteLogFolder();
  if (folder.empty()) return;
  const plat::log::Stamp t = plat::log::utcNow();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  plat::log::appendLine(plat::path::join(folder, kServerLogName), std::string(stamp) + " " + line + "\n");
}

std::string listenFailureText(const std::string& address, uint16_t requestPort, uint16_t replyPort, int code) {
  const std::string ports = "ports " + std::to_string(requestPort) + " and " + std::to_string(replyPort);
  const std::string where = address.empty() ? "" : " of " + address;
  switch (code) {
    case EADDRINUSE:
      return "The server cannot listen on " + ports + where +
             ": another program (or another server) uses one of them. Choose other ports, or end the other program.";
    case EACCES:
    case EPERM:
      return "The server cannot listen on " + ports + where +
             ": it has no right to (ports below 1024 are for the administrator). Choose ports above 1023.";
    case EADDRNOTAVAIL:
    case EINVAL:
      return "The server cannot listen on the address \"" + address + "\": it is not an address of this machine.";
    default:
      return "The server cannot listen on " + ports + where + ": " + std::strerror(code != 0 ? code : EIO) + ".";
  }
}

}  // namespace gatedb
