// The suite root's Windows and temporary folders, and free disk space.
#include <plat/folders.h>
#include <plat/path.h>

#include <sys/statvfs.h>

namespace plat::folders {

std::string windowsFolder() {
  std::string folder = path::fromWindows("C:\\Windows");
  path::ensureFolder(folder);
  return folder;
}

std::string tempFolder() {
  std::string folder = path::fromWindows("C:\\Windows\\Temp");
  path::ensureFolder(folder);
  return folder;
}

bool freeBytes(const std::string& where, uint64_t& out) {
  // Cleared first, so a failed call leaves 0 rather than the caller's old value.
  out = 0;
  // An empty name asks about the current folder.
  std::string native = where.empty() ? std::string(".") : where;
  if (path::isWindowsPath(native)) native = path::fromWindows(native);
  struct statvfs st {};
  if (::statvfs(native.c_str(), &st) != 0) return false;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
  // 4096 bytes give 4096000.
  out = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
  return true;
}

}  // namespace plat::folders
