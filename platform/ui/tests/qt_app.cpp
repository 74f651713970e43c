/*
 * Builds one QApplication over static argc and argv, which must outlive it.
 */
#include "qt_app.h"

#include <QApplication>

QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "platui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
