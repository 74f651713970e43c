/*
 * Finds the first table entry that a key press matches and returns its command, or 0 when none
 * does.
 */
#include <plat/ui/accelerators.h>
#include <plat/ui/dialog_items.h>

#include <QKeyEvent>

namespace plat::ui {

int translateAccelerator(const AcceleratorTable& table, const QKeyEvent& key) {
  const int code = virtualKey(key);
  const Qt::KeyboardModifiers mods = key.modifiers();
  const uint8_t held = (mods & Qt::ShiftModifier ? accel::Shift : 0) | (mods & Qt::ControlModifier ? accel::Control : 0) |
                       (mods & Qt::AltModifier ? accel::Alt : 0);
  // Character entries compare this text alone, whatever modifiers are held.
  const QString text = key.text();
  for (const Accelerator& a : table) {
    if (a.flags & accel::VirtKey) {
      constexpr uint8_t kModifiers = accel::Shift | accel::Control | accel::Alt;
      // Modifiers must match exactly: a Control entry does not fire while Shift is held too.
      if (code != 0 && a.key == code && (a.flags & kModifiers) == held) return a.command;
    } else if (text.size() == 1 && a.key != 0 && text[0].unicode() == a.key) {
      return a.command;
    }
  }
  return 0;
}

}  // namespace plat::ui
