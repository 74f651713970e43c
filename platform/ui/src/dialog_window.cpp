// The dialog class handle of a widget, titled as the widget.
#include <plat/ui/dialog_window.h>
#include <plat/ui/window_handle.h>

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <string>

namespace plat::ui {

namespace {

// Copies the widget's title to its handle whenever it changes.
class DialogTitleFollower : public QObject {
 public:
  // Parented to the widget, so it goes when the widget does. The object name is the mark
  // attachDialogWindow looks for, and the first sync covers a title set before the filter was
  // installed.
  DialogTitleFollower(QWidget* widget, message::HWND hwnd) : QObject(widget), hwnd_(hwnd) {
    setObjectName(QStringLiteral("plat.ui.dialogTitle"));
    widget->installEventFilter(this);
    sync(widget);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::WindowTitleChange) sync(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  void sync(QWidget* widget) { message::setWindowText(hwnd_, widget->windowTitle().toStdString()); }
  message::HWND hwnd_;
};

}  // namespace

message::HWND attachDialogWindow(QWidget* widget, message::WindowProc proc) {
  if (!widget) return 0;
  const message::HWND hwnd = attachWindowHandle(widget, kDialogClass, std::move(proc));
  // A second call on the same widget finds the first follower by name and adds none; that one
  // keeps the handle it was made with.
  if (hwnd && !widget->findChild<QObject*>(QStringLiteral("plat.ui.dialogTitle"), Qt::FindDirectChildrenOnly)) {
    new DialogTitleFollower(widget, hwnd);
  }
  return hwnd;
}

message::HWND findDialogWindow(std::string_view title) {
  // A string_view need not end in a null byte; the copy's c_str() does.
  const std::string t(title);
  return message::findWindow(kDialogClass, t.c_str());
}

}  // namespace plat::ui
