// Starts as a single-instance program "InstanceHelper".  The first instance
// prints "ready" and its thread id, then every thread message posted to it
// and every command line handed to it, and ends after the first command
// line (or with the code of a WM_QUIT); a later instance ends with 3 after
// handing over, 4 on failure.
#include <plat/cmdline.h>
#include <plat/process.h>
#include <plat/ui/application.h>

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  plat::ui::Application app(argc, argv, {"InstanceHelper", "", "", true});
  switch (app.start()) {
    case plat::ui::Application::Start::HandedOver: return 3;
    case plat::ui::Application::Start::Failed: return 4;
    case plat::ui::Application::Start::First: break;
  }
  app.onCommandLine([&](const std::vector<std::string>& args) {
    std::printf("received %zu: %s\n", args.size(), plat::cmdline::join(args).c_str());
    std::fflush(stdout);
    app.qt().quit();
  });
  app.onThreadMessage([](const plat::message::Msg& m) {
    std::printf("thread message %u %llu\n", m.message, static_cast<unsigned long long>(m.wParam));
    std::fflush(stdout);
  });
  std::printf("ready %u\n", plat::process::currentThreadId());
  std::fflush(stdout);
  QTimer::singleShot(20000, &app.qt(), [&] { app.qt().exit(5); });
  return app.exec();
}
