#include <plat/system_library.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

namespace {

// Copies of the names: a registering library may be unloaded (and its
// texts with it) while the process goes on.
struct Needed {
  std::string soname;
  std::string package;
  int registrations = 0;
};

// Never destroyed: libraries unloaded at the process's end still take
// their registrations back.
std::mutex& neededMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::vector<Needed>& needed() {
  static auto* list = new std::vector<Needed>;
  return *list;
}

// The folders the dynamic linker searches for a library the program
// opens (its LD_LIBRARY_PATH, the program's run path, the system's
// folders), in its order; its cache of further folders is not among them.
std::vector<std::string> linkerFolders() {
  std::vector<std::string> folders;
  void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
  if (!self) return folders;
  Dl_serinfo size;
  if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
    std::vector<unsigned char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    std::memcpy(info, &size, sizeof size);
    if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
    }
  }
  ::dlclose(self);
  return folders;
}

bool inFolders(const std::vector<std::string>& folders, const char* soname) {
  struct stat st;
  for (const std::string& folder : folders) {
    if (::stat((folder + '/' + soname).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

}  // namespace

NeededSystemLibrary::NeededSystemLibrary(const char* soname, const char* package) : soname_(soname) {
  std::lock_guard lock(neededMutex());
  for (Needed& n : needed()) {
    if (n.soname == soname) {
      ++n.registrations;
      return;
    }
  }
  needed().push_back({soname, package, 1});
}

NeededSystemLibrary::~NeededSystemLibrary() {
  std::lock_guard lock(neededMutex());
  std::vector<Needed>& list = needed();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->soname == soname_) {
      if (--it->registrations == 0) list.erase(it);
      return;
    }
  }
}

bool tryBindSystemLibrary(const char* soname, std::initializer_list<SystemFunction> functions, std::string* why) {
  const auto fail = [&](std::string reason) {
    for (const SystemFunction& f : functions) *f.slot = nullptr;
    if (why) *why = std::move(reason);
    return false;
  };
  // Never closed: several of these libraries keep what their constructors
  // set up until the process ends.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) return fail(std::string("cannot load ") + soname + ": " + ::dlerror());
  for (const SystemFunction& f : functions) {
    *f.slot = ::dlsym(handle, f.name);
    if (!*f.slot) return fail(std::string(soname) + " has no function " + f.name);
  }
  return true;
}

void endForMissingLibrary(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::_Exit(127);
}

void bindSystemLibrary(const char* soname, std::initializer_list<SystemFunction> functions) {
  std::string why;
  if (!tryBindSystemLibrary(soname, functions, &why)) endForMissingLibrary(why);
}

std::string missingSystemLibraries() {
  std::vector<Needed> list;
  {
    std::lock_guard lock(neededMutex());
    list = needed();
  }
  std::string missing;
  std::vector<std::string> folders;
  bool foldersRead = false;
  for (const Needed& n : list) {
    if (!foldersRead) {
      folders = linkerFolders();
      foldersRead = true;
    }
    if (inFolders(folders, n.soname.c_str())) continue;
    if (::dlopen(n.soname.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE)) continue;
    missing += n.soname + " (package " + n.package + ")\n";
  }
  return missing;
}

}  // namespace plat
