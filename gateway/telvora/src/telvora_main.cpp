// Telvora: the gateway send client.
#include <plat/program_options.h>
#include <telvora/App.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Telvora",
                         .arguments = "[attachment ...]",
                         .about = "The gateway send client.",
                         .firstOnly = true,
                         .qt = true});
  return telvora::TelvoraMain(argc, argv);
}
