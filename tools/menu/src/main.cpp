// menu: the launcher of the suite's setup CD.  Its working folder is the
// root of the CD; every path it opens or starts is relative to it.
#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>

#include <menu/launcher_actions.h>
#include <menu/menu_window.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "menu", .about = "The launcher of the suite's setup disc.", .qt = true});
  plat::ui::Application app(argc, argv, menu::LauncherProgram());
  if (app.start() != plat::ui::Application::Start::First) return 0;  // another launcher runs
  app.closeOnSignals();
  // This platform is of the NT family.
  menu::Launcher launcher(menu::countryCode(), false, plat::path::join(plat::path::programFolder(), "menu_art"));
  launcher.run();
  return 0;
}
