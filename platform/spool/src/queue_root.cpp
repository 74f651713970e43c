// The suite root a queue prints into, carried in its device URI.
#include "internal.h"

#include <plat/path.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_drivers.h>
#include <plat/spool_fax.h>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plat::spool::backend {

namespace {

constexpr std::string_view kRootQuery = "?root=";

std::string userName() {
  const uid_t uid = ::getuid();
  const passwd* pw = ::getpwuid(uid);
  return (pw && pw->pw_name ? std::string(pw->pw_name) + " (uid " : "uid (") + std::to_string(uid) + ")";
}

}  // namespace

std::string withSuiteRoot(std::string_view uri, std::string_view root) {
  return std::string(withoutSuiteRoot(uri)) + std::string(kRootQuery) + detail::percentEncoded(root, "/");
}

std::string_view withoutSuiteRoot(std::string_view uri) { return uri.substr(0, uri.find('?')); }

namespace {

// The file system of automounted folders, whose folders show nothing until
// they are mounted.
constexpr long kAutofsMagic = 0x0187;

// Whether `folder` is a mount point `table` names (/proc/self/mounts: the
// file systems mounted now; /etc/fstab: those the machine mounts at boot
// or on demand, noauto disks, automount points).  The tables escape blanks
// and the like as octal ("\040"); anything else after a backslash stands
// as written.
bool tableNamesMountPoint(const char* table, const std::string& folder) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  const auto unescaped = [&](const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
      if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
          octal(field[i + 3])) {
        out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
        i += 3;
      } else {
        out += field[i];
      }
    }
    return out;
  };
  std::ifstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string device, target;
    if (!(fields >> device >> target) || device.starts_with('#')) continue;
    std::string named = unescaped(target);
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    if (named == folder) return true;
  }
  return false;
}

// A folder that may be where another file system is mounted when it is
// there: an automounter's, one that cannot be read, or an empty folder
// /etc/fstab names as a mount point that is not mounted now (a home or a
// disk waiting to be mounted).  An empty folder that is mounted now (an
// empty disk) or that no table names is just a folder that a root was
// moved or removed from.  Limits: a disk mounted by hand or by the desktop
// on demand onto a folder /etc/fstab does not name, and a home a login
// mounts per user (not from /etc/fstab), count as gone while they are not
// mounted; a table's mount point is compared as written (not through
// links).
bool mayBeUnmounted(const std::string& folder) {
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0 || fs.f_type == kAutofsMagic) return true;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return true;
  bool empty = true;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty && tableNamesMountPoint("/etc/fstab", folder) && !tableNamesMountPoint("/proc/self/mounts", folder);
}

}  // namespace

bool suiteRootGone(const std::string& root) {
  struct stat st {};
  if (::stat(path::join(root, registry::kStoreFileName).c_str(), &st) == 0) return false;
  if (errno != ENOENT && errno != ENOTDIR) return false;
  // The root's folder there without its registry: the root was removed.
  // A folder missing on its path is known to be absent only below a folder
  // that is there and is no place a file system waits to be mounted on.
  std::filesystem::path folder = std::filesystem::path(root).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  const std::filesystem::path rootFolder = folder;
  while (::stat(folder.c_str(), &st) != 0) {
    if ((errno != ENOENT && errno != ENOTDIR) || !folder.has_relative_path()) return false;
    folder = folder.parent_path();
  }
  if (folder == rootFolder) return true;
  return !S_ISDIR(st.st_mode) || !mayBeUnmounted(folder.string());
}

std::string suiteRootOfUri(std::string_view uri) {
  const size_t at = uri.find(kRootQuery);
  return at == std::string_view::npos ? std::string() : detail::percentDecoded(uri.substr(at + kRootQuery.size()));
}

