// DataKeeper: the device data service.
#include <plat/program_options.h>
#include "service.h"

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "DataKeeper",
                         .arguments = "[/install | /remove [/quiet]]",
                         .about = "The device data service.",
                         .needsSuiteRoot = true});
  return datakeeper::service::Main(argc, argv);
}
