// ScanHost: the scanner device interface program.
#include "host.h"

int main(int argc, char** argv) {
  return scanhost::RunScanHost(std::vector<std::string>(argv + 1, argv + argc), scanhost::HostRoutines());
}
