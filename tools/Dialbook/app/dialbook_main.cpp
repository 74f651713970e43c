// Dialbook, the device address-book editor: the device name is the first
// argument, whatever it is.
#include <dialbook/dialbook_app.h>

#include <plat/program_options.h>
#include <plat/ui/application.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Dialbook",
                         .arguments = "DEVICE",
                         .about = "The device address-book editor.",
                         .firstOnly = true,
                         .qt = true});
  plat::ui::ProgramInfo info;
  info.name = "Dialbook";
  info.instance = toollib::CMfpEditorApp::InstanceRule();
  plat::ui::Application app(argc, argv, info);
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  dialbook::CDialbookApp dialbook(app.arguments(), &app);
  return dialbook.InitInstance();
}
