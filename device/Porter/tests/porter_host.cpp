// The port controller under a script of message-box answers, for tests
// that start it as a process: PORTER_TEST_ANSWERS holds the answers
// ("4,2": Retry, then Cancel), PORTER_TEST_ASKED names the file that gets
// one line per box asked ("caption|text|answer").
#include "porter_app.h"

#include <plat/ui/script.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  plat::ui::script::Script script;
  if (const char* answers = std::getenv("PORTER_TEST_ANSWERS")) {
    std::stringstream in(answers);
    for (std::string a; std::getline(in, a, ',');)
      if (!a.empty()) script.messageBox(std::stoi(a));
  }
  const char* asked = std::getenv("PORTER_TEST_ASKED");
  plat::ui::script::setFailureHandler([asked](const std::string& what) {
    if (asked != nullptr) std::ofstream(asked, std::ios::app) << "unanswered|" << what << "\n";
  });
  const int code = porter::RunPorter(argc, argv);
  if (asked != nullptr) {
    std::ofstream out(asked, std::ios::app);
    for (const auto& a : script.asked()) out << a.caption << "|" << a.text << "|" << a.answer << "\n";
  }
  return code;
}
