#pragma once
// Holds off a close that comes while an editor is busy: its window disabled
// for a command, or its session in an exchange, whose waits run the event
// loop.  Run then, the close would end the dialog and its session under
// the command that still uses them.  A close the user asks for meanwhile is
// refused; a forced end (a signal, the window destroyed) is kept and
// carried out once the editor is idle again, unless the window was made
// anew for its user in between.
#include <QObject>

#include <functional>

class QWidget;

namespace toollib {

class CBusyCloseGuard : public QObject {
 public:
  // Watches `window` and goes with it; `busy` says whether a close waits.
  CBusyCloseGuard(QWidget& window, std::function<bool()> busy);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CloseWhenIdle();

  QWidget& window_;
  std::function<bool()> busy_;
  bool pending_ = false;
};

}  // namespace toollib
