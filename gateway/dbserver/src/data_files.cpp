// The database files a server offers its clients, found below its data
// folders and named as clients name them.
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>

#include <plat/path.h>

#include "gatedb/records.h"
#include "gatedb/server.h"

namespace gatedb {

namespace {

constexpr int kDepth = 3;           // folder levels looked into below a data folder
constexpr size_t kMaxVisited = 4000;  // folder entries read in all

std::string real(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The client's name of a native path: the suite root's drives and network
// areas in Windows form.
std::string clientName(const std::string& native, const std::string& root, bool folder) {
  std::string name = native;
  if (!root.empty() && native.size() > root.size() + 1 && native.compare(0, root.size() + 1, root + "/") == 0) {
    const std::string inside = native.substr(root.size() + 1);
    const size_t slash = inside.find('/');
    const std::string first = inside.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : inside.substr(slash + 1);
    if (first == "unc") name = "\\\\" + rest;
    else if (first.size() == 1 && std::isalpha(static_cast<unsigned char>(first[0])))
      name = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])))) + ":\\" + rest;
    if (name != native)
      for (char& c : name)
        if (c == '/') c = '\\';
  }
  const char separator = name.find('\\') != std::string::npos ? '\\' : '/';
  if (folder && !name.empty() && name.back() != separator) name += separator;
  return name;
}

bool isDatabase(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".gwd";
}

struct Walk {
  const std::string& root;
  std::vector<std::string>& out;
  size_t visited = 0;

  void add(const std::string& name) {
    if (out.size() < kMaxListed && name.size() < kPathSize) out.push_back(name);
  }
  // Folders are not followed through symbolic links, nor into hidden ones.
  void folder(const std::string& native, int depth) {
    DIR* d = ::opendir(native.c_str());
    if (d == nullptr) return;
    std::vector<std::string> below;
    while (dirent* e = ::readdir(d)) {
      if (++visited > kMaxVisited || out.size() >= kMaxListed) break;
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      const std::string path = native + "/" + name;
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) continue;
      if (S_ISREG(st.st_mode) && isDatabase(name)) add(clientName(path, root, false));
      else if (S_ISDIR(st.st_mode) && depth < kDepth) below.push_back(path);
    }
    ::closedir(d);
    for (const std::string& b : below) folder(b, depth + 1);
  }
};

}  // namespace

std::vector<std::string> listDataFiles(const ServerSettings& settings) {
  const std::string root = real(plat::path::suiteRoot());
  std::vector<std::string> folders;
  // The drives and the network of the suite root, none without a root (never
  // the folders of the one the server was started in).
  if (settings.dataFolders.empty() && root.empty()) return {};
  if (settings.dataFolders.empty()) {
    for (char drive = 'a'; drive <= 'z'; ++drive) folders.push_back(plat::path::join(root, std::string(1, drive)));
    folders.push_back(plat::path::join(root, "unc"));
  } else {
    for (const std::string& f : settings.dataFolders)
      folders.push_back(plat::path::isWindowsPath(f) ? plat::path::fromWindows(f) : f);
  }
  std::vector<std::string> out;
  Walk walk{root, out};
  for (const std::string& f : folders) {
    const std::string native = real(f);
    if (native.empty()) continue;
    walk.add(clientName(native, root, true));
    walk.folder(native, 1);
  }
  return out;
}

}  // namespace gatedb
