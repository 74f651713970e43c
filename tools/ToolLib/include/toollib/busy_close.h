#pragma once
// Holds off a close that comes while an editor is busy: its window disabled
// for a command, its session in an exchange, or a box or dialog of a
// command open over it, whose waits run the event loop.  Run then, the close would end the dialog and its session under
// the command that still uses them.  A close the user asks for meanwhile is
// refused; a forced end (a signal, the window destroyed) is kept and
// carried out once the editor is idle again, unless the window was made
// anew for its user in between.
#include <QObject>

#include <functional>
#include <string_view>

class QWidget;

namespace toollib {

class CBusyCloseGuard : public QObject {
 public:
  // Watches `window` and goes with it; `busy` says whether a close waits.
  CBusyCloseGuard(QWidget& window, std::function<bool()> busy);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool Busy() const;
  void CloseWhenIdle();

  QWidget& window_;
  std::function<bool()> busy_;
  bool pending_ = false;
};

// An editor's own message box (plat::ui::messageBox): when the end is
// forced no one is there to answer it, so none is shown; the text goes to
// stderr and the answer is the one closing the box gives (Cancel, No for
// Yes/No, OK).
int EditorMessageBox(QWidget* parent, std::string_view text, std::string_view caption, unsigned style);

}  // namespace toollib
