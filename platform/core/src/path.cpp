#include <plat/folders.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/suite_root_check.h>

#include <dirent.h>
#include <dlfcn.h>
#include <pwd.h>
#include <strings.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace plat::path {
namespace {

std::vector<std::string> splitComponents(std::string_view p) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

// Finds an entry of `folder` that equals `name` ignoring ASCII case.
std::string matchCase(const std::string& folder, const std::string& name) {
  struct stat st;
  std::string exact = join(folder, name);
  if (::lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string appendMatched(std::string base, const std::vector<std::string>& parts, size_t from) {
  for (size_t i = from; i < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      base = folderOf(base);
      continue;
    }
    base = join(base, matchCase(base, parts[i]));
  }
  return base;
}

}  // namespace

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

namespace {

std::string resolvedProgramFile() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// A program folder holds the platform's core library beside its programs
// (an installed one as a link); a folder of a lone link to a program (a
// spooler's backend folder, a bin folder on the path) does not.
bool isProgramFolder(const std::string& folder) {
  struct stat s;
  return ::stat(join(folder, "PlatCore.so").c_str(), &s) == 0;
}

// The path the program was started by, made absolute against the folder
// that was current at start, when it names the running binary from a
// program folder; else the binary's own path with every link resolved.
std::string startedProgramFile() {
  const std::string resolved = resolvedProgramFile();
  const char* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (!started || !*started) return resolved;
  std::string file = started;
  if (file[0] != '/') {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return resolved;
    file = join(cwd, file);
  }
  // "./Coverlet" started in its folder, or "/opt//x/../Program/Coverlet":
  // every path built from the program folder is to read without "." or
  // ".." parts and doubled slashes.  A form that names another file (".."
  // after a link) fails the test below, which then takes the binary's path.
  file = std::filesystem::path(file).lexically_normal().string();
  struct stat a, b;
  if (::stat(file.c_str(), &a) != 0 || ::stat("/proc/self/exe", &b) != 0 || a.st_dev != b.st_dev ||
      a.st_ino != b.st_ino || !isProgramFolder(folderOf(file)))
    return resolved;
  return file;
}

}  // namespace

std::string programFile() {
  static const std::string file = startedProgramFile();
  return file;
}

namespace {
// Taken when the library loads, before the program can change its folder.
const bool gProgramFileTaken = !programFile().empty();
}  // namespace

std::string programFolder() {
  if (const char* v = std::getenv("NORVALENT_PROGRAM_DIR"); v && *v) return v;
  const std::string file = programFile();
  return file.empty() ? std::string(".") : folderOf(file);
}

std::string moduleFolder(const void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || !info.dli_fname) return programFolder();
  char resolved[4096];
  if (::realpath(info.dli_fname, resolved)) return folderOf(resolved);
  return folderOf(info.dli_fname);
}

std::string homeFolder() {
  if (const char* v = std::getenv("HOME"); v && *v) return v;
  // Without HOME the user's own folder still is the place, never a folder
  // every user shares: a user with neither has no home folder.
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir == '/')
    return found->pw_dir;
  return "";
}

std::string userDataFolder() {
  if (const char* v = std::getenv("XDG_DATA_HOME"); v && *v == '/') return v;
  const std::string home = homeFolder();
  return home.empty() ? "" : join(home, ".local/share");
}

