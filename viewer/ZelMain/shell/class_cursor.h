#pragma once
// The wait cursor as a class cursor: the cursor of every window of a
// window's class (its widget class) at once, so that the frame and all its
// like show it while a long command runs.
#include <QCursor>

class QWidget;

namespace zelmain {

// Makes the cursor the class cursor of the window's class and shows it now.
void SetWndClassCursor(QWidget* window, const QCursor& cursor);
// The class cursor of the window's class: the one set last, else the
// window's own.
QCursor GetWndClassCursor(QWidget* window);

// Saves the class cursor of a window, shows another, and puts the saved one
// back when it goes (on success and on failure alike).
class CZelWaitCursor {
 public:
  CZelWaitCursor(QWidget* window, const QCursor& wait);
  ~CZelWaitCursor();
  CZelWaitCursor(const CZelWaitCursor&) = delete;
  CZelWaitCursor& operator=(const CZelWaitCursor&) = delete;

 private:
  QWidget* window_;
  QCursor saved_;
};

}  // namespace zelmain
