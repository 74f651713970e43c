// A tool copy for the single-instance tests: prints the result of
// ActivatePrevInstance; a first copy then waits `delay` ms before it makes
// its main window (with the instance property), prints "window", and
// prints "forward" when a later copy brings it forward, then ends.
#include <toollib/mfp_instance.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string name = "RQTN.Telvora.Multifunction.Prefs.MUTEXCOM1";
  const int first = toollib::CMfpInstance::ActivatePrevInstance(name);
  std::printf("%d\n", first);
  std::fflush(stdout);
  if (first) return 0;
  QWidget window;
  window.setProperty(name.c_str(), true);
  QTimer::singleShot(argc > 1 ? std::atoi(argv[1]) : 0, [&] {
    window.show();
    window.showMinimized();
    std::printf("window\n");
    std::fflush(stdout);
    QTimer* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, [&] {
      if (!window.isMinimized()) {
        std::printf("forward\n");
        std::fflush(stdout);
        app.quit();
      }
    });
    poll->start(20);
  });
  QTimer::singleShot(20000, &app, [&] { app.exit(5); });
  return app.exec();
}
