#pragma once
// Message boxes with the Win32 button sets, icons and results.  Under a
// script (<plat/ui/script.h>) the answer comes from the script and no box
// is shown.
#include <plat/export.h>

#include <memory>
#include <string_view>

class QMessageBox;
class QWidget;

namespace plat::ui {

// Styles, with the Win32 values: one button set, one icon, the default
// button and the modality may be or'ed together.
namespace mb {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned OkCancel = 0x1;
inline constexpr unsigned AbortRetryIgnore = 0x2;
inline constexpr unsigned YesNoCancel = 0x3;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned RetryCancel = 0x5;
inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconWarning = 0x30;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr unsigned DefButton2 = 0x100;
inline constexpr unsigned DefButton3 = 0x200;
inline constexpr unsigned SystemModal = 0x1000;
inline constexpr unsigned TaskModal = 0x2000;
inline constexpr unsigned SetForeground = 0x10000;
inline constexpr unsigned TopMost = 0x40000;
}  // namespace mb

// Results, with the Win32 values.
namespace id {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace id

// Shows a modal box over `parent` (none: over the application) and returns
// the button chosen; closing the box counts as Cancel where the box has
// one (No for Yes/No, OK for OK).  System-modal boxes stay on top.  Once
// the program's end is forced (a logout) no one is there to answer: no box
// is shown, its caption and text go to stderr, and the answer is that of a
// closed box (script::noOneToAnswer).
PLAT_EXPORT int messageBox(QWidget* parent, std::string_view text, std::string_view caption, unsigned style);

// The box that messageBox would show, not yet run.
PLAT_EXPORT std::unique_ptr<QMessageBox> buildMessageBox(QWidget* parent, std::string_view text,
                                                         std::string_view caption, unsigned style);
// The result of a button of a box made by buildMessageBox (Cancel for none).
PLAT_EXPORT int resultOf(const QMessageBox& box);

}  // namespace plat::ui
