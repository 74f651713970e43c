#include <plat/ui/pump_messages.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <thread>

namespace plat::ui {
namespace {

class InputDiscarder : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::ShortcutOverride: case QEvent::Shortcut:
      case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: case QEvent::Wheel: case QEvent::ContextMenu:
      case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::TouchCancel:
      case QEvent::TabletPress: case QEvent::TabletRelease: case QEvent::TabletMove:
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }
};

}  // namespace

WaitCursor::WaitCursor() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::restoreOverrideCursor();
}

void pumpMessages(int ms) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  WaitCursor cursor;
  InputDiscarder discarder;
  app->installEventFilter(&discarder);
  QEventLoop loop;
  QTimer::singleShot(ms < 0 ? 0 : ms, &loop, &QEventLoop::quit);
  loop.exec();
  // Input that arrived at the very end is discarded too.
  QCoreApplication::sendPostedEvents();
  app->removeEventFilter(&discarder);
}

void runWhileWindowsPaint(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread()) {
    work();
    return;
  }
  QEventLoop loop;
  std::thread worker([&] {
    work();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
}

}  // namespace plat::ui
