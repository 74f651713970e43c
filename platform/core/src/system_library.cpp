#include <plat/system_library.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

void bindSystemLibrary(const char* soname, std::initializer_list<SystemFunction> functions) {
  // Never closed: several of these libraries keep what their constructors
  // set up until the process ends.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    std::fprintf(stderr, "cannot load %s: %s\n", soname, ::dlerror());
    std::_Exit(127);
  }
  for (const SystemFunction& f : functions) {
    *f.slot = ::dlsym(handle, f.name);
    if (!*f.slot) {
      std::fprintf(stderr, "%s has no function %s\n", soname, f.name);
      std::_Exit(127);
    }
  }
}

}  // namespace plat
