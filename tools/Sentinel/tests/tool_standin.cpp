// A program the monitor starts in the tests: it writes its arguments after
// the program, one a line, to the file named by its own path and ".args".
// Like every program of the suite it refuses an option of the "--" kind,
// which none of its callers pass, with exit status 2.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).starts_with("--")) {
      std::fprintf(stderr, "usage: %s [ARGUMENT]... (a stand-in that records its arguments)\n", argv[0]);
      return 2;
    }
  }
  std::ofstream out(std::string(argv[0]) + ".args", std::ios::binary | std::ios::trunc);
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  return 0;
}
