// SuiteSetup --remove: takes the installation away.  The desktop entries
// and icons of the suite root go (an entry that took the place of another
// installed root's is that root's again), the CUPS queues of its printers
// (printer_removal.cpp), and the installed folders' links to the
// programs and libraries; the documents, journals, settings and the phone
// book stay in the suite root, unless asked to go too (--with-documents),
// which removes the whole suite root.
#include "desktop_entries.h"

#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// What removeRoot did, for the report line.
struct RootRemoval {
  std::string refused;   // why nothing was removed ("" when the removal began)
  std::string stopped;   // what stopped it while the root was still a suite root ("" for none)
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
// when the removal began) with everything in it.  Right before it is
// emptied the root must still resolve to that folder and the folder still
// be a suite root: a link re-pointed meanwhile (at the user's documents)
// is refused.  The registry store goes last (its journal files before it),
// so that a removal cut short (killed, or a file that cannot be removed)
// leaves a folder that is still a suite root, which the next removal
// takes.  Once the store is gone nothing of the suite is left: a folder
// that cannot go then while it is empty (a mount point, a parent the user
// may not write) stays, and the report says so rather than send the user
// to a removal that would find no suite root.  A root given as a link
// (or with a trailing slash) names the folder it resolves to: the folder
// goes, then the link the root names if it still leads there; the links
// further along a chain are other folders' and stay.
RootRemoval removeRoot(const std::string& root, const fs::path& folder) {
  RootRemoval out;
  const std::string store = plat::registry::kStoreFileName;
  std::error_code ec;
  const fs::path now = fs::canonical(root, ec);
  if (ec || now != folder || !isSuiteRoot(folder)) {
    out.refused = ec ? "cannot find " + root + " any more: " + ec.message()
                  : now != folder
                      ? root + " leads to " + now.string() + " now, no longer to the suite root " + folder.string()
                      : folder.string() + " is no suite root any more";
    return out;
  }
  std::vector<fs::path> storeFiles;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->path().filename().string().rfind(store, 0) == 0) {
      storeFiles.push_back(it->path());
      continue;
    }
    std::error_code removing;
    fs::remove_all(it->path(), removing);
    if (removing) {
      out.stopped = "cannot remove " + it->path().string() + ": " + removing.message();
      return out;
    }
  }
  if (ec) {
    out.stopped = "cannot read " + folder.string() + ": " + ec.message();
    return out;
  }
  std::ranges::sort(storeFiles, [&](const fs::path& a, const fs::path& b) {
    return (a.filename() == store) < (b.filename() == store);
  });
  for (const fs::path& file : storeFiles) {
    if (fs::remove(file, ec); ec) {
      out.stopped = "cannot remove " + file.string() + ": " + ec.message();
      return out;
    }
  }
  if (fs::remove(folder, ec); ec) {
    std::error_code reading;
    if (!fs::is_empty(folder, reading) || reading) {
      // The store is gone, so a second removal would find no suite root.
      out.written = "cannot remove " + folder.string() + ": " + ec.message() + " (something wrote into " + root +
                    " meanwhile; is a suite program still running?)";
      return out;
    }
    out.stays = "the empty folder " + folder.string();
    out.staysWhy = ec.message();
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
