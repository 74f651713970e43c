// ProtoClient: another process for the fax protocol control's tests.
//   ProtoClient porter CAPTION OUTFILE [hang]
//     a port controller window (class "cPorter", title CAPTION) that writes
//     "command W L" into OUTFILE for every WM_COMMAND; with "hang" it never
//     answers a sent one.  Runs until killed.
//   ProtoClient client OUTFILE STEP...
//     loads FaxProto from the current folder and writes one line per step:
//     start, end, open:TYPE ("open R STATUS JOB"), close ("close R"),
//     sleep:MS, until:FILE (waits up to 20 s for it), touch:FILE.
#include <faxproto/faxproto.h>
#include <testkit/wait.h>

#include <plat/library.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/program_options.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

int porter(const std::string& caption, const std::string& outFile, bool hang) {
  plat::message::Window w;
  const auto r = plat::message::Window::create(
      faxproto::kPorterWindowClass, caption,
      [&](plat::message::HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam) -> int64_t {
        if (message == plat::message::WM_COMMAND) {
          std::ofstream(outFile, std::ios::app) << "command " << wParam << " " << lParam << "\n";
          if (hang)
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
          return 0;
        }
        return plat::message::defWindowProc(hwnd, message, wParam, lParam);
      },
      w);
  if (r != plat::message::Result::Ok) return 1;
  std::ofstream(outFile, std::ios::app) << "ready\n";
  return plat::message::runMessageLoop();
}

int client(const std::string& outFile, int argc, char** argv) {
  plat::Library lib = plat::Library::load("FaxProto.dll");
  std::ofstream out(outFile, std::ios::app);
  if (!lib) {
    out << "load failed " << lib.error() << "\n";
    return 1;
  }
  auto start = lib.function<faxproto::MfpCtlStartFn>("MfpCtlStart");
  auto end = lib.function<faxproto::MfpCtlEndFn>("MfpCtlEnd");
  auto open = lib.function<faxproto::MfpCtlDCOpenFn>("MfpCtlDCOpen");
  auto close = lib.function<faxproto::MfpCtlDCCloseFn>("MfpCtlDCClose");
  auto status = lib.function<faxproto::MfpCtlGetDevStatusFn>("MfpCtlGetDevStatus");
  uint16_t job = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string step = argv[i];
    const size_t colon = step.find(':');
    const std::string verb = step.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
    if (verb == "start") out << "start " << start() << std::endl;
    else if (verb == "end") out << "end " << end() << std::endl;
    else if (verb == "open") {
      uint32_t size = 0;
      const int32_t r = open(&job, static_cast<uint32_t>(std::atoi(arg.c_str())), &size);
      out << "open " << r << " " << status() << " " << job << std::endl;
    } else if (verb == "close") out << "close " << close(job) << std::endl;
    else if (verb == "sleep") std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg.c_str())));
    else if (verb == "until") {
      testkit::waitUntil([&] { return plat::path::exists(arg); });
    } else if (verb == "touch") std::ofstream(arg) << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "ProtoClient",
                         .arguments = "porter CAPTION OUTFILE [hang] | client OUTFILE STEP...",
                         .about = "Another process for the fax protocol control's tests.",
                         .firstOnly = true});
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "porter" && argc >= 4) return porter(argv[2], argv[3], argc > 4 && std::string(argv[4]) == "hang");
  if (mode == "client" && argc >= 3) return client(argv[2], argc - 3, argv + 3);
  std::fprintf(stderr, "usage: ProtoClient porter CAPTION OUTFILE [hang] | client OUTFILE STEP...\n");
  return 2;
}
