#pragma once
// The suite's entries in the desktop's applications menu and their icons.
#include "steps.h"

#include <plat/ipc.h>

#include <string>
#include <utility>
#include <vector>

namespace suitesetup {

// The user's applications folder and hicolor icon theme
// ($XDG_DATA_HOME, else ~/.local/share).
std::string applicationsFolder();
std::string iconTheme();

// Writes the entries and icons of the installed programs (a step).
bool installDesktopEntries(const Options&, Installation&);
// What the removal did to the entries of a root.
struct RemovedEntries {
  size_t removed = 0;
  // The installed roots given back the entries this root had taken, each
  // with how many, in the order met.
  std::vector<std::pair<std::string, size_t>> handedBack;
  // The entry files that could be neither written again nor removed.
  std::vector<std::string> failed;
};
// Takes away the entries written for `root`: an entry that took the place
// of another root's is written again for the latest such root still
// installed, any other goes; when no suite entry is left, the icons go too.
RemovedEntries removeDesktopEntries(const std::string& root);
// The other suite roots the entries name (as their root or an earlier one)
// whose programs are still installed, latest first.
std::vector<std::string> otherInstalledRoots(const std::string& root);
// Which of the other roots names a CUPS queue: the first whose own records
// name it, else the first whose store cannot be read (`unread`, `why`
// saying why: whether it names the queue is not known); no root for none.
struct QueueNamer {
  std::string root;
  bool unread = false;
  std::string why;
};
// The first of `roots` whose own records (its spooler's printers, its fax
// printer's key) name the CUPS queue `queue`.  Each root's store is read as
// it stands, opened read-only; a root without a store names none.
QueueNamer rootNamingQueue(const std::string& queue, const std::vector<std::string>& roots);
// Takes the CUPS queues of the suite root's printers from the server, one
// line each: a queue whose device is no longer the suite's stays, so does
// one that prints into another root not known to be gone, and one that
// names no root (an earlier build's) while one of `otherRoots` names it.
// The root's records are read from `storeRoot` (the root's folder, or a
// path to it through a descriptor opened before it could be moved); when
// its store cannot be read, the server's queues whose device names `root`
// are taken as its printers.  The count of the root's queues that may
// still be on the server (not reached, or not removed).
size_t removePrinters(const std::string& root, const std::string& storeRoot, bool withDocuments,
                      const std::vector<std::string>& otherRoots);
// SuiteSetup --remove [--with-documents]: the exit status.  `installing`,
// the installers' mutex this run holds, is released and closed before the
// root's named objects go, so that its release does not make them anew.
int removeInstallation(const std::string& root, bool withDocuments, plat::ipc::Mutex& installing);

}  // namespace suitesetup
