// Starts Scribe5 with the configuration named on the command line and ends
// the process without ScribeExit: the library ends itself on the way out.
#include <plat/library.h>

#include <cstdint>
#include <cstdio>
#include <utility>

// Holds the library until the process ends.
plat::Library* scribeProbeLibrary = nullptr;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  plat::Library lib = plat::Library::load("Scribe5.dll");
  auto init = lib.function<uint32_t (*)(void*, const char*)>("ScribeInit");
  if (!init || init(nullptr, argv[1]) != 1) {
    std::fprintf(stderr, "ScribeInit failed: %s\n", lib.error().c_str());
    return 3;
  }
  // The library stays loaded: the process ends with it.
  scribeProbeLibrary = new plat::Library(std::move(lib));
  return 0;
}
