// Flasher: the firmware download wizard.  It sends a firmware file the user
// picks to the device through the printer its settings name.
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/help.h>

#include <flasher/flasher_wizard.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv, {.program = "Flasher", .about = "The firmware download wizard.", .qt = true});
  plat::ui::Application app(argc, argv, {.name = "Flasher"});
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  flasher::FlasherWizard wizard;
  app.markMainWindow(&wizard);
  plat::ui::addHelpKey(&wizard, "Flasher.hlp");
  wizard.exec();
  return 0;
}
