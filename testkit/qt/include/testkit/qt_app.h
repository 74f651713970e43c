#pragma once
// The one Qt application of a test process, made on first use and kept to
// the end of the process (Qt allows one, and widgets outlive single tests).
class QApplication;

namespace testkit {

QApplication& qtApp();

}  // namespace testkit
