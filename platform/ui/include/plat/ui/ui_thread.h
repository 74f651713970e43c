#pragma once
// Work that must run on the Qt application's thread (windows, dialogs,
// message boxes), asked for from any thread: from another thread the
// caller waits until the application's thread has run it.
#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <optional>
#include <type_traits>

namespace plat::ui {

// The body's result, or nothing when the process has no Qt application
// that could show a window.
template <class Body>
auto onUiThread(Body&& body) -> std::optional<std::invoke_result_t<Body&>> {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !qobject_cast<QApplication*>(app)) return std::nullopt;
  if (QThread::currentThread() == app->thread()) return body();
  std::optional<std::invoke_result_t<Body&>> result;
  QMetaObject::invokeMethod(app, [&] { result = body(); }, Qt::BlockingQueuedConnection);
  return result;
}

}  // namespace plat::ui
