#include "window_check.h"

#include <plat/ui/testing.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace plat::ui::detail {

namespace {

constexpr int kTickMs = 500;
// A window paints its contents after it shows: its picture is taken about
// a second after it first shows, whatever the tick.
constexpr int kPictureAfterMs = 1000;

// The tick a test asks for (`kWindowLogTickVariable`, milliseconds), for a
// test that drives the keyboard key by key and looks at each key's focus
// change; the default otherwise.
int tickMs() {
  const char* text = std::getenv(kWindowLogTickVariable);
  const int ms = text ? std::atoi(text) : 0;
  return ms >= 50 && ms <= 1000 ? ms : kTickMs;
}

int barButtons(QWidget& w) {
  int n = 0;
  for (QToolBar* bar : w.findChildren<QToolBar*>())
    for (QAction* a : bar->actions()) n += !a->isSeparator() && a->isVisible();
  for (QToolButton* b : w.findChildren<QToolButton*>()) n += !qobject_cast<QToolBar*>(b->parentWidget()) && b->isVisibleTo(&w);
  return n;
}

}  // namespace

void startWindowCheck() {
  const char* file = std::getenv(kWindowLogVariable);
  if (!file || !*file || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  const QString path = QString::fromLocal8Bit(file);
  auto* timer = new QTimer(QCoreApplication::instance());
  auto seen = std::make_shared<std::map<QWidget*, int>>();
  const int tick = tickMs();
  const int ticksBeforePicture = std::max(1, kPictureAfterMs / tick);
  QObject::connect(timer, &QTimer::timeout, [path, seen, ticksBeforePicture] {
    QByteArray text;
    int index = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || w->windowTitle().isEmpty()) continue;
      QString missing;
      for (const std::string& m : barButtonsWithoutPictures(*w))
        missing += (missing.isEmpty() ? "" : "; ") + QString::fromStdString(m);
      const bool active = w == QApplication::activeWindow();
      QString focused;
      if (const QWidget* f = QApplication::focusWidget(); active && f)
        focused = f->objectName().isEmpty() ? QString::fromLatin1(f->metaObject()->className()) : f->objectName();
      text += (w->windowTitle() + '\t' + QString::number(barButtons(*w)) + '\t' + missing + '\t' +
               (active ? "active" : "") + '\t' + focused + '\n')
                  .toUtf8();
      if (++(*seen)[w] == ticksBeforePicture) {
        QSaveFile picture(path + '.' + QString::number(index) + ".png");  // there whole or not at all
        if (picture.open(QIODevice::WriteOnly) && renderWidget(*w).save(&picture, "PNG")) picture.commit();
      }
      ++index;
    }
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
      out.write(text);
      out.commit();
    }
  });
  timer->start(tick);
}

}  // namespace plat::ui::detail

// Every program with windows, whether or not it starts through
// plat::ui::Application, once its Qt application is made.
static void startPlatUiWindowCheck() { plat::ui::detail::startWindowCheck(); }
Q_COREAPP_STARTUP_FUNCTION(startPlatUiWindowCheck)
