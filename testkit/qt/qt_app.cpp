#include "testkit/qt_app.h"

#include <QApplication>

namespace testkit {

QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "norvalent-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace testkit
