// Prefs, the device settings editor: the device name is the first
// argument ("-DEBUG" anywhere goes on without the model's definitions).
#include <prefs/prefs_app.h>

#include <plat/program_options.h>
#include <plat/ui/application.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Prefs",
                         .arguments = "DEVICE [-DEBUG]",
                         .about = "The device settings editor.",
                         .switches = {{"-DEBUG", "go on without the model's definitions"}},
                         .qt = true});
  plat::ui::ProgramInfo info;
  info.name = "Prefs";
  info.instance = toollib::CMfpEditorApp::InstanceRule();
  plat::ui::Application app(argc, argv, info);
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  prefs::CPrefsApp prefs(app.arguments(), &app);
  return prefs.InitInstance();
}