std::string adoptQueueRoot() {
  const char* uri = std::getenv("DEVICE_URI");
  const std::string named = suiteRootOfUri(uri ? uri : "");
  if (!named.empty()) ::setenv("NORVALENT_ROOT", named.c_str(), 1);
  const std::string root = path::suiteRoot();
  if (root.empty())
    return "The queue names no suite root, and the print server's user " + userName() +
           " has no home folder, where the suite root is by default, so the job did not print; run SuiteSetup "
           "--root with your suite root again, so that the queue names it";
  const std::string store = path::join(root, registry::kStoreFileName);
  struct stat st;
  if (::stat(root.c_str(), &st) != 0 && errno != EACCES) {
    return named.empty()
               ? "The queue names no suite root, and the print server's user " + userName() + " has none at " + root +
                     ", so the job did not print; run SuiteSetup --root with your suite root again, so "
                     "that the queue names it"
               : "The suite root " + root + " that the queue prints into is missing (moved or removed?), " +
                     "so the job did not print; run SuiteSetup --root with the root's new place again";
  }
  // A root whose registry is not made yet is made as it is used.
  if (::access(root.c_str(), R_OK | W_OK | X_OK) != 0 ||
      (::stat(store.c_str(), &st) == 0 && ::access(store.c_str(), R_OK | W_OK) != 0))
    return "The suite root " + root + " cannot be read and written by the user " + userName() +
           " that the print server runs this printer's jobs as, so the job did not print; let that user read and "
           "write the root, or print through a CUPS server of your own";
  // The print server runs its jobs letting only their own user read what
  // they make (umask 077): pages and records a job writes into another
  // user's root would be closed to that user.  What the job makes gets the
  // access the root's folder grants, through which its user let this one in.
  if (::stat(root.c_str(), &st) == 0 && st.st_uid != ::geteuid()) ::umask(~st.st_mode & 0777);
  return {};
}

}  // namespace plat::spool::backend

namespace plat::spool {

std::string backend::comparableFolder(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(folder, ec);
  return ec ? folder : p.string();
}

namespace detail {

std::string percentEncoded(std::string_view text, std::string_view keep) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

std::string percentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace detail

bool detail::deviceOfAnotherRoot(const std::string& device) {
  const std::string root = backend::suiteRootOfUri(device);
  if (root.empty() || backend::comparableFolder(root) == backend::comparableFolder(path::suiteRoot())) return false;
  return !backend::suiteRootGone(root);
}

QueueOwner queueOwner(std::string_view queue) {
  std::string device;
  switch (queueDevice(queue, device)) {
    case error::Ok: return detail::ownerOfDevice(device);
    case error::InvalidPrinterName: return QueueOwner::Free;
    default: return QueueOwner::Unknown;
  }
}

QueueOwner detail::ownerOfDevice(const std::string& device) {
  if (device.empty()) return QueueOwner::Unknown;
  const std::string scheme = device.substr(0, device.find(':'));
  if (device.find(':') == std::string::npos ||
      (scheme != backend::kScheme && scheme != kFaxBackendScheme && scheme != kGatewayBackendScheme))
    return QueueOwner::Taken;
  const std::string root = backend::suiteRootOfUri(device);
  if (root.empty()) return QueueOwner::Rootless;
  if (backend::comparableFolder(root) == backend::comparableFolder(path::suiteRoot())) return QueueOwner::Here;
  return backend::suiteRootGone(root) ? QueueOwner::Free : QueueOwner::Taken;
}

uint32_t claimQueue(std::string_view printer) {
  std::string queue;
  bool suite = false;
  if (!detail::findPrinter(printer, queue, suite) || queue.empty()) return error::InvalidPrinterName;
  std::string device;
  if (const uint32_t err = queueDevice(queue, device)) return err;
  if (detail::deviceOfAnotherRoot(device)) return error::InvalidPrinterName;
  const std::string scheme = device.substr(0, device.find(':'));
  if (scheme != backend::kScheme && scheme != kFaxBackendScheme) return error::Ok;
  const std::string here = backend::withSuiteRoot(device, path::suiteRoot());
  return here == device ? error::Ok : setDeviceOfQueue(queue, here);
}

}  // namespace plat::spool
