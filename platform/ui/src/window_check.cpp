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

#include <cstdlib>
#include <map>
#include <memory>

namespace plat::ui::detail {

namespace {

// Often enough that a test driving the keyboard sees each key's focus
// change at once; the list is small and written only when it is asked for.
constexpr int kTickMs = 100;
constexpr int kTicksBeforePicture = 10;  // a window paints its contents after it shows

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
  QObject::connect(timer, &QTimer::timeout, [path, seen] {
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
      if (++(*seen)[w] == kTicksBeforePicture) {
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
  timer->start(kTickMs);
}

}  // namespace plat::ui::detail

// Every program with windows, whether or not it starts through
// plat::ui::Application, once its Qt application is made.
static void startPlatUiWindowCheck() { plat::ui::detail::startWindowCheck(); }
Q_COREAPP_STARTUP_FUNCTION(startPlatUiWindowCheck)
