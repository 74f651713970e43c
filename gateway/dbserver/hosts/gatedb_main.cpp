// gatedb: the database server in the tray.
#include <plat/program_options.h>
#include "tray_host.h"

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv, {.program = "gatedb", .about = "The gateway database server, in the notification area.", .qt = true});
  return gatedb::tray::DBServer_WinMain(argc, argv);
}
