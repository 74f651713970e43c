// A program the monitor starts in the tests: it writes its arguments after
// the program, one a line, to the file named by its own path and ".args".
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  std::ofstream out(std::string(argv[0]) + ".args", std::ios::binary | std::ios::trunc);
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  return 0;
}
