#pragma once
// The one Qt application of a test process, made on first use and kept to
// the end of the process (Qt allows one, and widgets outlive single tests).
class QApplication;
class QWidget;

namespace testkit {

QApplication& qtApp();

// Waits until no pop-up menu is open and `w`'s window is active again: the
// closed pop-ups leave the window without its activation on a loaded
// machine, and keys then reach no focus. False after `ms` milliseconds.
bool activeAfterPopups(QWidget& w, int ms = 10000);

}  // namespace testkit
