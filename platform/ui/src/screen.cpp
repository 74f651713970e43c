#include <plat/ui/screen.h>
#include <plat/ui/dialog_form.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

QSize screenRoom(const QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return {};
  constexpr int kBorders = 8;
  const QSize frame = window.frameGeometry().size() - window.size();
  const bool framed = !frame.isNull();
  return screen->availableGeometry().size() -
         QSize(framed ? frame.width() : kBorders, std::max(frame.height(), kTitleBarRoom));
}

int desktopScaledPixels(int pixels) {
  constexpr int kMadeBeside = 12;
  if (pixels <= 0 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return pixels;
  const int desktop = QFontInfo(QGuiApplication::font()).pixelSize();
  if (desktop <= 0 || desktop == kMadeBeside) return pixels;
  return std::max(1, (pixels * desktop + kMadeBeside / 2) / kMadeBeside);
}

int titleBarWidth(std::string_view caption) {
  if (caption.empty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  QFont bold = QGuiApplication::font();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  // The icon, the three buttons and the margins around them take about
  // eight lines' height of the same font (a window manager elides the
  // caption of a narrower window).
  return fm.horizontalAdvance(QString::fromUtf8(caption.data(), qsizetype(caption.size()))) + 8 * fm.height();
}

int titleWholeWidth(const QWidget& window) {
  return std::min(titleBarWidth(window.windowTitle().toStdString()), primaryScreenSize().width);
}

void keepTitleWhole(QWidget& window) {
  const int need = titleWholeWidth(window);
  const int before = window.width();
  // A dialog of a fixed size grows with its bounds.
  if (window.maximumWidth() < need) window.setMaximumWidth(need);
  if (window.minimumWidth() < need) window.setMinimumWidth(need);
  // Its controls, placed in pixels, stay centred across the new width
  // rather than leaving an empty strip on the right.
  if (auto* form = dynamic_cast<DialogForm*>(&window); form && form->formWidget() == &window)
    form->centreControls(before);
}

}  // namespace plat::ui
