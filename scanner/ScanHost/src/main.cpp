// ScanHost: the scanner device interface program.
#include <plat/program_options.h>
#include <scanhost/host.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "ScanHost",
                         .arguments = "[-T]",
                         .about = "The scanner device interface program.",
                         .switches = {{"-T", "serve the TWAIN source"}},
                         .qt = true});
  // argv + 1 drops the program's name, so a start with -T passes {"-T"} and runs in TWAIN mode;
  // any other list, an empty one included, runs stand-alone.
  return scanhost::RunScanHost(std::vector<std::string>(argv + 1, argv + argc), scanhost::HostRoutines());
}
