// The main of every test program: headless Qt, the environment the build
// wrote beside the program, and a suite root of its own for the whole
// process, so that no test touches the user's real root.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <testkit/suite_root.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// "<program>.env" beside the test program holds the variables ctest gives
// it (the program folder, test data folders), one NAME=value a line; each
// is set unless the shell already set it, so the program runs the same
// from a plain shell as under ctest.
void takeBuildEnvironment() {
  char self[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  std::ifstream in(std::string(self, size_t(n)) + ".env");
  for (std::string line; std::getline(in, line);) {
    size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0) ::setenv(line.substr(0, eq).c_str(), line.c_str() + eq + 1, 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  takeBuildEnvironment();
  // The root goes at exit, after the function-local statics that tests
  // made later (a suite installed once for a whole program, with the
  // programs it runs): those end first, as their exit handlers were
  // registered after this one.  A root removed at the end of main would go
  // under programs that still run and write in it.
  static testkit::TempRoot* processRoot = new testkit::TempRoot;
  std::atexit([] { delete processRoot; });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
