// SuiteSetup --remove: takes the installation away.  The desktop entries
// and icons of the suite root go (an entry that took the place of another
// installed root's is that root's again), the CUPS queues of its printers
// (printer_removal.cpp), and the installed folders' links to the
// programs and libraries; the documents, journals, settings and the phone
// book stay in the suite root, unless asked to go too (--with-documents),
// which removes the whole suite root.
#include "desktop_entries.h"
#include "steps.h"

#include <plat/file.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace suitesetup {

namespace {

namespace fs = std::filesystem;

size_t removeLinks(const fs::path& folder) {
  size_t removed = 0;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return 0;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink(ec) && fs::remove(it->path(), ec)) ++removed;
  }
  return removed;
}

// A folder this installer prepared: it holds the registry store or the
// installed folders.  Any other folder given as the root is the user's own.
bool isSuiteRoot(const fs::path& root) {
  std::error_code ec;
  return fs::is_regular_file(root / plat::registry::kStoreFileName, ec) || fs::is_directory(root / "c/Norvalent", ec);
}

// The same for the open folder `dir`.
bool isSuiteRootAt(int dir) {
  struct stat st {};
  return (::fstatat(dir, plat::registry::kStoreFileName, &st, 0) == 0 && S_ISREG(st.st_mode)) ||
         (::fstatat(dir, "c/Norvalent", &st, 0) == 0 && S_ISDIR(st.st_mode));
}

// The names in the open folder `dir` (a descriptor of its own reads them,
// so `dir` stays where it is); false when it cannot be read (`error`).
bool namesIn(int dir, std::vector<std::string>& names, int& error) {
  names.clear();
  const int own = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = own < 0 ? nullptr : ::fdopendir(own);
  if (!d) {
    error = errno;
    if (own >= 0) ::close(own);
    return false;
  }
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    errno = 0;
  }
  error = errno;
  ::closedir(d);
  return error == 0;
}

// What removeAllAt met on its way through the suite root; paths are
// under the root ("c/Norvalent/In").
struct Emptying {
  Emptying() = default;
  Emptying(const Emptying&) = delete;
  Emptying& operator=(const Emptying&) = delete;
  ~Emptying() {
    for (const auto& lead : leads) ::close(lead.second);
  }
  uint32_t major = 0, minor = 0;    // the suite root's file system
  std::vector<std::string> mounts;  // file systems mounted in the root, kept with what they hold
  // The folders kept as they lead to a mount, each with itself opened:
  // never removed, they are read again for late writes.
  std::vector<std::pair<std::string, int>> leads;
  std::string failed;  // the deepest entry that could not go
  std::string late;    // an entry that came into a folder after it was listed
};

// A removeAllAt result: the folder stays, as it leads to a file system
// mounted in it (no failure).
constexpr int kLeadsToMount = -1;

// Whether `name` in the open folder `dir` ("" for `dir` itself) is where a
// file system is mounted: the root of a mount (a bind mount too, on the
// root's own device), or a folder on another device than the root's.  Only
// folders are told by their device: a file of a layered file system may
// report the device of the layer it lies in.
bool mountedAt(int dir, const std::string& name, const Emptying& e) {
  struct statx sx {};
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name.empty() ? AT_EMPTY_PATH : 0);
  if (::statx(dir, name.c_str(), flags, STATX_TYPE, &sx) != 0) return false;
  return (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0 ||
         (S_ISDIR(sx.stx_mode) && (sx.stx_dev_major != e.major || sx.stx_dev_minor != e.minor));
}

