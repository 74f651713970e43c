// The device stack of a test: the build's program folder linked into the
// suite root, then the installer's own step.
#include <devsim/install.h>

#include <plat/file.h>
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

constexpr const char* kFaxDatabase = "DeDid.mdb";
// The file that marks a folder as this set-up's: it names the build's
// program folder linked into it.
constexpr const char* kSetUpMark = ".linked-build";

// A copy readable by its owner alone, as every database the suite makes.
bool copyOwnerOnly(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  return plat::file::readWhole(from, bytes) == plat::file::Status::Ok &&
         plat::file::replaceContent(to, bytes, 0600) == plat::file::Status::Ok;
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
  // The fax database is copied, not linked: it gets the root's phone book,
  // which must not go into the build's file every root and user shares.  The
  // set-up marks its own folder; a folder with a fax database of its own and
  // no such mark is an installed suite's (the installer links its programs
  // too, and copies its settings): its database and settings are the
  // user's, and nothing of it is replaced.  (A set-up's folder holds links,
  // its own copy of the database, and files its programs wrote over their
  // links; those are replaced, the database kept.)  Checked for every name
  // first, so that a refusal changes nothing.
  const std::string mark = plat::path::join(to, kSetUpMark);
  std::string kept;
  bool ownDatabase = false;
  for (const std::string& name : names) {
    const std::string link = plat::path::join(to, name);
    struct stat st {};
    if (::lstat(link.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    kept += (kept.empty() ? "" : ", ") + link;
    ownDatabase = ownDatabase || name == kFaxDatabase;
  }
  if (ownDatabase && !plat::path::exists(mark)) {
    error = "not a link of the build, left as it is: " + kept + "; nothing was linked";
    return false;
  }
  const std::string named = from + "\n";
  if (plat::file::replaceContent(mark, {reinterpret_cast<const uint8_t*>(named.data()), named.size()}) !=
      plat::file::Status::Ok) {
    error = "cannot write " + mark;
    return false;
  }
  for (const std::string& name : names) {
    const std::string link = plat::path::join(to, name);
    if (name == kFaxDatabase) {
      struct stat st {};
      if (::lstat(link.c_str(), &st) == 0 && S_ISREG(st.st_mode)) continue;
      ::unlink(link.c_str());
      if (!copyOwnerOnly(plat::path::join(from, name), link)) {
        error = "cannot copy " + link;
        return false;
      }
      continue;
    }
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
    out.folder = plat::path::suiteFolder(options.folder);
    if (out.folder.empty()) {
      out.error = "there is no suite root (no home folder): set HOME, or name a suite root in NORVALENT_ROOT";
      return out;
    }
    if (!plat::path::ensureFolder(out.folder)) {
      out.error = "cannot make " + out.folder;
      return out;
    }
    if (!linkFolderContents(program, out.folder, out.error)) return out;
  }
  return mfp::installDeviceStack(options);
}

}  // namespace devsim
