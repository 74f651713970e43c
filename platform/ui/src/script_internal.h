#pragma once
// How boxes and dialogs consult the script.
#include <plat/ui/script.h>

#include <QPoint>
#include <QString>

class QMenuBar;
class QWidget;

#include <string_view>
#include <vector>

namespace plat::ui::script::detail {

struct Decision {
  bool showForReal = false;
  int result = 0;                    // for boxes
  std::optional<std::string> path;   // for file and folder dialogs
  std::vector<std::string> paths;    // all paths of a file dialog's answer
  int filterIndex = 0;               // the filter a file dialog's answer chose, 0 for none
  std::optional<FontChoice> font;    // for the font dialog
  std::optional<PrintChoice> print;  // for the print dialog
};

// Asks the script about a box or dialog about to be shown.  `offscreen`
// tells that Qt runs without a screen, where boxes are always scripted.
// A missing or unfitting answer runs the failure handler and cancels.
Decision ask(Kind kind, std::string_view caption, std::string_view text, unsigned style, bool offscreen,
             int filterIndex = 0);
// Records the start font and the limits of the font dialog just asked about.
void askedFont(const FontChoice& start, const FontDialogLimits& limits);
// Records where the file dialog just asked about starts and the name it proposes.
void askedFile(const std::string& folder, const std::string& fileName);
// Records the window the message box just asked about stands over.
void askedOwner(const QWidget* owner);
// Records what a really shown box or dialog answered.
void answered(std::string_view answer);
// The scripted function for a dialog that opens, bound to a driver of it;
// empty when the script has none for its title.
std::function<void()> driverFor(Dialog& dialog);
// While the program runs off screen because no display is named, a box or
// dialog the script has no answer for writes its text to stderr and is
// cancelled.
void setNoDisplay(bool none);
// Runs the failure handler.
void fail(const std::string& what);

// True once the program's end is forced (noOneToAnswer): a dialog of the
// program's own titled `title` is then not opened, and says so on stderr;
// its caller takes the cancel answer.
bool noOneToOpenFor(const QString& title);
// At a signalled end (a logout), once the main window's close has run: the
// dialogs that stand open in modal loops over `keep` (the marked main
// window; null for none) are ended, the topmost first, each with its own cancel (a program's dialog's OnCancel)
// and, if that refuses, with IDCANCEL, so that the loops return and the
// commands that opened them go on to their end.  Each title goes to stderr.
void cancelOpenDialogs(const QWidget* keep);
// At a signalled end, whether or not the main window's close ran: the
// dialogs open in runModal's loops are ended, the innermost first, with
// their cancel (reject) and, if that refuses, with Rejected.  Each title
// goes to stderr.
void cancelRunningDialogs();
// What becomes of a dialog at the end ("not opened", "cancelled"), on
// stderr at once: the program may end right after it.
void tellEnded(const QString& title, const char* what);

// Real input: a left click at a point of the widget, a key pressed and
// released, the Qt key of a virtual-key code (0 for none) and its text.
void clickAt(QWidget* w, QPoint at);
void keyTo(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
int qtKey(int virtualKey);
QString keyText(int key);
// A menu bar's command chosen with the pointer: the bar's title, each
// sub-menu on the way (hovered, then clicked), and with `choose` the item.
// False (after the failure handler) when the bar shows no such item.
bool menuCommand(QMenuBar* bar, int command, bool choose);

}  // namespace plat::ui::script::detail
