#include <plat/ui/screen.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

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

int desktopScaledPixels(int pixels) {
  constexpr int kMadeBeside = 12;
  if (pixels <= 0 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return pixels;
  const int desktop = QFontInfo(QGuiApplication::font()).pixelSize();
  if (desktop <= 0 || desktop == kMadeBeside) return pixels;
  return std::max(1, (pixels * desktop + kMadeBeside / 2) / kMadeBeside);
}

}  // namespace plat::ui
