// gatedb: the database server in the tray.
#include "tray_host.h"

int main(int argc, char** argv) { return gatedb::tray::DBServer_WinMain(argc, argv); }
