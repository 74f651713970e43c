// The modal loops of dialogs that run their own, and their end at a logout.
#include <plat/ui/modal_run.h>

#include <QDialog>
#include <QPointer>

#include <algorithm>
#include <vector>

#include "script_internal.h"

namespace plat::ui {

namespace {

// The dialogs in runModal's loops, the innermost last.  Only the
// application's thread runs dialogs.
std::vector<QPointer<QDialog>>& runningDialogs() {
  static std::vector<QPointer<QDialog>> running;
  return running;
}

}  // namespace

int runModal(QDialog& dialog) {
  if (script::detail::noOneToOpenFor(dialog.windowTitle())) return QDialog::Rejected;
  std::vector<QPointer<QDialog>>& running = runningDialogs();
  running.emplace_back(&dialog);
  const int result = dialog.exec();
  running.erase(std::remove_if(running.begin(), running.end(),
                               [&dialog](const QPointer<QDialog>& d) { return d.isNull() || d == &dialog; }),
                running.end());
  return result;
}

namespace script::detail {

void cancelRunningDialogs() {
  // A copy: a dialog's cancel may run code that opens or ends others.
  const std::vector<QPointer<QDialog>> running = runningDialogs();
  for (auto it = running.rbegin(); it != running.rend(); ++it) {
    QDialog* dialog = *it;
    if (!dialog || !dialog->isVisible()) continue;
    tellEnded(dialog->windowTitle(), "cancelled");
    dialog->reject();
    // A sheet or dialog whose cancel refuses ends all the same: no one is
    // there to answer it.
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
  }
}

}  // namespace script::detail

}  // namespace plat::ui
