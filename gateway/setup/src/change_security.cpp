// Opening a shared file to the setup's group.  Everyone's full access, as
// the setup gave it on Win32, would let any local user replace the gateway's
// files; the group that uses them gets read and write instead, others keep
// at most read access, and a symbolic link is never followed.  The build
// for the older systems does nothing here.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <plat/path.h>
#include <plat/registry.h>

#include "vorninst/vorninst.h"

#ifndef VORNINST_NO_SECURITY
namespace {

constexpr int kFileObject = 1;
constexpr const char* kSetupKey = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Setup";

// The group named by "SharedGroup", or the user's primary group.
bool sharedGroup(gid_t& out) {
  out = ::getgid();
  std::string name;
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, kSetupKey, key) != plat::registry::Result::Ok ||
      key.queryString("SharedGroup", name) != plat::registry::Result::Ok || name.empty())
    return true;
  group g{};
  group* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getgrnam_r(name.c_str(), &g, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return false;
  out = g.gr_gid;
  return true;
}

int openToGroup(const char* objectName) {
  std::string path = plat::path::isWindowsPath(objectName) ? plat::path::fromWindows(objectName) : objectName;
  if (path.empty()) return 0;
  gid_t gid = 0;
  if (!sharedGroup(gid)) return 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
  if (ok && st.st_gid != gid) ok = ::fchown(fd, static_cast<uid_t>(-1), gid) == 0;
  if (ok) {
    mode_t mode = st.st_mode & 07777;
    mode |= S_IRGRP | S_IWGRP;
    if (S_ISDIR(st.st_mode) || (mode & S_IXUSR)) mode |= S_IXGRP;
    mode &= ~static_cast<mode_t>(S_IWOTH | S_ISUID);
    ok = ::fchmod(fd, mode) == 0;
  }
  ::close(fd);
  return ok ? 1 : 0;
}

}  // namespace
#endif

NV_ENTRY int ChangeSecurity(int objectType, const char* objectName) {
  return plat::guardedEntry(0, [&] {
#ifdef VORNINST_NO_SECURITY
    (void)objectType;
    (void)objectName;
    return 0;
#else
    // Registry keys carry no access rights in the suite's store.
    if (objectType != kFileObject || objectName == nullptr) return 0;
    return openToGroup(objectName);
#endif
  });
}
