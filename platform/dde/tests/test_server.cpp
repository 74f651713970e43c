// A small conversation server for tests: answers one service and topic,
// appends every executed command to a log file, carries out commands of
// the form "COPY|from|to" (as an application printing a document to a
// file would), and ends after its first conversation when asked to.
// Items: "Text" (CF_TEXT "hello"), "Dib" (CF_DIB, eight bytes), "Value"
// (the last poked bytes; a poke changes it and tells its advise links),
// "Late" (answered after 1.5 seconds), "Quit" (the server ends without
// answering); a poke of "Refused" is answered negatively.
//   dde_test_server <service> <topic> <log> [--exit-on-terminate] [--ready <file>]
#include <plat/dde.h>
#include <plat/message.h>
#include <plat/program_options.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv,
      {.program = "dde_test_server",
       .arguments = "SERVICE TOPIC LOG [--exit-on-terminate] [--ready FILE]",
       .about = "A conversation server for tests.",
       .switches = {{"--exit-on-terminate"}, {"--ready", "a file made once the server serves", true}}});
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
  std::vector<uint8_t> value = {'0', 0};
  int lateAnswers = 0;
  server.onRequest([&](const std::string& item, uint32_t format) -> std::optional<std::vector<uint8_t>> {
    std::ofstream(log, std::ios::app) << "REQUEST " << item << " " << format << "\n";
    if (item == "Text") return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0};
    if (item == "Dib") return std::vector<uint8_t>{40, 0, 0, 0, 1, 2, 3, 4};
    if (item == "Value") return value;
    if (item == "Late") {  // answered late on purpose; "late1", "late2", ...: which request an answer belongs to
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      const std::string answer = "late" + std::to_string(++lateAnswers);
      return std::vector<uint8_t>(answer.c_str(), answer.c_str() + answer.size() + 1);
    }
    if (item == "Quit") ::_exit(0);
    return std::nullopt;
  });
  server.onPoke([&](const std::string& item, uint32_t format, const std::vector<uint8_t>& data) {
    std::ofstream(log, std::ios::app) << "POKE " << item << " " << format << " "
                                      << std::string(data.begin(), data.end()).c_str() << "\n";
    if (item != "Value") return false;
    value = data;
    server.notifyChanged("Value");
    return true;
  });
  if (exitOnTerminate) server.onTerminate([] { plat::message::postQuitMessage(0); });
  if (!ready.empty()) std::ofstream(ready) << server.handle() << "\n";
  return plat::message::runMessageLoop();
}
