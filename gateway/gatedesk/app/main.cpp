// GateDesk: the gateway manager.  It keeps the gateway database on the
// database server and operates gateway machines by mailed scripts.
#include <gatedesk/GateDeskApp.h>
#include <gatedesk/MainFrame.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv, {.program = "GateDesk", .about = "The gateway manager.", .qt = true});
  plat::ui::Application app(argc, argv, gatedesk::GateDeskProgram());
  const plat::ui::Application::Start start = app.start();
  if (start != plat::ui::Application::Start::First)
    return start == plat::ui::Application::Start::AlreadyRunning ? 0 : 1;
  app.closeOnSignals();
  gatedesk::CGateDeskApp manager;
  if (!manager.InitInstance()) return 0;
  app.markMainWindow(manager.MainFrame());
  const int code = app.exec();
  manager.ExitInstance();
  return code;
}
