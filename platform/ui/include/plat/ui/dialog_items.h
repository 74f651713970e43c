#pragma once
// Dialog controls by their Win32 control numbers: a control carries its
// number as its object name, so that code and tests find it as
// GetDlgItem does; and the Win32 virtual-key code of a key event.
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace plat::ui {

inline void setControlId(QObject* control, int id) { control->setObjectName(QString::number(id)); }
inline int controlId(const QObject* control) {
  bool ok = false;
  int id = control->objectName().toInt(&ok);
  return ok ? id : 0;
}

// The control numbered `id` among the dialog's own children (null when it
// has none or the control is of another class).
template <class W = QWidget>
W* dlgItem(const QWidget* dialog, int id) {
  return dialog->findChild<W*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// Win32 virtual-key codes of the keys controls look at.
namespace vk {
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Menu = 0x12;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21;  // Page Up
inline constexpr int Next = 0x22;   // Page Down
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Apps = 0x5D;  // the context-menu key
inline constexpr int F1 = 0x70;
inline constexpr int F2 = 0x71;  // F1 to F12: 0x70 to 0x7B
inline constexpr int Add = 0x6B;       // the keypad's plus
inline constexpr int Subtract = 0x6D;  // the keypad's minus
inline constexpr int OemPlus = 0xBB;   // the main keys' "=" and "+"
inline constexpr int OemMinus = 0xBD;  // the main keys' "-" and "_"
}  // namespace vk

// The virtual-key code of a key (letters and digits as their upper-case
// characters, keypad digits 0x60 to 0x69), 0 for keys without one here.
inline int virtualKey(const QKeyEvent& e) {
  const int key = e.key();
  if (e.modifiers() & Qt::KeypadModifier && key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
  if (e.modifiers() & Qt::KeypadModifier && key == Qt::Key_Plus) return vk::Add;
  if (e.modifiers() & Qt::KeypadModifier && key == Qt::Key_Minus) return vk::Subtract;
  if (key == Qt::Key_Plus || key == Qt::Key_Equal) return vk::OemPlus;
  if (key == Qt::Key_Minus || key == Qt::Key_Underscore) return vk::OemMinus;
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_Menu: return vk::Apps;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    default:
      if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk::F1 + (key - Qt::Key_F1);
      return 0;
  }
}

}  // namespace plat::ui
