// The device stack of a test: the build's program folder linked into the
// suite root, then the installer's own step.
#include <devsim/install.h>

#include <plat/path.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace devsim {

namespace {

// What a program run by hand from the build's program folder leaves there
// (its logs, a database's side files) belongs to that run, not to the
// installation: linked, a test would read and write another run's file.
bool leftByARun(const std::string& name) {
  for (const char* end : {".log", ".LOG", ".old", "-wal", "-shm", "-journal"})
    if (name.ends_with(end)) return true;
  return false;
}

bool linkFolderContents(const std::string& from, const std::string& to, std::string& error) {
  // Linked into itself, every file would be taken away for a link to
  // itself: the settings and the fax database would be lost.
  std::error_code ec;
  if (std::filesystem::equivalent(from, to, ec)) {
    error = "the program folder " + from + " is the folder to link it into; nothing was linked";
    return false;
  }
  DIR* d = ::opendir(from.c_str());
  if (!d) {
    error = "cannot read " + from;
    return false;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != ".." && !leftByARun(name)) names.push_back(name);
  }
  ::closedir(d);
  // A folder whose fax database is a file of its own, not a link of an
  // earlier set-up, is an installed suite's: its database and settings are
  // the user's, and nothing of it is replaced.  (A set-up's folder holds
  // files its programs wrote over their links; those are replaced.)
  // Checked for every name first, so that a refusal changes nothing.
  std::string kept;
  bool installed = false;
  for (const std::string& name : names) {
    const std::string link = plat::path::join(to, name);
    struct stat st {};
    if (::lstat(link.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    kept += (kept.empty() ? "" : ", ") + link;
    installed = installed || name == "DeDid.mdb";
  }
  if (installed) {
    error = "not a link of the build, left as it is: " + kept + "; nothing was linked";
    return false;
  }
  for (const std::string& name : names) {
    const std::string link = plat::path::join(to, name);
    ::unlink(link.c_str());
    if (::symlink(plat::path::join(from, name).c_str(), link.c_str()) != 0) {
      error = "cannot link " + link;
      return false;
    }
  }
  return true;
}

}  // namespace

Installed installDeviceStack(const InstallOptions& options) {
  if (options.linkProgramFolder) {
    Installed out;
    const std::string program = options.programFolder.empty() ? plat::path::programFolder() : options.programFolder;
    out.folder = plat::path::join(plat::path::suiteRoot(), options.folder);
    if (!plat::path::ensureFolder(out.folder)) {
      out.error = "cannot make " + out.folder;
      return out;
    }
    if (!linkFolderContents(program, out.folder, out.error)) return out;
  }
  return mfp::installDeviceStack(options);
}

}  // namespace devsim
