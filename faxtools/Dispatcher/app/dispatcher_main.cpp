// Dispatcher, the fax sender: the start-up, then the send panel.  A later
// start hands over to the running instance (after adding its document's
// pages), which is brought forward.
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>

#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/script_env.h>

#include <cstdio>

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv,
      {.program = "Dispatcher", .arguments = "[document]", .about = "The fax sender.", .firstOnly = true, .qt = true});
  plat::ui::ProgramInfo info;
  info.name = "Dispatcher";
  info.helpFile = "Zurar.hlp";
  info.instance.later = plat::ui::InstanceRule::Later::HandOver;
  info.instance.atStart = false;  // the document is added first
  plat::ui::Application app(argc, argv, info);
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  const auto answers = plat::ui::script::answersFromEnvironment();

  dispatcher::Startup startup;
  bool handedOver = false;
  const bool show = startup.run(plat::path::programFolder(), app.commandLine(), [&] {
    const plat::ui::Application::Start s = app.takeInstance();
    handedOver = s == plat::ui::Application::Start::HandedOver;
    return s == plat::ui::Application::Start::First;
  });
  if (!show) {
    if (!startup.failure.empty()) std::fprintf(stderr, "Dispatcher: %s\n", startup.failure.c_str());
    return handedOver ? 0 : 1;
  }

  dispatcher::SendPanel panel(startup);
  app.markMainWindow(&panel);
  panel.show();
  return app.exec();
}
