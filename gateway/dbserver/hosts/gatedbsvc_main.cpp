// gatedbsvc: the database server as a service.  Without arguments it is the
// service itself; its options install, start and remove it, with boxes on a
// desktop and the same texts on standard error without one.
#include <openssl/crypto.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>

#include "service_host.h"

namespace {

bool haveDesktop() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* s = std::getenv(v);
    if (s && *s) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A login password on the command line is never used: it is wiped from
  // the process's arguments before anything reads them, and before the
  // suite root is looked at (a root on a network that does not answer
  // would keep it readable in the process's command line meanwhile).
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-' && (argv[i][1] == 'p' || argv[i][1] == 'P') && argv[i][2] != '\0')
      OPENSSL_cleanse(argv[i] + 2, std::strlen(argv[i] + 2));
  plat::options::answer(
      argc, argv,
      {.program = "gatedbsvc",
       .arguments = "[-i|-u|-s|-I|-U ...]",
       .about = "The gateway database server as a service; its own switches install, start and remove it.",
       .ownsDashSwitches = true,
       .needsSuiteRoot = true});
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i], std::strlen(argv[i]));
  gatedb::svc::ServiceUi ui;
  ui.print = [](const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  };
  // The service itself has no window; its switches answer in boxes when
  // a desktop is there.
  std::unique_ptr<plat::ui::Application> app;
  if (argc > 1 && haveDesktop()) {
    app = std::make_unique<plat::ui::Application>(argc, argv, plat::ui::ProgramInfo{.name = "gatedbsvc"});
    if (app->start() != plat::ui::Application::Start::First) app.reset();
  }
  if (app) {
    ui.box = [](const std::string& text, const std::string& caption, unsigned style) {
      return plat::ui::messageBox(nullptr, text, caption, style);
    };
  } else {
    ui.box = [](const std::string& text, const std::string& caption, unsigned) {
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
      return 1;
    };
  }
  return gatedb::svc::DBService_WinMain(args, ui);
}