namespace {
// A relative NORVALENT_ROOT names a folder of the folder the process was
// started in: it is made whole when the library loads, before the program
// enters a folder of its own (the viewer and the document manager enter
// their program folders), so that every later call, and every program this
// one starts, finds the same root and not another one below that folder.
const bool gRootMadeWhole = [] {
  const char* v = std::getenv("NORVALENT_ROOT");
  if (!v || !*v || *v == '/') return false;
  std::error_code ec;
  std::string whole = std::filesystem::absolute(v, ec).lexically_normal().string();
  if (ec || whole.empty()) return false;
  if (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  return ::setenv("NORVALENT_ROOT", whole.c_str(), 1) == 0;
}();
}  // namespace

std::string suiteRoot() {
  if (const char* v = std::getenv("NORVALENT_ROOT"); v && *v) return v;
  const std::string data = userDataFolder();
  return data.empty() ? "" : join(data, "norvalent");
}

std::string suiteFolder(std::string_view sub) {
  const std::string root = suiteRoot();
  return root.empty() ? "" : join(root, sub);
}

std::string noSuiteRootRefusal(std::string_view program) {
  return std::string(program) +
         " cannot start: no home folder, where the suite root is by default: set HOME, or name a suite root in "
         "NORVALENT_ROOT, then start it again.";
}

namespace detail {

std::string suiteRootRefusalFor(std::string_view program, const std::string& root, bool made, int error) {
  const std::string why = std::string(made ? "cannot be written (" : "cannot be made (") + std::strerror(error) + ")";
  // The user's rights help only where the rights are the cause: a file
  // system mounted read-only, or a full one, refuses every user.
  const std::string refused = std::string(program) + " cannot start: the suite root " + root +
                              ", where the suite keeps its settings, journals and documents, " + why + ".\n";
  // A file size limit refuses the same files on every disk: another root
  // would not help.
  if (error == EFBIG)
    return refused + "This session's file size limit (ulimit -f) is too small for the suite's files: raise it, " +
           "then start it again.";
  const char* whatToDo = "Give this user the right to write that folder";
  if (error == EROFS) {
    whatToDo = "Its file system is mounted read-only: mount it for writing";
  } else if (error == ENOSPC || error == EDQUOT) {
    whatToDo = "Free space on its disk";
  }
  return refused + whatToDo + ", or name another suite root in NORVALENT_ROOT, then start it again.";
}

int storeNoRoomError(uint64_t limit, uint64_t freeRoom, uint64_t needed) {
  // Raising a limit helps only where it, and not the disk, stops the write.
  const bool limitStops = limit != RLIM_INFINITY && limit < needed && limit < freeRoom;
  return limitStops ? EFBIG : ENOSPC;
}

}  // namespace detail

namespace {
// The shared index a store's open makes anew: its first region.
constexpr uint64_t kStoreIndexBytes = 32 * 1024;

// Why the store at `root` found no room to open: the process's file size
// limit, or the disk.
int storeNoRoomErrorAt(const std::string& root) {
  struct ::rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return ENOSPC;
  uint64_t freeRoom = 0;
  folders::freeBytes(root, freeRoom);
  struct ::stat store {};
  const uint64_t storeBytes =
      ::stat(join(root, registry::kStoreFileName).c_str(), &store) == 0 ? static_cast<uint64_t>(store.st_size) : 0;
  return detail::storeNoRoomError(limit.rlim_cur, freeRoom, std::max(storeBytes, kStoreIndexBytes));
}
}  // namespace

// The suite root holds every setting, journal and document: one that cannot
// be made or written would show each setting as missing, or lose the work
// at its first save.  The user is told which folder and what to do.
std::string suiteRootRefusal(std::string_view program) {
  const std::string root = suiteRoot();
  if (root.empty()) return noSuiteRootRefusal(program);
  int error = 0;
  if (!ensureFolder(root, error)) return detail::suiteRootRefusalFor(program, root, false, error);
  if (::access(root.c_str(), W_OK | X_OK) != 0) return detail::suiteRootRefusalFor(program, root, true, errno);
  // Every program's settings are in the registry's store: one that has no
  // room to open would show each setting as missing.  (A root without a
  // store yet is left to the program's first setting, which makes it.)
  bool full = false;
  if (::access(join(root, registry::kStoreFileName).c_str(), F_OK) == 0 &&
      registry::storeReachable(&full) != registry::Result::Ok && full)
    return detail::suiteRootRefusalFor(program, root, true, storeNoRoomErrorAt(root));
  return "";
}

namespace {
// Names the folder provideRuntimeFolder() set, so that the processes it
// starts know XDG_RUNTIME_DIR as the suite's own.
constexpr const char* kProvidedRuntime = "NORVALENT_PROVIDED_RUNTIME_DIR";
}  // namespace

bool provideRuntimeFolder() {
  if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v) return true;
  // Without a suite root (no home folder) there is none: never a "run"
  // folder wherever the process was started.
  const std::string root = suiteRoot();
  if (root.empty() || !ensureFolder(root)) return false;
  std::string folder = join(root, "run");
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) == 0 && ::setenv(kProvidedRuntime, folder.c_str(), 1) == 0;
}

bool runtimeFolderProvided() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  const char* provided = std::getenv(kProvidedRuntime);
  return xdg && provided && std::string_view(xdg) == provided;
}

std::string systemFolder() {
  std::string folder = fromWindows("C:\\Windows\\System32");
  if (!folder.empty()) ensureFolder(folder);
  return folder;
}

bool isWindowsPath(std::string_view p) {
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') return true;
  return p.find('\\') != std::string_view::npos;
}

std::string fromWindows(std::string_view p) {
  if (!isWindowsPath(p)) return std::string(p);
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    std::string drive(1, static_cast<char>(std::tolower(static_cast<unsigned char>(p[0]))));
    const std::string folder = suiteFolder(drive);
    return folder.empty() ? "" : appendMatched(folder, splitComponents(p.substr(2)), 0);
  }
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    const std::string folder = suiteFolder("unc");
    return folder.empty() ? "" : appendMatched(folder, splitComponents(p.substr(2)), 0);
  }
  auto parts = splitComponents(p);
  bool absolute = p[0] == '\\' || p[0] == '/';
  if (absolute) {
    const std::string folder = suiteFolder("c");
    return folder.empty() ? "" : appendMatched(folder, parts, 0);
  }
  if (parts.empty()) return std::string();
  std::string base = parts[0];
  return appendMatched(matchCase("", base), parts, 1);
}

std::string join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string r(a);
  bool aSlash = r.back() == '/';
  bool bSlash = b.front() == '/';
  if (aSlash && bSlash) r.pop_back();
  else if (!aSlash && !bSlash) r += '/';
  r += b;
  return r;
}

std::string folderOf(std::string_view p) {
  auto pos = p.find_last_of('/');
  if (pos == std::string_view::npos) return std::string();
  if (pos == 0) return "/";
  return std::string(p.substr(0, pos));
}

std::string fileNameOf(std::string_view p) {
  auto pos = p.find_last_of('/');
  return std::string(pos == std::string_view::npos ? p : p.substr(pos + 1));
}

bool ensureFolder(const std::string& folder) {
  int error = 0;
  return ensureFolder(folder, error);
}

bool ensureFolder(const std::string& folder, int& error) {
  error = 0;
  if (folder.empty()) return true;
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) error = ENOTDIR;
    return error == 0;
  }
  std::string parent = folderOf(folder);
  if (!parent.empty() && parent != folder && !ensureFolder(parent, error)) return false;
  if (::mkdir(folder.c_str(), 0755) == 0) return true;
  error = errno;
  // Made meanwhile by another process: a folder is as good as made here.
  if (error == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) error = 0;
  return error == 0;
}

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

}  // namespace plat::path
