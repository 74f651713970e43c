#pragma once
// Holds off a close that comes while an editor is busy: its window disabled
// for a command, its session in an exchange, or a box or dialog of a
// command open over it, whose waits run the event loop.  Run then, the
// close would end the dialog and its session under the command that still
// uses them.  A close the user asks for meanwhile is refused; a forced end
// (a signal, the window destroyed) is kept and carried out once the editor
// is idle again, unless the window was made anew for its user in between.
// At a signal's end (a logout) no one answers a box or dialog left open:
// once no device exchange runs it is cancelled, so that its command
// returns and the end goes on.
#include <QObject>

#include <functional>
#include <string_view>

class QWidget;

namespace toollib {

class CBusyCloseGuard : public QObject {
 public:
  // Watches `window` and goes with it; `busy` says whether a close waits,
  // `exchanging` whether a device exchange runs (a box open during one is
  // left to it).
  CBusyCloseGuard(QWidget& window, std::function<bool()> busy, std::function<bool()> exchanging = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool Busy() const;
  void CloseWhenIdle();
  // Cancels the box or dialog open over the window; false when none is.
  bool CancelOpenBox();

  QWidget& window_;
  std::function<bool()> busy_, exchanging_;
  bool pending_ = false;
  const QWidget* cancelled_ = nullptr;  // the last box cancelled, told of once
};

}  // namespace toollib
