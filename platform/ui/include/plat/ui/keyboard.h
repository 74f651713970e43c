#pragma once
// The keyboard's state as GetAsyncKeyState and GetKeyState give it (Ctrl
// and Shift held, Caps Lock toggled), and the translation of a Win32
// virtual-key code into the character it types, as ToAscii does on a US
// keyboard layout.  Tests fix the state instead of reading the keyboard.
#include <plat/export.h>

#include <optional>
#include <string>

namespace plat::ui {

struct KeyboardState {
  bool ctrl = false;
  bool shift = false;
  bool capsLock = false;
};

// Ctrl and Shift from the modifiers the window system reports now; Caps
// Lock from the X server's keyboard (off when there is no X display).
PLAT_EXPORT KeyboardState keyboardState();
// Fixes what keyboardState() answers; nullopt reads the keyboard again.
PLAT_EXPORT void setKeyboardStateForTesting(std::optional<KeyboardState> state);

// The characters that virtual key `vk` types in `state` (at most one; Ctrl
// gives the control characters of the letters).  Returns their number.
PLAT_EXPORT int toAscii(int vk, const KeyboardState& state, std::string& out);

}  // namespace plat::ui
