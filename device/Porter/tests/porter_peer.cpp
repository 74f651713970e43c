// A program the port controller starts (linked as Herald, Paperdesk, a
// scanner application or xdg-open): appends its name and arguments to the
// file PORTER_PEER_LOG; as the scan notice ("-s HWND") it answers the
// window with WM_COMMAND 1285 and the lParam in PORTER_PEER_ANSWER.
#include <plat/message.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  std::string name = argv[0];
  if (const size_t cut = name.find_last_of('/'); cut != std::string::npos) name = name.substr(cut + 1);
  if (const char* file = std::getenv("PORTER_PEER_LOG")) {
    std::ofstream out(file, std::ios::app);
    out << name;
    for (int i = 1; i < argc; ++i) out << "|" << argv[i];
    out << "\n";
  }
  if (argc == 3 && std::string(argv[1]) == "-s") {
    const char* answer = std::getenv("PORTER_PEER_ANSWER");
    plat::message::postMessage(static_cast<plat::message::HWND>(std::stoul(argv[2])), plat::message::WM_COMMAND, 1285,
                               answer != nullptr ? std::atoi(answer) : 9);
  }
  return 0;
}
