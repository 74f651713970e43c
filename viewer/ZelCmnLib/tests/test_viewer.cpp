// A small viewer for the tests of the command protocol: it answers the DDE
// items of topic "System" under the service name of its "/d" argument from
// real documents opened with the library, and opens a document argument
// as its shown document, as the viewer program does.  The environment
// value NORVALENT_TEST_VIEWER gives it the behaviours a peer may have:
// "silent" (it runs but registers no server), "busy" (it never takes
// input), "quit-on-thumb" (it ends in the middle of a thumbnail request),
// "slow" (each request and poke is answered after 400 ms, later than the
// tests' time-out).
// NORVALENT_TEST_VIEWER_LOG names a file that gets its arguments and every
// request and poke; NORVALENT_TEST_VIEWER_NOTIFY a window that is sent
// WM_APP before each request is answered.
//   zel_test_viewer /Ov /d<service> [document]
#include <plat/dde.h>
#include <plat/message.h>
#include <plat/program_options.h>
#include <zelcmn/document.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "protocol/viewer_documents.h"
#include "protocol/viewer_protocol.h"

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "zel_test_viewer",
                         .arguments = "[/dSERVICE] [document]",
                         .about = "A small viewer for the tests of the command protocol.",
                         .firstOnly = true});
  std::string service, document;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("/d", 0) == 0) service = a.substr(2);
    else if (a.rfind("/O", 0) != 0) document = a;
  }
  const char* env = std::getenv("NORVALENT_TEST_VIEWER");
  const std::string mode = env ? env : "";
  const char* logPath = std::getenv("NORVALENT_TEST_VIEWER_LOG");
  const auto log = [&](const std::string& line) {
    if (logPath) std::ofstream(logPath, std::ios::app) << line << "\n";
  };
  std::string args = "ARGS";
  for (int i = 1; i < argc; ++i) args += std::string("|") + argv[i];
  log(args);
  const char* notify = std::getenv("NORVALENT_TEST_VIEWER_NOTIFY");
  const auto notifyWindow = static_cast<plat::message::HWND>(notify ? std::strtoul(notify, nullptr, 10) : 0);
  if (mode == "busy") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (service.empty() || ZelILInit(0) != 0) return 2;
  int code = 0;
  {
    zel::protocol::ViewerDocuments documents;
    uint32_t count = 0;
    if (!document.empty()) documents.open(document, count);
    plat::dde::Server server;
    if (mode != "silent") {
      if (!server.create(service, zel::protocol::kTopic, [](const std::string&) { return false; })) return 3;
      server.onRequest([&](const std::string& item, uint32_t format) -> std::optional<std::vector<uint8_t>> {
        log("REQUEST " + item + " " + std::to_string(format));
        if (mode == "quit-on-thumb" && item.find("Thumb") != std::string::npos) ::_exit(0);
        if (mode == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a late answer on purpose
        if (notifyWindow) plat::message::sendMessageTimeout(notifyWindow, plat::message::WM_APP, 0, 0, 5000);
        return documents.request(item);
      });
      server.onPoke([&](const std::string& item, uint32_t format, const std::vector<uint8_t>& data) {
        log("POKE " + item + " " + std::to_string(format) + " " +
            std::string(data.begin(), data.end()).c_str());
        if (mode == "slow") std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return documents.poke(item, data);
      });
    }
    code = plat::message::runMessageLoop();
  }
  ZelILExit();
  return code;
}
