// Phonebook, the phone-book editor: the settings checked, then a later
// start hands over to the running instance, whose window comes forward
// restored; otherwise the main window opens and the program lives until
// it is closed.
#include <phonebook/labels.h>
#include <phonebook/phone_panel.h>
#include <phonebook/settings.h>

#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/help.h>
#include <plat/ui/script_env.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Phonebook", .about = "The phone-book editor.", .firstOnly = true, .qt = true});
  plat::ui::ProgramInfo info;
  info.name = std::string(phonebook::kProgramTitle);
  info.instance.later = plat::ui::InstanceRule::Later::HandOver;
  info.instance.atStart = false;  // the settings are checked first
  info.instance.markWaitMs = 10000;
  plat::ui::Application app(argc, argv, info);
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  const auto answers = plat::ui::script::answersFromEnvironment();

  phonebook::PhonebookState state;
  phonebook::setFilePaths(state, plat::path::programFolder());
  const phonebook::Labels labels(state.labelFilePath);
  if (phonebook::checkFaxSettings(state, labels)) return 1;
  switch (app.takeInstance()) {
    case plat::ui::Application::Start::First: break;
    case plat::ui::Application::Start::Failed: return 1;
    default: return 0;  // the first instance came forward
  }

  phonebook::PhonePanel panel(state, labels);
  app.markMainWindow(&panel);
  plat::ui::addHelpKey(&panel, "Phonebook.hlp");
  panel.show();
  return app.exec();
}
