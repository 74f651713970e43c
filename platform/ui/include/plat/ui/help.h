#pragma once
// Context help.  There is no help viewer of the Win32 kind on this
// platform: a help call (Finder, Context, a control's What's This) shows
// the suite's own page for the help file in a help window, "<program
// folder>/help/<name>.html" for ".../<Name>.hlp" (whatever the case of the
// name), or, where no page exists, a window that says so and names the page
// looked for.  Quit and SetPopupPos show nothing.  Every call is recorded
// (tests read it).
//
// F1 in a window of a program shows the program's help file
// (`setProgramHelpFile`) where neither the window nor its focused control
// answers the key itself, and Shift+F1 starts What's This, whose click on
// a control that gives no help of its own shows that page too: a program
// started through plat::ui::Application always answers both.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace plat::ui {

namespace help {
inline constexpr uint32_t Context = 0x1, Quit = 0x2, ContextPopup = 0x8, ContextMenu = 0xA, Finder = 0xB,
                          WmHelp = 0xC, SetPopupPos = 0xD;
// SetPopupPos's data: the pop-up's screen position, x in the low word, y in the high word.
inline constexpr uint32_t popupPos(int x, int y) {
  return (static_cast<uint32_t>(x) & 0xFFFFu) | (static_cast<uint32_t>(y) & 0xFFFFu) << 16;
}
}

struct HelpCall {
  std::string file;
  uint32_t command;
  uint32_t data;  // the help context, or the control id
};

PLAT_EXPORT void winHelp(QWidget* window, std::string_view file, uint32_t command, uint32_t data);
PLAT_EXPORT std::vector<HelpCall> helpCalls();
// The page that stands for a help file, and whether it exists.
struct HelpPage {
  std::string path;
  bool exists = false;
};
PLAT_EXPORT HelpPage helpPage(std::string_view file);
// The help window the last call showed; null when none is open.
PLAT_EXPORT QWidget* helpWindow();
// F1 in `window` (a program without a Help command of its own) shows the
// page of `file` as a Finder call does.
PLAT_EXPORT void addHelpKey(QWidget* window, std::string file);
// The help file F1 shows in the program's windows that do not answer F1
// themselves (the file of the program's Help command); set from the
// program's ProgramInfo at its start, changed by a program that learns its
// file later.  The first call installs the key for the whole program.
PLAT_EXPORT void setProgramHelpFile(std::string file);
PLAT_EXPORT std::string programHelpFile();

}  // namespace plat::ui
