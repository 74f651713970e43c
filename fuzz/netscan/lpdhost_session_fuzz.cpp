// One LPD connection of any bytes, served through a socket pair into a
// scratch folder; every file it delivers must stay inside the folder.
#include "lpd_receiver.h"

#include <plat/file.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The scratch folder, made once and removed when the process ends.
char g_scratch[] = "/tmp/lpdhost-fuzz-XXXXXX";

const std::string& folder() {
  static const std::string f = [] {
    if (::mkdtemp(g_scratch) != nullptr) std::atexit([] { std::filesystem::remove_all(g_scratch); });
    return std::string(g_scratch);
  }();
  return f;
}

int32_t delivered(const uint8_t* job, int32_t, const uint8_t*) {
  const std::string path(reinterpret_cast<const char*>(job + porter::kArrivingPathAt));
  if (path.rfind(folder() + "/", 0) != 0 || path.find("/..") != std::string::npos) __builtin_trap();
  plat::file::remove(path);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  size_t at = 0;
  while (at < size) {
    const ssize_t n = ::send(pair[0], data + at, size - at, MSG_NOSIGNAL);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  ::shutdown(pair[0], SHUT_WR);
  plat::net::Socket peer(pair[1]);
  lpdhost::ServeConnection(peer, folder(), delivered);
  ::close(pair[0]);
  return 0;
}
