// Logbook, the journal viewer: the start-up, the login form on a Server,
// then the journal window.  A later start hands its command line to the
// running instance: the login form comes forward, or the window comes
// forward restored and refreshes for "-r".
#include <logbook/admin_forms.h>
#include <logbook/main_window.h>
#include <logbook/settings.h>

#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Logbook",
                         .arguments = "[-r]",
                         .about = "The journal viewer.",
                         .switches = {{"-r", "refresh the running journal window"}},
                         .firstOnly = true,
                         .qt = true});
  plat::ui::ProgramInfo info;
  info.name = logbook::MainWindow::kProgramTitle;
  info.helpFile = "LogManager.hlp";
  info.instance.later = plat::ui::InstanceRule::Later::HandOver;
  info.instance.atStart = false;  // the settings are checked first
  plat::ui::Application app(argc, argv, info);
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();

  logbook::LogbookSettings settings;
  logbook::setFilePaths(settings, plat::path::programFolder());
  const logbook::Labels labels(settings.labelFile);
  bool another = false;
  const bool run = logbook::startUp(settings, labels, app.commandLine(), [&] {
    const plat::ui::Application::Start s = app.takeInstance();
    another = s == plat::ui::Application::Start::HandedOver || s == plat::ui::Application::Start::AlreadyRunning;
    return s == plat::ui::Application::Start::First;
  });
  if (!run) return another ? 0 : 1;

  // The login form is the window a later start brings forward, and hands
  // nothing to: the journal the login leads to is read fresh anyway.
  logbook::MainWindow* shown = nullptr;
  app.onCommandLine([&](const std::string& line) {
    if (shown != nullptr) shown->handOver(line);
  });
  if (settings.needsLogin()) {
    logbook::LoginDialog form(settings, labels);
    app.markMainWindow(&form);
    const int answer = form.DoModal();
    app.markMainWindow(nullptr);
    if (answer != plat::ui::IDOK) return 0;
  }

  logbook::MainWindow window(settings, labels);
  if (!window.load()) return 1;
  app.markMainWindow(&window);
  shown = &window;
  window.show();
  window.activateWindow();
  return app.exec();
}
