#define PLAT_SPOOL_CUPS_LIBRARY_SOURCE
#include "cups_library.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat::spool::detail {

namespace {

struct CupsBinding {
  CupsLibrary table;
  bool bound = false;
  std::string why;
};

const CupsBinding& cupsBinding() {
  static const CupsBinding binding = [] {
    CupsBinding b;
    CupsLibrary& table = b.table;
    b.bound = tryBindSystemLibrary(kCupsSoname, {PLAT_SPOOL_CUPS_FUNCTIONS(PLAT_SYSTEM_SLOT)}, &b.why);
    return b;
  }();
  return binding;
}

}  // namespace

const CupsLibrary& cupsLibrary() {
  const CupsBinding& b = cupsBinding();
  if (!b.bound) {
    std::fprintf(stderr, "%s\n", b.why.c_str());
    std::_Exit(127);
  }
  return b.table;
}

bool cupsLibraryPresent() { return cupsBinding().bound; }

}  // namespace plat::spool::detail
