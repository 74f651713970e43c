// The message window behind a widget's handle lives in a child object of
// the widget, so it ends with the widget; a process-wide map finds the
// widget of a handle.
#include <plat/ui/window_handle.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <mutex>
#include <unordered_map>

namespace plat::ui {

namespace {

// Ties a message window to a widget: attaching creates one or returns the one already there, and
// deleting the holder, by detaching or with its parent widget, ends it. Widget to handle goes
// through the named child object, handle to widget through the map, which is touched only under
// this lock.
std::mutex& handleMapLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<message::HWND, QPointer<QWidget>>& handleMap() {
  static std::unordered_map<message::HWND, QPointer<QWidget>> map;
  return map;
}

class HandleHolder : public QObject {
 public:
  HandleHolder(QWidget* widget, message::Window window) : QObject(widget), window_(std::move(window)) {
    setObjectName(QStringLiteral("plat.ui.windowHandle"));
  }
  ~HandleHolder() override {
    {
      // The entry goes first, so no lookup finds a handle whose window is already destroyed. The
      // block frees the non-recursive lock before destroy() runs.
      std::lock_guard<std::mutex> guard(handleMapLock());
      handleMap().erase(window_.handle());
    }
    window_.destroy();
  }
  message::HWND handle() const { return window_.handle(); }

 private:
  message::Window window_;
};

HandleHolder* holderOf(const QWidget* widget) {
  // Direct children only, or a nested widget's holder would pass for this widget's own.
  return widget ? widget->findChild<HandleHolder*>(QStringLiteral("plat.ui.windowHandle"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

}  // namespace

message::HWND attachWindowHandle(QWidget* widget, std::string_view className, message::WindowProc proc) {
  if (!widget) return 0;
  // A second attach ignores className and proc.
  if (HandleHolder* h = holderOf(widget)) return h->handle();
  if (!proc) proc = message::defWindowProc;
  message::Window window;
  if (message::Window::create(className, "", std::move(proc), window) != message::Result::Ok) return 0;
  // Read before the move below empties this variable into the holder.
  message::HWND hwnd = window.handle();
  new HandleHolder(widget, std::move(window));
  std::lock_guard<std::mutex> guard(handleMapLock());
  handleMap()[hwnd] = widget;
  return hwnd;
}

void detachWindowHandle(QWidget* widget) { delete holderOf(widget); }

message::HWND handleOf(const QWidget* widget) {
  HandleHolder* h = holderOf(widget);
  return h ? h->handle() : 0;
}

QWidget* widgetOf(message::HWND hwnd) {
  std::lock_guard<std::mutex> guard(handleMapLock());
  auto it = handleMap().find(hwnd);
  return it == handleMap().end() ? nullptr : it->second.data();
}

}  // namespace plat::ui
