#include "records/ant_files.h"

#include <plat/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>

namespace zel::antfiles {
namespace {

struct Made {
  std::mutex mutex;
  std::set<std::string, std::less<>> paths;
};

Made& made() {
  static Made m;
  return m;
}

}  // namespace

std::string makeFile(std::string_view folder, const char* prefix) {
  std::string dir(folder);
  if (dir.empty()) return "";
  if (dir.back() != '/') dir += '/';
  std::string path;
  plat::file::File file;
  if (plat::file::createTemp(dir, prefix, path, file, 0600) != plat::file::Status::Ok) return "";
  file.close();
  adopt(path);
  return path;
}

void adopt(const std::string& path) {
  std::lock_guard lock(made().mutex);
  made().paths.insert(path);
}

bool isOurs(std::string_view path) {
  std::lock_guard lock(made().mutex);
  return made().paths.find(path) != made().paths.end();
}

void forget(std::string_view path) {
  std::lock_guard lock(made().mutex);
  if (auto it = made().paths.find(path); it != made().paths.end()) made().paths.erase(it);
}

void release(std::string_view path) {
  if (!isOurs(path)) return;
  forget(path);
  std::string p(path);
  struct stat st;
  // The file was made owner-only and never executable; the attributes are
  // made normal again only for a regular file, never through a link.
  if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if ((st.st_mode & S_IWUSR) == 0) ::chmod(p.c_str(), 0600);
    ::unlink(p.c_str());
  }
}

std::string folderOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace zel::antfiles
