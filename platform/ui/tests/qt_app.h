#pragma once
// The Qt application of the test process, made on first use.
class QApplication;
QApplication& qtApp();
