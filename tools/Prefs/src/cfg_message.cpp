#include <prefs/cfg_message.h>
#include <toollib/busy_close.h>

#include <plat/ui/message_box.h>

namespace prefs {

void ShowCfgMessage(const std::string& text, const std::string& caption, unsigned style) {
  plat::ui::messageBox(nullptr, text, caption, style);
}

}  // namespace prefs
