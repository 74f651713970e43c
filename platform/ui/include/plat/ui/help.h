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

}  // namespace plat::ui
