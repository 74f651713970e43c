// RedirHost: the redirector service host.
#include <plat/program_options.h>
#include "host.h"

#include <cstdio>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "RedirHost",
                         .arguments = "[-install | -remove]",
                         .about = "The redirector service host.",
                         .switches = {{"-install", "install the service"}, {"-remove", "remove the service"}},
                         .firstOnly = true,
                         .needsSuiteRoot = true});
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string out;
  const int code = redirhost::RunHost(arguments, out);
  std::fputs(out.c_str(), stdout);
  return code;
}
