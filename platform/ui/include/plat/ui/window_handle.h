#pragma once
// Window handles for widgets: a message window of a chosen class, owned by
// the widget and destroyed with it, so that hosts can pass the widget by
// its 32-bit handle and other processes can post to it.  Messages to the
// handle reach the given handler on the widget's thread (through the
// thread's message pump, <plat/qt_message_pump.h>).
#include <plat/export.h>
#include <plat/message.h>

#include <string_view>

class QWidget;

namespace plat::ui {

// The widget's handle, made on the first call with `className` and
// `proc` (none: the default window procedure); 0 when the window table is
// full.  Later calls return the same handle.
PLAT_EXPORT message::HWND attachWindowHandle(QWidget* widget, std::string_view className,
                                             message::WindowProc proc = {});
// The handle of a widget (0 when it has none) and the widget of a handle
// of this process (null for another process's window or none).
PLAT_EXPORT message::HWND handleOf(const QWidget* widget);
PLAT_EXPORT QWidget* widgetOf(message::HWND hwnd);
// Destroys the widget's handle now (its procedure gets WM_DESTROY while the
// widget is whole); a widget's destructor calls it when its procedure
// reaches into the widget.  Nothing happens for a widget without one.
PLAT_EXPORT void detachWindowHandle(QWidget* widget);

}  // namespace plat::ui
