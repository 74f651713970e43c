// A stand-in for a program the editor starts: writes its arguments, one a
// line, to the file that PREFS_ARGS_FILE names.
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  const char* file = std::getenv("PREFS_ARGS_FILE");
  if (!file) return 1;
  std::ofstream out(file);
  for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
  return 0;
}
