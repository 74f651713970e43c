#pragma once
// Context help: on this platform there is no help viewer, so a help call
// is recorded (tests read it) and reported on the program's error stream.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace plat::ui {

namespace help {
inline constexpr uint32_t Context = 0x1, Quit = 0x2, ContextMenu = 0xA, Finder = 0xB, WmHelp = 0xC;
}

struct HelpCall {
  std::string file;
  uint32_t command;
  uint32_t data;  // the help context, or the control id
};

PLAT_EXPORT void winHelp(QWidget* window, std::string_view file, uint32_t command, uint32_t data);
PLAT_EXPORT std::vector<HelpCall> helpCalls();

}  // namespace plat::ui
