// An editor copy for the single-instance tests: starts as the editors do
// (their instance rule, the device's name taken during start-up) and prints
// 0 when it is the first copy, 1 when it ended for another; a first copy
// then waits `delay` ms before it marks its main window, prints "window",
// and prints "forward" when a later copy brings it forward, then ends.
#include <toollib/editor_app.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  plat::ui::ProgramInfo info;
  info.name = "Prefs";
  info.instance = toollib::CMfpEditorApp::InstanceRule();
  plat::ui::Application app(argc, argv, info);
  if (app.start() != plat::ui::Application::Start::First) return 2;
  app.setInstanceName("RQTN.Telvora.Multifunction.Prefs.MUTEXCOM1");
  const int first = app.takeInstance() == plat::ui::Application::Start::First ? 0 : 1;
  std::printf("%d\n", first);
  std::fflush(stdout);
  if (first) return 0;
  QWidget window;
  QTimer::singleShot(argc > 1 ? std::atoi(argv[1]) : 0, [&] {
    window.show();
    window.showMinimized();
    app.markMainWindow(&window);
    std::printf("window\n");
    std::fflush(stdout);
    QTimer* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, [&] {
      if (!window.isMinimized()) {
        std::printf("forward\n");
        std::fflush(stdout);
        app.qt().quit();
      }
    });
    poll->start(20);
  });
  QTimer::singleShot(20000, &app.qt(), [&] { app.qt().exit(5); });
  return app.exec();
}
