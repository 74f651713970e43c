// Starts Scribe5 with the configuration named on the command line and ends
// the process without ScribeExit: the library ends itself on the way out.
// Prints the Qt libraries mapped once the library has started, one a line.
#include <plat/library.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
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
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> qt;
  for (std::string line; std::getline(maps, line);) {
    size_t at = line.find("libQt6");
    if (at != std::string::npos) qt.insert(line.substr(at));
  }
  for (const std::string& name : qt) std::printf("%s\n", name.c_str());
  // The library stays loaded: the process ends with it.
  scribeProbeLibrary = new plat::Library(std::move(lib));
  return 0;
}
