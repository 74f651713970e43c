// Coverlet, the cover-sheet editor: the start-up, then the designer
// window for as long as the program runs.  A second copy ends during the
// window's load without a word.
#include <coverlet/designer/designer_window.h>
#include <coverlet/designer/startup.h>

#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/help.h>
#include <plat/ui/script_env.h>

#include <QMetaObject>

#include <unistd.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Coverlet",
                         .arguments = "[cover sheet]",
                         .about = "The cover-sheet editor.",
                         .firstOnly = true,
                         .qt = true});
  plat::ui::ProgramInfo info;
  info.name = coverlet::designer::DesignerWindow::kProgramTitle;
  info.instance.later = plat::ui::InstanceRule::Later::End;
  info.instance.atStart = false;  // the database is checked first, the instance at the window's load
  plat::ui::Application app(argc, argv, info);
  if (app.start() == plat::ui::Application::Start::Failed) return 1;
  app.closeOnSignals();
  const auto answers = plat::ui::script::answersFromEnvironment();

  const std::string folder = plat::path::programFolder();
  if (chdir(folder.c_str()) != 0) return 1;
  coverlet::designer::Program program = coverlet::designer::programFor(folder, app.commandLine());
  if (!coverlet::designer::checkDatabase(program)) return 0;

  coverlet::designer::DesignerWindow window(std::move(program));
  if (!window.load([&] { return app.takeInstance() == plat::ui::Application::Start::First; })) return 0;
  app.markMainWindow(&window);
  plat::ui::addHelpKey(&window, "Coverlet.hlp");
  window.show();
  window.activateWindow();
  // The first activation opens the sheet named at the start, also where the
  // window manager activates nothing.
  QMetaObject::invokeMethod(&window, [&window] { window.activate(); }, Qt::QueuedConnection);
  return app.exec();
}