// Removes the entry `name` (the root's `path`) of the open folder `dir`, a
// folder with everything in it; a link goes itself, never what it leads to,
// and a file system mounted there is not entered but kept (Emptying's
// `mounts`).  Each name is looked up in the folder opened before it, so
// nothing outside `dir` is reached whatever is renamed or re-linked
// meanwhile.  0, kLeadsToMount, or the errno of the first entry that could
// not go (one gone already is no failure), that entry in `failed`; a folder
// that is no longer empty when it is removed came by a late write, the
// entry written named in `late`.
int removeAllAt(int dir, const std::string& name, const std::string& path, Emptying& e) {
  const auto fail = [&](int error) {
    e.failed = path;
    return error;
  };
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : fail(errno);
  if (mountedAt(dir, name, e)) {
    e.mounts.push_back(path);
    return kLeadsToMount;
  }
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : fail(errno);
  const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return errno == ENOENT ? 0 : fail(errno);
  int error = 0;
  bool leadsToMount = false;
  std::vector<std::string> names;
  if (mountedAt(sub, "", e)) {  // mounted there after the look above
    e.mounts.push_back(path);
    leadsToMount = true;
  } else if (!namesIn(sub, names, error)) {
    fail(error);
  } else {
    for (const std::string& n : names) {
      const int r = removeAllAt(sub, n, path + "/" + n, e);
      if (r == kLeadsToMount) leadsToMount = true;
      else if ((error = r) != 0) break;
    }
  }
  if (!error && leadsToMount && path != e.mounts.back()) {
    if (const int kept = ::dup(sub); kept >= 0) e.leads.emplace_back(path, kept);
  }
  if (!error && !leadsToMount && ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    error = errno;
    int reading = 0;
    if ((error == ENOTEMPTY || error == EEXIST) && namesIn(sub, names, reading))
      e.late = names.empty() ? path : path + "/" + names.front();
    else fail(error);
  }
  ::close(sub);
  return error ? error : leadsToMount ? kLeadsToMount : 0;
}

// The first entry of a folder kept as it leads to a mount that is neither
// a mount nor such a folder: it came after the folder was listed ("" for
// none).  `error` is set when a folder cannot be read (its path in `late`).
std::string lateInLeads(const Emptying& e, int& error) {
  const auto kept = [&](const std::string& path) {
    return std::ranges::find(e.mounts, path) != e.mounts.end() ||
           std::ranges::any_of(e.leads, [&](const auto& lead) { return lead.first == path; });
  };
  std::vector<std::string> names;
  for (const auto& [path, fd] : e.leads) {
    if (!namesIn(fd, names, error)) return path;
    for (const std::string& n : names)
      if (!kept(path + "/" + n)) return path + "/" + n;
  }
  return {};
}

// What came into the root `dir`, kept for its mounts, or into a folder on
// the way to them after the store went: the first entry other than those
// that lead to the mounts (`toMounts`), a store file among them; "" for
// none, and when a folder cannot be read.
std::string writtenBesideMounts(int dir, const std::vector<std::string>& toMounts, const Emptying& e) {
  std::vector<std::string> names;
  int reading = 0;
  const auto written = [&](const std::string& name) { return std::ranges::find(toMounts, name) == toMounts.end(); };
  if (namesIn(dir, names, reading))
    if (const auto other = std::ranges::find_if(names, written); other != names.end()) return *other;
  const std::string late = lateInLeads(e, reading);
  return reading ? "" : late;
}

// What removeRoot did, for the report line.
struct RootRemoval {
  std::string refused;   // why nothing was removed ("" when the removal began)
  std::string kept;      // with `refused`: the suite root's folder, when it is still one ("" otherwise)
  std::string stopped;   // what stopped it while the root was still a suite root ("" for none)
  std::string late;      // what was written into the root while it was emptied, its store kept ("" for none)
  std::string written;   // what was written into the folder after its suite files went ("" for none)
  std::string staysWhy;  // why the emptied folder, or the link naming it, stays ("" when all went)
  std::string stays;     // which of them stays
};

// The root as named, without trailing slashes ("suite/" names "suite").
fs::path namedRoot(const std::string& root) {
  std::string named = root;
  while (named.size() > 1 && named.back() == '/') named.pop_back();
  return named;
}

// Where a link leads once its target may be gone: the chain of links
// followed by hand (canonical needs the end to be there), the end's
// parent resolved.
fs::path whereLinkLeads(fs::path p) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) return {};
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return fs::weakly_canonical(p, ec);
}

// Where the open folder `dir` is now, moved or not ("" when it is gone).
std::string whereNow(int dir) {
  std::error_code ec;
  const std::string now = fs::read_symlink("/proc/self/fd/" + std::to_string(dir), ec).string();
  return ec || !now.starts_with('/') || now.ends_with(" (deleted)") ? "" : now;
}

// The store's own files: the registry store and its journals.
bool isStore(const std::string& name) {
  const std::string store = plat::registry::kStoreFileName;
  for (const char* own : {"", "-journal", "-wal", "-shm"})
    if (name == store + own) return true;
  return false;
}

