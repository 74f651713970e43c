#include "paths.h"

#include <plat/path.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace sheetkit {

std::string currentFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

std::string nativePath(const char* text) {
  if (!text || !*text) return std::string();
  std::string path = plat::path::fromWindows(text);
  if (path.empty() || path.front() == '/') return path;
  return plat::path::join(currentFolder(), path);
}

bool fileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace sheetkit
