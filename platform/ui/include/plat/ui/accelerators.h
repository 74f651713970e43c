#pragma once
// Accelerator tables in Win32's form (ACCEL entries): a key with its
// modifiers gives a command.  A frame tries its table on every key press
// before the key reaches the window under it (TranslateAccelerator).
#include <plat/export.h>

#include <cstdint>
#include <vector>

class QKeyEvent;

namespace plat::ui {

// ACCEL's fVirt flags.
namespace accel {
inline constexpr uint8_t VirtKey = 0x01;  // `key` is a virtual-key code, else a character
inline constexpr uint8_t NoInvert = 0x02;  // (menus never flash here)
inline constexpr uint8_t Shift = 0x04;
inline constexpr uint8_t Control = 0x08;
inline constexpr uint8_t Alt = 0x10;
}  // namespace accel

struct Accelerator {
  uint8_t flags = accel::VirtKey;
  uint16_t key = 0;
  uint16_t command = 0;
};

using AcceleratorTable = std::vector<Accelerator>;

// The command of the first entry the key press matches, 0 for none.  A
// virtual-key entry matches the key's code (<plat/ui/dialog_items.h>) with
// exactly its Shift, Ctrl and Alt; a character entry matches the typed
// character, whatever the modifiers.
PLAT_EXPORT int translateAccelerator(const AcceleratorTable& table, const QKeyEvent& key);

}  // namespace plat::ui
