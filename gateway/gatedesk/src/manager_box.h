#pragma once
// The manager's message boxes, captioned with its name.
#include <plat/ui/message_box.h>

#include <string_view>

namespace gatedesk {

inline constexpr const char* kManagerTitle = "Telvora Gateway Manager";

inline int ManagerBox(QWidget* parent, std::string_view text, unsigned style = plat::ui::mb::Ok) {
  return plat::ui::messageBox(parent, text, kManagerTitle, style);
}

}  // namespace gatedesk
