#include "server_log.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include <plat/file.h>
#include <plat/path.h>

namespace gatedb {

std::string serverLogFile() {
  return plat::path::join(plat::path::join(plat::path::suiteRoot(), "logs"), "Telvora Gateway Server.log");
}

void appendServerLog(const std::string& line) {
  const std::string file = serverLogFile();
  if (!plat::path::ensureFolder(plat::path::folderOf(file))) return;
  plat::file::File f;
  if (f.open(file, plat::file::kReadWrite, plat::file::kShareAll, plat::file::Create::OpenAlways) !=
      plat::file::Status::Ok)
    return;
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::string text = std::string(stamp) + " " + line + "\n";
  uint64_t end = 0;
  if (f.size(end) == plat::file::Status::Ok) f.writeAt(end, text.data(), text.size());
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
