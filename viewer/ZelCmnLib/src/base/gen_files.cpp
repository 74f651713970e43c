// Files and folders: the user's temporary folder, numbered folders, copies
// and moves that never leave a partial target, folder removal that never
// follows a link, file titles and the program folder.
#include <dirent.h>
#include <fcntl.h>
#include <plat/export.h>
#include <plat/file.h>
#include <plat/folders.h>
#include <plat/path.h>
#include <plat/text.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zelcmn/gen.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/gen.h"

namespace zel::gen {
namespace {

// Creates, copies and removes files and folders for the library, with the Gen exports as thin
// wrappers at the end. Copies go through a temporary file beside the target, and a move is a copy
// followed by removal of the source. Numbered folders made as held keep an open descriptor in a
// process-wide table guarded by a mutex; removing such a folder also drops its entry. Removal
// works through open directory descriptors and does not follow links.
std::string withSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The root folder keeps its only slash.
std::string withoutSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Removes what a folder holds; `dir` is open on it.
bool removeEntries(int dir) {
  // The directory stream takes over its descriptor and closes it, so it gets a copy; dir itself is
  // still needed for the calls on the entries.
  int listFd = ::dup(dir);
  if (listFd < 0) return false;
  DIR* d = ::fdopendir(listFd);
  if (!d) {
    ::close(listFd);
    return false;
  }
  // The names are gathered before anything is removed, so the listing is not disturbed by its own
  // deletions.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  bool ok = true;
  for (const std::string& name : names) {
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that vanished since the listing is as good as removed.
      ok = ok && errno == ENOENT;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // A read-only folder is made writable for its owner, as Win32 set
      // attributes to normal, so that its entries can go.
      ::fchmodat(dir, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
      // If the name has become a link since the check above, the open fails instead of leaving the
      // folder.
      int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) {
        ok = false;
        continue;
      }
      bool emptied = removeEntries(sub);
      ::close(sub);
      // The earlier result stands last in the condition, so one failed entry does not keep the
      // later ones from being removed.
      ok = emptied && ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 && ok;
    } else {
      // This also takes links, removing the link itself and not what it points to.
      ok = ::unlinkat(dir, name.c_str(), 0) == 0 && ok;
    }
  }
  return ok;
}

// The numbered folders this process made and has not removed, each held
// open with its lock.  Never destroyed: images may be freed at exit.
struct HeldFolders {
  std::mutex lock;
  std::map<std::string, int> fds;
};

HeldFolders& heldFolders() {
  static HeldFolders* held = new HeldFolders;
  return *held;
}

void hold(const std::string& folder) {
  const int fd = plat::file::holdFolder(folder, true);
  // Without a descriptor the folder is still used, but it has no entry in the table.
  if (fd < 0) return;
  HeldFolders& held = heldFolders();
  std::lock_guard<std::mutex> guard(held.lock);
  // A lock kept under the name is that of a folder removed some other way:
  // the new folder's takes its place.
  if (auto [at, added] = held.fds.try_emplace(folder, fd); !added) {
    ::close(at->second);
    at->second = fd;
  }
}

// Closing the descriptor ends the hold. The name must be spelled as it was when the folder was
// made, without a slash at its end.
void release(const std::string& folder) {
  HeldFolders& held = heldFolders();
  std::lock_guard<std::mutex> guard(held.lock);
  if (auto at = held.fds.find(folder); at != held.fds.end()) {
    ::close(at->second);
    held.fds.erase(at);
  }
}

}  // namespace

std::string userTempFolder() {
  std::string folder = plat::folders::tempFolder();
  struct stat st;
  // lstat looks at the name itself, so a link to a folder is refused, as is a folder of another
  // user.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return "";
  // Mode 0777 becomes 0755 and 0770 becomes 0750; if that cannot be set, the folder is not used.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::chmod(folder.c_str(), st.st_mode & 0755) != 0) return "";
  return withSlash(folder);
}