// Why the removal of the suite root `folder`, opened as `dir` and found at
// `where` now, is refused: `root` no longer resolves to it, its parent no
// longer holds it under its name (`inPlace`), or it is no suite root any
// more; "" when it goes ahead.
std::string refusal(const std::string& root, const fs::path& folder, int dir, const std::string& where,
                    const std::function<bool()>& inPlace) {
  std::error_code ec;
  const fs::path now = fs::canonical(root, ec);
  const bool moved = !where.empty() && where != folder;
  if (ec && moved)
    return "the suite root " + folder.string() + " was moved to " + where +
           (namedRoot(root) == folder ? "" : " and " + root + " leads nowhere now");
  if (ec) return "cannot find " + root + " any more: " + ec.message();
  if (now != folder) return root + " leads to " + now.string() + " now, no longer to the suite root " + folder.string();
  if (!inPlace())
    return !moved ? folder.string() + " was put in the place of the suite root"
                  : "the suite root " + folder.string() + " was moved to " + where;
  if (!isSuiteRootAt(dir)) return folder.string() + " is no suite root any more";
  return {};
}

// Removes the suite root `folder` with everything in it: what the root
// named `root` resolved to when the removal began, `open` that folder
// opened then.  Through that open folder it is checked (the root must
// still resolve to it, its parent must still hold it under its name, and
// it must still be a suite root: a link re-pointed meanwhile, at the user's
// documents, or a folder moved away is refused) and emptied, so what goes
// is the folder checked even when the root is re-pointed after the check.
// The removal takes two passes: everything but the registry store (its
// journal files with it) first; then, when nothing new came in meanwhile,
// the store last.  A removal cut short (killed, a file that cannot be
// removed, a program still writing there) so leaves a folder that is still
// a suite root, which the next removal takes.  A file system mounted in the
// root (a network share, a bind mount) is not entered: it stays with the
// folders that lead to it.  Once the store is gone nothing of the suite is
// left: a folder that cannot go then while it is empty (a mount point, a
// parent the user may not write, one moved away) stays, and the report
// says so rather than send the user to a removal that would find no suite
// root.  The folder goes through its parent, opened here, and only while
// that still holds it under its name.  A root given as a link (or with a
// trailing slash) names the folder it resolves to: the folder goes, then
// the link the root names if it still leads there; the links further
// along a chain are other folders' and stay.
RootRemoval removeRoot(const std::string& root, const fs::path& folder, const plat::file::Folder& open) {
  RootRemoval out;
  std::error_code ec;
  const int dir = open.fd();
  // The parent is only looked into and removed from: it need not be readable.
  const int parent = ::open(folder.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const struct Closing {
    int fd;
    ~Closing() {
      if (fd >= 0) ::close(fd);
    }
  } closing{parent};
  const std::string base = folder.filename().string();
  struct stat opened {};
  ::fstat(dir, &opened);
  const auto inPlace = [&] {
    struct stat st {};
    return parent >= 0 && !base.empty() && ::fstatat(parent, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_dev == opened.st_dev && st.st_ino == opened.st_ino;
  };
  const std::string where = whereNow(dir);
  out.refused = refusal(root, folder, dir, where, inPlace);
  if (!out.refused.empty()) {
    // The folder found when the removal began, wherever it is now, if it
    // is still a suite root: the user may finish the removal or undo it.
    if (!where.empty() && isSuiteRootAt(dir)) out.kept = where;
    return out;
  }
  const auto fail = [&](std::string& why, const std::string& what, int error) {
    why = what + ": " + std::strerror(error);
    return out;
  };
  std::vector<std::string> names;
  int error = 0;
  if (!namesIn(dir, names, error)) return fail(out.stopped, "cannot read " + folder.string(), error);
  Emptying emptying;
  {
    struct statx sx {};
    ::statx(dir, "", AT_EMPTY_PATH, STATX_TYPE, &sx);
    emptying.major = sx.stx_dev_major;
    emptying.minor = sx.stx_dev_minor;
  }
  std::vector<std::string> toMounts;  // the names in the root that lead to a mounted file system
  for (const std::string& name : names) {
    if (isStore(name)) continue;
    error = removeAllAt(dir, name, name, emptying);
    if (error == kLeadsToMount) toMounts.push_back(name);
    else if (!emptying.late.empty()) {
      out.late = (folder / emptying.late).string();
      return out;
    } else if (error) return fail(out.stopped, "cannot remove " + (folder / emptying.failed).string(), error);
  }
  // The second pass: only the store may be left, and the way to a mount.
  // The folders on that way were not removed, so nothing looked for late
  // writes in them yet: they are read now.
  const auto leftOver = [&](const std::string& name) {
    return !isStore(name) && std::ranges::find(toMounts, name) == toMounts.end();
  };
  if (!namesIn(dir, names, error)) return fail(out.stopped, "cannot read " + folder.string(), error);
  if (const auto other = std::ranges::find_if(names, leftOver); other != names.end()) {
    out.late = (folder / *other).string();
    return out;
  }
  if (const std::string late = lateInLeads(emptying, error); !late.empty()) {
    if (error) return fail(out.stopped, "cannot read " + (folder / late).string(), error);
    out.late = (folder / late).string();
    return out;
  }
  const std::string store = plat::registry::kStoreFileName;
  std::ranges::sort(names, [&](const std::string& a, const std::string& b) { return (a == store) < (b == store); });
  for (const std::string& name : names)
    if (isStore(name) && ::unlinkat(dir, name.c_str(), 0) != 0 && (error = errno) != ENOENT)
      return fail(out.stopped, "cannot remove " + (folder / name).string(), error);
  if (!emptying.mounts.empty()) {
    // The root stays for its mounts, so its removal cannot tell of a write
    // since the look above: the root and the way to the mounts are read
    // once more.  The store is gone by now, so a store file there is a late
    // write too (a suite program still running made a new, empty one).
    if (const std::string late = writtenBesideMounts(dir, toMounts, emptying); !late.empty()) {
      // The store is gone, so a second removal would find no suite root.
      out.written = (folder / late).string() + " was written into " + root +
                    " after its store went (is a suite program still running?)";
      return out;
    }
    std::string mounts;
    for (const std::string& m : emptying.mounts) mounts += (mounts.empty() ? "" : ", ") + (folder / m).string();
    out.stays = "what is mounted at " + mounts + ", with the folders that lead there,";
    out.staysWhy = "a file system mounted in the suite root is not removed with it";
    return out;
  }
  if (!inPlace()) {
    const std::string moved = whereNow(dir);
    out.stays = moved.empty() ? "" : "the emptied folder, now " + moved + ",";
    out.staysWhy = "it was moved while the removal ran";
    return out;
  }
  if (::unlinkat(parent, base.c_str(), AT_REMOVEDIR) != 0) {
    error = errno;
    int reading = 0;
    if (!namesIn(dir, names, reading) || !names.empty()) {
      // The store is gone, so a second removal would find no suite root.
      out.written = "cannot remove " + folder.string() + ": " + std::strerror(error) + " (something wrote into " +
                    root + " meanwhile; is a suite program still running?)";
      return out;
    }
    out.stays = "the empty folder " + folder.string();
    out.staysWhy = std::strerror(error);
    return out;
  }
  const fs::path link = namedRoot(root);
  if (fs::is_symlink(link, ec) && whereLinkLeads(link) == folder) {
    if (fs::remove(link, ec); ec) {
      out.stays = "the link " + link.string();
      out.staysWhy = ec.message();
    }
  }
  return out;
}

}  // namespace

int removeInstallation(const std::string& root, bool withDocuments, plat::ipc::Mutex& installing) {
  // Only a suite root's registry is read: opening it would make one in
  // the user's own folder.  The folder the root resolves to now is the one
  // checked, and the one removed with the documents.
  std::error_code ec;
  const fs::path folder = fs::canonical(root, ec);
  const bool suite = !ec && isSuiteRoot(folder);
  // The folder to remove with the documents is opened now: whatever is
  // moved or re-linked meanwhile, it is the one emptied, or the one named
  // when the removal is refused.
  plat::file::Folder open;
  if (suite && withDocuments && open.open(folder.string()) != plat::file::Status::Ok) {
    // There, but not to be read (no right to list it): nothing is removed.
    std::fprintf(stderr,
                 "SuiteSetup: cannot open %s: %s, so nothing of the suite root %s was removed; once that is mended, "
                 "SuiteSetup --remove --with-documents --root %s removes it\n",
                 folder.c_str(), std::strerror(errno), root.c_str(), shellWord(root).c_str());
    return 1;
  }
  const std::vector<std::string> otherRoots = otherInstalledRoots(root);
  const RemovedEntries entries = removeDesktopEntries(root);
  if (!applicationsFolder().empty())
    std::printf("Desktop: %zu entries removed from %s\n", entries.removed, applicationsFolder().c_str());
  for (const auto& [other, count] : entries.handedBack)
    std::printf("Desktop: %zu entries start the programs of the suite root %s again\n", count, other.c_str());
  for (const std::string& file : entries.failed)
    std::fprintf(stderr, "SuiteSetup: cannot write again or remove %s\n", file.c_str());
  // With the documents, the printers' step reads the records of the
  // folder opened above, through that open folder, wherever it was moved
  // meanwhile: not of whatever the root's link leads to by then.  A record
  // is removed only where the store still is: no store is made where the
  // folder was moved away from.
  if (suite && withDocuments) ::setenv("NORVALENT_ROOT", folder.c_str(), 1);
  const std::string storeRoot = suite && withDocuments ? "/proc/self/fd/" + std::to_string(open.fd()) : root;
  const size_t printersLeft = suite ? removePrinters(root, storeRoot, withDocuments, otherRoots) : 0;
  if (suite && withDocuments) ::setenv("NORVALENT_ROOT", root.c_str(), 1);
  if (withDocuments) {
    if (!suite) {
      std::fprintf(stderr,
                   "SuiteSetup: %s is not a suite root (it holds no registry.sqlite and no c/Norvalent); "
                   "nothing of it was removed\n",
                   root.c_str());
      return 1;
    }
    // The root's named objects go with it (their folder is named after the
    // root as it resolves, so before the root goes): nothing of it stays in
    // the machine's shared memory folder.
    if (installing.valid()) installing.release();
    installing.close();
    NvIpcRemoveRuntimeFolder();
    const bool viaLink = fs::is_symlink(namedRoot(root), ec);
    const RootRemoval removal = removeRoot(root, folder, open);
    const std::string again = "SuiteSetup --remove --with-documents --root " + shellWord(root);
    if (!removal.refused.empty()) {
      std::string kept;
      if (!removal.kept.empty())
        kept = "; the suite root " + removal.kept + " is kept: SuiteSetup --remove --with-documents --root " +
               shellWord(removal.kept) + " removes it, SuiteSetup --root " + shellWord(removal.kept) +
               " makes its desktop entries and printers again";
      const std::string gone = printersLeft == 0 ? "desktop entries and printers of " + root + " are gone already"
                                                 : "desktop entries of " + root +
                                                       " are gone already, and its printers but for the CUPS queues "
                                                       "named above as not removed";
      std::fprintf(stderr,
                   "SuiteSetup: %s (changed while the removal ran), so nothing was removed with the documents; the "
                   "%s%s\n",
                   removal.refused.c_str(), gone.c_str(), kept.c_str());
      return 1;
    }
    if (!removal.stopped.empty()) {
      std::fprintf(stderr,
                   "SuiteSetup: %s, so the suite root %s is removed only in part; once that is mended, %s removes "
                   "the rest\n",
                   removal.stopped.c_str(), root.c_str(), again.c_str());
      return 1;
    }
    if (!removal.late.empty()) {
      std::fprintf(stderr,
                   "SuiteSetup: %s was written into %s while it was removed (is a suite program still running?), "
                   "so the suite root %s is removed only in part: end the program that wrote it, then run %s "
                   "again, which removes what was written too (move it out of the suite root first to keep it)\n",
                   removal.late.c_str(), root.c_str(), root.c_str(), again.c_str());
      return 1;
    }
    if (!removal.written.empty()) {
      std::fprintf(stderr,
                   "SuiteSetup: %s; the suite's own files are removed, and what was written there stays: end the "
                   "program that wrote it, then remove %s yourself\n",
                   removal.written.c_str(), folder.c_str());
      return 1;
    }
    const std::string resolved = !viaLink ? "" : " (the folder " + folder.string() + ")";
    if (!removal.stays.empty()) {
      // Nothing of the suite is left to remove: a second removal would
      // find no suite root.
      std::printf("Suite root %s%s removed with its documents and journals; %s stays: %s\n", root.c_str(),
                  resolved.c_str(), removal.stays.c_str(), removal.staysWhy.c_str());
      return 0;
    }
    std::printf("Suite root %s%s removed with its documents and journals\n", root.c_str(), resolved.c_str());
    return 0;
  }
  size_t links = 0;
  for (const char* installed : {"c/Norvalent/Program", "c/Norvalent/Paperdesk"})
    links += removeLinks(fs::path(plat::path::join(root, installed)));
  std::printf(
      "Programs: %zu links removed; the documents, journals and settings stay in %s "
      "(SuiteSetup --remove --with-documents removes them too)\n",
      links, root.c_str());
  return 0;
}

}  // namespace suitesetup
