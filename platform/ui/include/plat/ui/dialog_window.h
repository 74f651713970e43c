#pragma once
// Dialog windows that other processes find: a top-level dialog gets a
// window handle of the dialog class "#32770" whose title follows the
// widget's window title, so that another process of the same user and
// suite root finds it by class and title (FindWindow) and sends it
// messages, WM_COPYDATA included.
#include <plat/export.h>
#include <plat/message.h>

#include <string_view>

class QWidget;

namespace plat::ui {

inline constexpr const char* kDialogClass = "#32770";

// The widget's handle (made on the first call, as attachWindowHandle does)
// with the dialog class and the widget's title, kept in step with it.
PLAT_EXPORT message::HWND attachDialogWindow(QWidget* widget, message::WindowProc proc = {});

// A dialog window of any process with this title (compared without regard
// to case, as FindWindow does); 0 when there is none.
PLAT_EXPORT message::HWND findDialogWindow(std::string_view title);

}  // namespace plat::ui
