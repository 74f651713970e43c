// DevSetup: writes the device stack's installer settings into the suite
// root (the registry keys of PtlCtrl.cfg, and "Directory Path" a folder of
// the suite root with links to the program folder).
//   DevSetup [--port NAME]
#include <plat/program_options.h>
#include <devsim/install.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "DevSetup",
                         .arguments = "[--port NAME]",
                         .about = "Writes the device stack's installer settings into the suite root.",
                         .switches = {{"--port", "the device port", true}}});
  devsim::InstallOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      options.portName = argv[++i];
    } else {
      std::fprintf(stderr, "usage: DevSetup [--port NAME]\n");
      return 2;
    }
  }
  const devsim::Installed installed = devsim::installDeviceStack(options);
  if (!installed.ok) {
    std::fprintf(stderr, "DevSetup: %s\n", installed.error.c_str());
    return 1;
  }
  std::printf("Device stack: %s (port %s)\n", installed.folder.c_str(), options.portName.c_str());
  return 0;
}
