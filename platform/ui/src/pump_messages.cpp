#include <plat/ui/pump_messages.h>

#include <plat/db.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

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

// Whether a modal window keeps `w` from taking input and closes from the
// window manager, by the toolkit's rule: the modal window itself and the
// windows above it are free; an application-modal window blocks every other
// window, a window-modal one the windows it shares an ancestor with.
bool blockedByModal(QWindow* w) {
  QWindow* modal = QGuiApplication::modalWindow();
  if (!modal || modal == w || modal->isAncestorOf(w, QWindow::IncludeTransients)) return false;
  const auto up = [](QWindow* x) { return x->parent() ? x->parent() : x->transientParent(); };
  switch (modal->modality()) {
    case Qt::ApplicationModal: return true;
    case Qt::WindowModal:
      for (QWindow* a = w; a; a = up(a))
        for (QWindow* m = modal; m; m = up(m))
          if (m == a) return true;
      return false;
    default: return false;
  }
}

// The window manager's close request counts as user input for the toolkit,
// so a wait holds it with the clicks and keys, and it is read once the wait
// is over.  When a message box is up by then (the failure the wait ended
// with), the toolkit drops it, as it drops any close of a window that a box
// blocks, and the user's close is lost.  This keeps it: a close request the
// X server sent before a wait ended (its sequence number comes before the
// mark taken then), for a window that was free during the wait, is carried
// out once no modal window blocks that window any more.  A close asked for
// while a box is up, with no wait, is dropped as before.
class HeldCloses : public QObject, public QAbstractNativeEventFilter {
 public:
  // The one watcher of an X11 application (none elsewhere), made at the
  // first wait and gone with the application.
  static HeldCloses* instance() {
    static QPointer<HeldCloses> watcher;
    if (watcher) return watcher;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return nullptr;
    watcher = new HeldCloses(c);
    return watcher;
  }

  // The wait is over: closes the server sent until now were held by it.
  void waitEnded() {
    mark_ = xcb_no_operation(c_).sequence;
    xcb_flush(c_);
    marked_ = true;
    free_.clear();
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->isVisible() && !blockedByModal(w)) free_.emplace_back(w);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!marked_ || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = static_cast<const xcb_client_message_event_t*>(message);
    if (m->format != 32 || m->type != protocols_ || m->data.data32[0] != deleteWindow_) return false;
    // Sent after the wait: an ordinary close.
    if (static_cast<int32_t>(event->full_sequence - mark_) >= 0) return false;
    const auto held = std::find_if(free_.begin(), free_.end(),
                                   [&](const QPointer<QWindow>& w) { return w && w->winId() == m->window; });
    if (held == free_.end() || !blockedByModal(*held)) return false;
    QWindow* w = *held;
    if (std::find(closing_.begin(), closing_.end(), w) == closing_.end()) {
      closing_.emplace_back(w);
      w->installEventFilter(this);
    }
    return true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Carried out from the event loop, once the code that closed the box
    // has gone on: a window blocked again by then waits for its next turn.
    if (event->type() == QEvent::WindowUnblocked)
      QTimer::singleShot(0, this, [this, w = QPointer<QWindow>(qobject_cast<QWindow*>(watched))] { closeIfFree(w); });
    return false;
  }

 private:
  explicit HeldCloses(xcb_connection_t* c) : QObject(qGuiApp), c_(c) {
    protocols_ = atom("WM_PROTOCOLS");
    deleteWindow_ = atom("WM_DELETE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
  }
  void closeIfFree(const QPointer<QWindow>& w) {
    closing_.erase(std::remove(closing_.begin(), closing_.end(), nullptr), closing_.end());
    if (!w || blockedByModal(w)) return;
    const auto it = std::find(closing_.begin(), closing_.end(), w);
    if (it == closing_.end()) return;
    closing_.erase(it);
    w->removeEventFilter(this);
    if (w->isVisible()) w->close();
  }

  xcb_connection_t* c_;
  xcb_atom_t protocols_ = XCB_ATOM_NONE, deleteWindow_ = XCB_ATOM_NONE;
  uint32_t mark_ = 0;
  bool marked_ = false;
  std::vector<QPointer<QWindow>> free_;     // the windows free at the last wait's end
  std::vector<QPointer<QWindow>> closing_;  // held closes waiting for their window to be free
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
  if (HeldCloses* closes = HeldCloses::instance()) closes->waitEnded();
}

}  // namespace plat::ui
