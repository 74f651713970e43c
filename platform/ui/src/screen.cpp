#include <plat/ui/screen.h>

#include <QGuiApplication>
#include <QScreen>

namespace plat::ui {

ScreenSize primaryScreenSize() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QSize s = screen->size();
      if (s.width() > 0 && s.height() > 0) return {s.width(), s.height()};
    }
  }
  return {1024, 768};
}

}  // namespace plat::ui