// The base must bring its own slash, as the parts are simply joined: base /tmp/ and prefix IMG try
// /tmp/IMG00, then /tmp/IMG01, and after 99 /tmp/IMG100.
std::optional<std::string> makeNumberedFolder(std::string_view base, std::string_view prefix, bool held) {
  constexpr int kMostTries = 1000000;
  for (int n = 0; n < kMostTries; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", n);
    std::string folder = std::string(base) + std::string(prefix) + number;
    if (::mkdir(folder.c_str(), 0700) == 0) {
      if (!held) return folder;
      // The hold comes before the clearing, so the new folder is already locked when folders that
      // no process holds are looked for.
      hold(folder);
      plat::file::removeEndedFolders(std::string(base), folder, [prefix](std::string_view name) {
        // At least two digits and nothing else may follow the prefix: with IMG, the names IMG07
        // and IMG100 match, while IMG7 and IMG07a do not.
        if (name.size() < prefix.size() + 2 || name.substr(0, prefix.size()) != prefix) return false;
        return name.substr(prefix.size()).find_first_not_of("0123456789") == std::string_view::npos;
      });
      return folder;
    }
    // An existing name leads on to the next number; any other error, such as a missing base, would
    // meet the other numbers too.
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// Results are -1 for an unreadable source, -2 when the temporary file cannot be made or put in
// place, -3 for a read error and -4 for a write error. The target is not touched before the final
// replace.
int32_t copyFile(const std::string& source, const std::string& target) {
  namespace pf = plat::file;
  pf::File from;
  if (from.openRead(source) != pf::Status::Ok) return -1;
  struct stat st;
  mode_t mode = ::fstat(from.fd(), &st) == 0 ? (st.st_mode & 0777) : 0644;
  std::string temp;
  pf::File to;
  std::string leaf = plat::path::fileNameOf(target);
  if (leaf.empty() || pf::createTemp(plat::path::folderOf(target), "." + leaf + ".", temp, to, mode) != pf::Status::Ok)
    return -2;
  int32_t result = 0;
  std::vector<uint8_t> block(1 << 16);
  for (;;) {
    size_t got = 0;
    if (from.readSome(block.data(), block.size(), got) != pf::Status::Ok) {
      result = -3;
      break;
    }
    if (got == 0) break;
    if (to.write(block.data(), got) != pf::Status::Ok) {
      result = -4;
      break;
    }
  }
  // Syncing and closing come before the replace, so a late write error is found while the old
  // target still stands.
  if (result == 0 && (to.sync() != pf::Status::Ok || to.close() != pf::Status::Ok)) result = -4;
  if (result == 0 && pf::replace(temp, target) != pf::Status::Ok) result = -2;
  if (result != 0) {
    to.close();
    ::unlink(temp.c_str());
  }
  return result;
}

int32_t moveFile(const std::string& source, const std::string& target) {
  if (int32_t r = copyFile(source, target); r != 0) return r;
  // With -5 the copy is complete and both files exist.
  return ::unlink(source.c_str()) == 0 ? 0 : -5;
}

bool deleteFolder(const std::string& given) {
  std::string folder = withoutSlash(given);
  struct stat st;
  if (folder.empty() || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  ::chmod(folder.c_str(), (st.st_mode & 07777) | S_IRWXU);
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return false;
  bool emptied = removeEntries(dir);
  ::close(dir);
  const bool gone = emptied && ::rmdir(folder.c_str()) == 0;
  // The hold is dropped even when the removal failed, so what is left may be cleared when a later
  // held folder is made.
  release(folder);
  return gone;
}

// Only the last extension goes: C:\docs\b.tar.gz gives b.tar, and .profile gives an empty title.
std::string fileTitle(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string programFolder() { return withSlash(plat::path::programFolder()); }

CurrentFolder::CurrentFolder(const std::string& folder) {
  char buf[4096];
  if (::getcwd(buf, sizeof buf)) saved_ = buf;
  // An empty saved_ tells the destructor to do nothing, so a failed change is not followed by a
  // change back. The current folder belongs to the whole process, so other threads see it as well.
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) saved_.clear();
}

CurrentFolder::~CurrentFolder() {
  if (!saved_.empty() && ::chdir(saved_.c_str()) != 0) saved_.clear();
}

bool copyOut(char* out, size_t size, std::string_view text) {
  if (!out || size == 0) return false;
  return plat::text::copyToBuffer(out, size, text) == text.size();
}

}  // namespace zel::gen

NV_ENTRY void GenGetFileTitle(const char* path, char* out) {
  plat::guardedEntry([&] { zel::gen::copyOut(out, GEN_PATH_SIZE, zel::gen::fileTitle(path ? path : "")); });
}

NV_ENTRY int32_t GenGetTempDir(const char* base, const char* prefix, char* out) {
  return plat::guardedEntry(int32_t(-1), [&]() -> int32_t {
    if (out) out[0] = '\0';
    if (!base || !prefix || !out) return -1;
    std::optional<std::string> folder = zel::gen::makeNumberedFolder(base, prefix);
    if (!folder) return -1;
    // A folder whose name does not fit would be unknown to the caller, so it is removed again.
    if (!zel::gen::copyOut(out, GEN_PATH_SIZE, *folder)) {
      ::rmdir(folder->c_str());
      out[0] = '\0';
      return -1;
    }
    return 0;
  });
}

NV_ENTRY int32_t GenMoveFile(const char* source, const char* target) {
  return plat::guardedEntry(int32_t(-4), [&] { return source && target ? zel::gen::moveFile(source, target) : -1; });
}

NV_ENTRY int32_t GenCopyFile(const char* source, const char* target) {
  return plat::guardedEntry(int32_t(-4), [&] { return source && target ? zel::gen::copyFile(source, target) : -1; });
}

NV_ENTRY int32_t GenDeleteDir(const char* folder) {
  return plat::guardedEntry(int32_t(-1), [&] { return folder && zel::gen::deleteFolder(folder) ? 0 : -1; });
}

NV_ENTRY void GenGetModuleDir(char* out) {
  plat::guardedEntry([&] { zel::gen::copyOut(out, GEN_PATH_SIZE, zel::gen::programFolder()); });
}
