// A small conversation server for tests: answers one service and topic,
// appends every executed command to a log file, carries out commands of
// the form "COPY|from|to" (as an application printing a document to a
// file would), and ends after its first conversation when asked to.
//   dde_test_server <service> <topic> <log> [--exit-on-terminate] [--ready <file>]
#include <plat/dde.h>
#include <plat/message.h>

#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string log = argv[3];
  bool exitOnTerminate = false;
  std::string ready;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--exit-on-terminate") exitOnTerminate = true;
    if (a == "--ready" && i + 1 < argc) ready = argv[++i];
  }
  plat::dde::Server server;
  const bool made = server.create(argv[1], argv[2], [&](const std::string& command) {
    std::ofstream(log, std::ios::app) << command << "\n";
    if (command.rfind("COPY|", 0) == 0) {
      const size_t bar = command.find('|', 5);
      if (bar == std::string::npos) return false;
      std::error_code ec;
      std::filesystem::copy_file(command.substr(5, bar - 5), command.substr(bar + 1),
                                 std::filesystem::copy_options::overwrite_existing, ec);
      return !ec;
    }
    return true;
  });
  if (!made) return 1;
  if (exitOnTerminate) server.onTerminate([] { plat::message::postQuitMessage(0); });
  if (!ready.empty()) std::ofstream(ready) << server.handle() << "\n";
  return plat::message::runMessageLoop();
}
