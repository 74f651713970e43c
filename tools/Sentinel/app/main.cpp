// Sentinel: the device status monitor in the notification area.
#include <sentinel/sentinel_app.h>

#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>

#include <QApplication>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Sentinel",
                         .arguments = "[DEVICE]",
                         .about = "The device status monitor in the notification area.",
                         .firstOnly = true,
                         .qt = true});
  // The instance rule comes with the device's connection (CSentinelApp).
  plat::ui::Application app(argc, argv, {.name = "Sentinel", .instance = {.atStart = false}});
  if (app.start() != plat::ui::Application::Start::First) return 1;
  sentinel::CSentinelApp monitor(plat::path::programFolder() + "/", app.arguments(), &app);
  // SIGTERM and SIGINT end the monitor as Exit does, inside a wait of its
  // start as well as later.
  app.closeOnSignals([&monitor] { monitor.End(); });
  if (!monitor.InitInstance()) return 0;
  // The window is hidden: closing it must not end the program.
  app.qt().setQuitOnLastWindowClosed(false);
  const int code = app.exec();
  monitor.ExitInstance();
  return code;
}
