// Porter: the resident port controller.
#include <plat/program_options.h>
#include "porter_app.h"

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Porter",
                         .arguments = "[-n | -remove]",
                         .about = "The resident port controller.",
                         .switches = {{"-n", "start without a word"}, {"-remove", "end the running port controller"}},
                         .firstOnly = true,
                         .qt = true});
  return porter::RunPorter(argc, argv);
}
