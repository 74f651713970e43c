// RedirHost: the redirector service host.
#include "host.h"

#include <cstdio>

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string out;
  const int code = redirhost::RunHost(arguments, out);
  std::fputs(out.c_str(), stdout);
  return code;
}
