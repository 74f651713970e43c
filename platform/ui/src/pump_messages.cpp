#include <plat/ui/pump_messages.h>

#include <plat/db.h>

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

// The wait cursor while the windows' thread waits for another program's
// lock in the database module: from the wait's first pause until the
// statement that waited ends, once however many waits nest.  Waits of other
// threads, and of processes without a window application, leave the
// cursor alone.
class CursorWhileDatabaseWaits final : public plat::db::WaitObserver {
 public:
  void waitStarted() override {
    if (onWindowsThread() && depth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  void waitEnded() override {
    if (onWindowsThread() && depth_ > 0 && --depth_ == 0) QApplication::restoreOverrideCursor();
  }

 private:
  static bool onWindowsThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
  }
  int depth_ = 0;  // used on the windows' thread only
};

// Set as the library loads; it lives on to the process's end, as waits of
// other threads may.
[[maybe_unused]] const bool databaseWaitsShowTheCursor = [] {
  plat::db::setWaitObserver(new CursorWhileDatabaseWaits);
  return true;
}();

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
