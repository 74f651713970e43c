// The processes that hold a terminal open, read from /proc.
#include <devsim/terminal_holders.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

namespace devsim {

namespace {

std::string programOf(const std::string& proc) {
  char exe[4096];
  const ssize_t n = ::readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
  std::string name;
  if (n > 0) {
    name.assign(exe, static_cast<size_t>(n));
    name = name.substr(name.find_last_of('/') + 1);
  } else {
    std::ifstream comm(proc + "/comm");
    std::getline(comm, name);
  }
  return name;
}

// The suite root the process runs on, from its environment ("" unknown).
std::string rootOf(const std::string& proc) {
  std::ifstream in(proc + "/environ", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string key = "NORVALENT_ROOT=";
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\0', at);
    const std::string entry = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (entry.rfind(key, 0) == 0) return entry.substr(key.size());
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

bool holds(const std::string& proc, dev_t device) {
  DIR* fds = ::opendir((proc + "/fd").c_str());
  if (fds == nullptr) return false;
  bool found = false;
  while (dirent* e = ::readdir(fds)) {
    if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
    struct stat s {};
    if (::stat((proc + "/fd/" + e->d_name).c_str(), &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == device) {
      found = true;
      break;
    }
  }
  ::closedir(fds);
  return found;
}

}  // namespace

std::string TerminalHolders(const std::string& device) {
  struct stat target {};
  if (device.empty() || ::stat(device.c_str(), &target) != 0 || !S_ISCHR(target.st_mode)) return "";
  std::string lines;
  DIR* d = ::opendir("/proc");
  if (d == nullptr) return "";
  const std::string self = std::to_string(::getpid());
  while (dirent* e = ::readdir(d)) {
    if (!std::isdigit(static_cast<unsigned char>(e->d_name[0])) || e->d_name == self) continue;
    const std::string proc = std::string("/proc/") + e->d_name;
    if (!holds(proc, target.st_rdev)) continue;
    const std::string root = rootOf(proc);
    lines += "pid " + std::string(e->d_name) + " " + programOf(proc) +
             (root.empty() ? std::string(" (no suite root in its environment)") : " (suite root " + root + ")") + "\n";
  }
  ::closedir(d);
  return lines;
}

}  // namespace devsim
