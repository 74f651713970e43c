/*
 * Holds the process's single QApplication and waits for window states by running its event loop in
 * slices of at most 20 ms between checks.
 */
#include "testkit/qt_app.h"

#include <testkit/wait.h>

#include <QApplication>
#include <QWidget>

#include <functional>

namespace testkit {

QApplication& qtApp() {
  // QApplication keeps referring to argc and argv, so both must outlive it.
  static int argc = 1;
  static char name[] = "norvalent-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

bool activeAfterPopups(QWidget& w, int ms) {
  const auto bound = std::chrono::milliseconds(ms);
  const auto served = [](const std::function<bool()>& done) {
    return [done] {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      return done();
    };
  };
  testkit::waitUntil(served([] { return !QApplication::activePopupWidget(); }), bound);
  w.window()->activateWindow();
  testkit::waitUntil(served([&w] { return w.window()->isActiveWindow(); }), bound);
  // Asked afresh, as a pop-up may have opened during the second wait.
  return !QApplication::activePopupWidget() && w.window()->isActiveWindow();
}

}  // namespace testkit
