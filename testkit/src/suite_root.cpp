#include <testkit/suite_root.h>

#include <dlfcn.h>
#include <errno.h>
#include <ftw.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace testkit {

std::string makeTemporaryFolder(std::string_view prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + std::string(prefix) + "XXXXXX";
  if (!::mkdtemp(templ.data())) return {};
  return templ;
}

namespace {

std::string makeTemp(const char* prefix) {
  std::string folder = makeTemporaryFolder(prefix);
  if (folder.empty()) throw std::runtime_error(std::string("mkdtemp failed for ") + prefix);
  return folder;
}

// Named objects of a root live in a runtime folder of their own, which the
// ipc layer makes on first use, in this process or in a program a test
// started.  It goes with the root; a test program that does not use the ipc
// layer itself loads it for this (the programs it started may have).
void* ipcEntry(const char* name) {
  if (void* entry = ::dlsym(RTLD_DEFAULT, name)) return entry;
  static void* ipc = ::dlopen("PlatIpc.so", RTLD_NOW | RTLD_LOCAL);
  return ipc ? ::dlsym(ipc, name) : nullptr;
}

void removeRuntimeFolder() {
  if (auto remove = reinterpret_cast<void (*)()>(ipcEntry("NvIpcRemoveRuntimeFolder"))) remove();
}

// Goes on past an entry it cannot remove, so that one busy file does not keep
// the rest.  Any folder may have been a suite root of its own (an install a
// test made inside its root, a program started with a folder as its root):
// its runtime folder goes with it.
int removeEntry(const char* p, const struct stat*, int type, struct FTW*) {
  static const auto removeRuntimeFolderOf =
      reinterpret_cast<void (*)(const char*)>(ipcEntry("NvIpcRemoveRuntimeFolderOf"));
  if (type == FTW_DP && removeRuntimeFolderOf) removeRuntimeFolderOf(p);
  ::remove(p);
  return 0;
}

}  // namespace

void removeTree(const std::string& path) {
  if (!path.empty()) ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// While a root lives, temporary files of the test and of every process it
// starts (TMPDIR) go to a folder beside the root that goes with it: a child
// killed in a crash test, or a program ended before its own clean-up, then
// leaves nothing behind in the machine's temporary folder.
TempRoot::TempRoot() : path_(makeTemp("norvalent-root-")), temporary_(path_ + "-tmp") {
  if (const char* prev = std::getenv("NORVALENT_ROOT")) previous_ = prev;
  ::setenv("NORVALENT_ROOT", path_.c_str(), 1);
  if (::mkdir(temporary_.c_str(), 0700) == 0) {
    if (const char* prev = std::getenv("TMPDIR")) previousTemporary_ = prev;
    ::setenv("TMPDIR", temporary_.c_str(), 1);
  } else {
    temporary_.clear();
  }
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd)) workingFolder_ = cwd;
}

TempRoot::~TempRoot() {
  removeRuntimeFolder();
  if (previous_) ::setenv("NORVALENT_ROOT", previous_->c_str(), 1);
  else ::unsetenv("NORVALENT_ROOT");
  if (!temporary_.empty()) {
    if (previousTemporary_) ::setenv("TMPDIR", previousTemporary_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  // A program started in this process may have made this root's runtime
  // folder the session's: it goes with the root, so that the processes
  // later tests start do not inherit a folder that is gone.
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  const char* provided = std::getenv("NORVALENT_PROVIDED_RUNTIME_DIR");
  if (xdg && provided && std::string_view(xdg) == provided && std::string_view(xdg).starts_with(path_ + "/")) {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("NORVALENT_PROVIDED_RUNTIME_DIR");
  }
  // Programs under test make a folder of the root (their program folder) the
  // working folder; the process goes back before the root is removed, so the
  // tests after this one do not run in a deleted folder.
  if (!workingFolder_.empty() && ::chdir(workingFolder_.c_str()) != 0) workingFolder_.clear();
  removeTree(path_);
  removeTree(temporary_);
}

std::string TempRoot::at(std::string_view relative) const { return path_ + "/" + std::string(relative); }

// Named after the program that made it, so that a folder left behind says whose it is.
TempFolder::TempFolder()
    : path_(makeTemp(("norvalent-tmp-" + std::string(program_invocation_short_name) + "-").c_str())) {}
TempFolder::~TempFolder() { removeTree(path_); }
std::string TempFolder::at(std::string_view relative) const { return path_ + "/" + std::string(relative); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool writeFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(out);
}

}  // namespace testkit
