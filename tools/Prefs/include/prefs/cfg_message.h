#pragma once
// The message boxes of the CFG readers and checks, over the platform's
// message box (scripted answers under test).
#include <string>

namespace prefs {

// Information icon and an OK button unless `style` says otherwise.
void ShowCfgMessage(const std::string& text, const std::string& caption, unsigned style = 0x40);

}  // namespace prefs
