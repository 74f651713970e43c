// SuiteSetup --remove: takes the installation away.  The desktop entries
// and icons of the suite root go (an entry that took the place of another
// installed root's is that root's again), the CUPS queues of its printers
// (printer_removal.cpp), and the installed folders' links to the
// programs and libraries; the documents, journals, settings and the phone
// book stay in the suite root, unless asked to go too (--with-documents),
// which removes the whole suite root.
#include "desktop_entries.h"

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

// Removes the entry `name` of the open folder `dir`, a folder with
// everything in it; a link goes itself, never what it leads to.  Each name
// is looked up in the folder opened before it, so nothing outside `dir` is
// reached whatever is renamed or re-linked meanwhile.  0, or the errno of
// the first entry that could not go (one gone already is no failure).
int removeAllAt(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
  const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return errno;
  std::vector<std::string> names;
  int error = 0;
  if (namesIn(sub, names, error))
    for (const std::string& n : names)
      if ((error = removeAllAt(sub, n)) != 0) break;
  ::close(sub);
  if (error) return error;
  return ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT ? 0 : errno;
}

// What removeRoot did, for the report line.
struct RootRemoval {
  std::string refused;   // why nothing was removed ("" when the removal began)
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

// Removes the suite root `folder` (what the root named `root` resolved to
// when the removal began) with everything in it.  The folder is opened
// and, through that open folder, checked (the root must still resolve to
// it, and it must still be a suite root: a link re-pointed meanwhile, at
// the user's documents, is refused) and emptied, so what goes is the
// folder checked even when the root is re-pointed after the check.  The
// removal takes two passes: everything but the registry store (its
// journal files with it) first; then, when nothing new came in meanwhile,
// the store last.  A removal cut short (killed, a file that cannot be
// removed, a program still writing there) so leaves a folder that is
// still a suite root, which the next removal takes.  Once the store is
// gone nothing of the suite is left: a folder that cannot go then while
// it is empty (a mount point, a parent the user may not write) stays, and
// the report says so rather than send the user to a removal that would
// find no suite root.  A root given as a link (or with a trailing slash)
// names the folder it resolves to: the folder goes, then the link the root
// names if it still leads there; the links further along a chain are
// other folders' and stay.
RootRemoval removeRoot(const std::string& root, const fs::path& folder) {
  RootRemoval out;
  const std::string store = plat::registry::kStoreFileName;
  const auto isStore = [&](const std::string& name) { return name.rfind(store, 0) == 0; };
  std::error_code ec;
  plat::file::Folder open;
  const int opening = open.open(folder.string()) == plat::file::Status::Ok ? 0 : errno;
  const int dir = open.fd();
  struct stat opened {};
  struct stat named {};
  const bool same = dir >= 0 && ::fstat(dir, &opened) == 0 && ::stat(folder.c_str(), &named) == 0 &&
                    opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
  const fs::path now = fs::canonical(root, ec);
  if (ec) out.refused = "cannot find " + root + " any more: " + ec.message();
  else if (now != folder)
    out.refused = root + " leads to " + now.string() + " now, no longer to the suite root " + folder.string();
  else if (opening) out.refused = "cannot open " + folder.string() + ": " + std::strerror(opening);
  else if (!same) out.refused = folder.string() + " was put in the place of the suite root";
  else if (!isSuiteRootAt(dir)) out.refused = folder.string() + " is no suite root any more";
  if (!out.refused.empty()) return out;
  const auto fail = [&](std::string& why, const std::string& what, int error) {
    why = what + ": " + std::strerror(error);
    return out;
  };
  std::vector<std::string> names;
  int error = 0;
  if (!namesIn(dir, names, error)) return fail(out.stopped, "cannot read " + folder.string(), error);
  for (const std::string& name : names)
    if (!isStore(name) && (error = removeAllAt(dir, name)) != 0)
      return fail(out.stopped, "cannot remove " + (folder / name).string(), error);
  // The second pass: only the store may be left.
  if (!namesIn(dir, names, error)) return fail(out.stopped, "cannot read " + folder.string(), error);
  if (const auto other = std::ranges::find_if_not(names, isStore); other != names.end()) {
    out.late = (folder / *other).string();
    return out;
  }
  std::ranges::sort(names, [&](const std::string& a, const std::string& b) { return (a == store) < (b == store); });
  for (const std::string& name : names)
    if (::unlinkat(dir, name.c_str(), 0) != 0 && (error = errno) != ENOENT)
      return fail(out.stopped, "cannot remove " + (folder / name).string(), error);
  if (::rmdir(folder.c_str()) != 0) {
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
  open.close();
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
  const std::vector<std::string> otherRoots = otherInstalledRoots(root);
  const RemovedEntries entries = removeDesktopEntries(root);
  if (!applicationsFolder().empty())
    std::printf("Desktop: %zu entries removed from %s\n", entries.removed, applicationsFolder().c_str());
  for (const auto& [other, count] : entries.handedBack)
    std::printf("Desktop: %zu entries start the programs of the suite root %s again\n", count, other.c_str());
  for (const std::string& file : entries.failed)
    std::fprintf(stderr, "SuiteSetup: cannot write again or remove %s\n", file.c_str());
  // With the documents, the printers' step reads the registry of the
  // folder found above, not of whatever the root's link leads to by then
  // (a store would be made there); that store goes, so the rule that
  // follows a moved root may rewrite it.
  if (suite && withDocuments) ::setenv("NORVALENT_ROOT", folder.c_str(), 1);
  if (suite) removePrinters(root, withDocuments, otherRoots);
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
    const RootRemoval removal = removeRoot(root, folder);
    if (!removal.refused.empty()) {
      std::fprintf(stderr,
                   "SuiteSetup: %s (changed while the removal ran), so the documents and the folder %s were not "
                   "removed; its desktop entries and printers are gone already, and SuiteSetup --root %s makes "
                   "them again\n",
                   removal.refused.c_str(), folder.c_str(), folder.c_str());
      return 1;
    }
    if (!removal.stopped.empty()) {
      std::fprintf(stderr,
                   "SuiteSetup: %s, so the suite root %s is removed only in part; SuiteSetup --remove "
                   "--with-documents --root with it again removes the rest once that is mended\n",
                   removal.stopped.c_str(), root.c_str());
      return 1;
    }
    if (!removal.late.empty()) {
      std::fprintf(stderr,
                   "SuiteSetup: %s was written into %s while it was removed (is a suite program still running?), "
                   "so the suite root %s is removed only in part: end the program that wrote it, then run "
                   "SuiteSetup --remove --with-documents --root %s again\n",
                   removal.late.c_str(), root.c_str(), root.c_str(), root.c_str());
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
