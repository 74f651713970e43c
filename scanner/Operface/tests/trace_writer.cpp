// Writes trace lines into a file, for the test of two writers: the path,
// the count and the text of each line.
#include "trace.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string text = argv[3];
  for (long i = 0, n = std::strtol(argv[2], nullptr, 10); i < n; ++i)
    if (!operface::WriteTrace(argv[1], static_cast<int32_t>(i), &text, nullptr, 0)) return 1;
  return 0;
}
