#include "testkit/qt_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace testkit {

QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "norvalent-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

bool activeAfterPopups(QWidget& w, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (QApplication::activePopupWidget() && clock.elapsed() < ms)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  w.window()->activateWindow();
  while (!w.window()->isActiveWindow() && clock.elapsed() < ms)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return !QApplication::activePopupWidget() && w.window()->isActiveWindow();
}

}  // namespace testkit
