#pragma once
// A dialog that runs in a modal loop of its own (QDialog::exec): a property
// sheet, the print dialog, a mail client's form, a file dialog.  Every such
// loop starts here, so that an end without the user (a logout) finds them
// all: once the end is forced the dialog does not open, its title goes to
// stderr and its caller goes on with the cancel answer; one that stands open
// when the end signal comes is cancelled, even while the main window holds
// its close for the command the dialog belongs to.  A caller that keeps
// edits at such an end tells it from its user's Cancel by
// Application::endForced().
#include <plat/export.h>

class QDialog;

namespace plat::ui {

// QDialog::Accepted or QDialog::Rejected, as QDialog::exec gives them;
// Rejected at once at a forced end.
PLAT_EXPORT int runModal(QDialog& dialog);

}  // namespace plat::ui
