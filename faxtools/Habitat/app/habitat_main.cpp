// Habitat, the environment settings of the fax tools.  The fax sender
// starts it without arguments.  Without the fax database it says so and
// ends; a second start brings the first panel forward.
#include <habitat/panel.h>

#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script_env.h>

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv,
      {.program = "Habitat", .about = "The environment settings of the fax tools.", .firstOnly = true, .qt = true});
  plat::ui::ProgramInfo info;
  info.name = "Habitat";
  info.helpFile = "Faxdoc.hlp";
  info.instance.later = plat::ui::InstanceRule::Later::HandOver;
  info.instance.atStart = false;  // the database is checked first
  info.instance.markWaitMs = 10000;
  plat::ui::Application app(argc, argv, info);
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  const auto answers = plat::ui::script::answersFromEnvironment();

  habitat::Program program = habitat::programFor(plat::path::programFolder());
  const habitat::Labels labels(program.labelFile);
  if (!plat::path::exists(program.databasePath)) {
    plat::ui::messageBox(nullptr, labels.get(104) + "\r" + program.databasePath, labels.get(44),
                         plat::ui::mb::Ok | plat::ui::mb::IconWarning);
    return 0;
  }
  switch (app.takeInstance()) {
    case plat::ui::Application::Start::First: break;
    case plat::ui::Application::Start::Failed: return 1;
    default: return 0;  // the first panel came forward
  }
  habitat::EnvironmentPanel panel(std::move(program), labels);
  panel.load();
  app.markMainWindow(&panel);
  panel.show();
  return app.exec();
}
